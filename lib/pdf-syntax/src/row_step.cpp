// The sample cursors of predictor rows.

#include <algorithm>

#include "quirelet/pdf-syntax/predictor.hpp"

namespace quirelet::pdf_syntax {

// Writes the highest bit first: with width 4 at bit position 4, the value 0xA fills the low half
// of byte 0.
void write_sample(SampleWriter& writer, std::uint32_t value) noexcept {
  const unsigned width = writer.width;
  const std::uint64_t total_bits = static_cast<std::uint64_t>(writer.data.size()) * 8;
  for (unsigned i = 0; i < width; ++i) {
    const std::uint64_t bit = writer.bit_position + i;
    if (bit >= total_bits) break;
    const unsigned shift = 7 - static_cast<unsigned>(bit % 8);
    const auto mask = static_cast<std::uint8_t>(1u << shift);
    std::uint8_t& byte = writer.data[bit / 8];
    if (((value >> (width - 1 - i)) & 1u) != 0) {
      byte = static_cast<std::uint8_t>(byte | mask);
    } else {
      // Zero bits are cleared explicitly, so the buffer need not be zeroed beforehand.
      byte = static_cast<std::uint8_t>(byte & ~mask);
    }
  }
  // Advances by the full width even when the data ended midway, so the cursor then stays past the
  // end and later writes change nothing.
  writer.bit_position += width;
}

std::optional<SampleList> read_pixel_components(std::span<const std::uint8_t> data, std::uint64_t& bit_position,
                                                std::uint8_t width, std::size_t count) {
  if (width == 0 || width > 16 || count == 0) return std::nullopt;
  // The reader works on a copy of the position; the caller's moves only if the read succeeds.
  PackedSampleReader reader{data, bit_position, count, width};
  std::optional<SampleList> pixel = read_packed_samples(reader);
  if (pixel) bit_position = reader.bit_position;
  return pixel;
}

SampleList zero_pixel(std::size_t samples) {
  SampleList pixel;
  for (std::size_t i = 0; i < samples; ++i) pixel.push_back(0);
  return pixel;
}

void predict_row_left(PackedSampleReader& raw, PackedSampleReader& above, SampleList left, SampleList above_left,
                      SampleWriter& output, std::size_t samples_per_pixel, std::uint8_t width) {
  if (samples_per_pixel == 0 || width == 0 || width > 16) return;
  // The settings of the caller's cursors are overwritten here and stay so after the return.
  raw.count = above.count = samples_per_pixel;
  raw.width = above.width = output.width = width;
  const bool whole_pixels = left.size() >= samples_per_pixel && above_left.size() >= samples_per_pixel;
  // Whole bytes, the common case, add byte to byte without taking pixels apart.
  if (width == 8 && whole_pixels && raw.bit_position % 8 == 0 && above.bit_position % 8 == 0 &&
      output.bit_position % 8 == 0) {
    const auto bytes_left = [](std::size_t size, std::uint64_t bit) {
      // Capping the offset at the size keeps the subtraction from wrapping when a cursor is
      // already past the end.
      return size - std::min<std::size_t>(bit / 8, size);
    };
    // The shortest of the three buffers sets the count, and the division drops a trailing partial
    // pixel.
    const std::size_t pixels =
        std::min({bytes_left(raw.data.size(), raw.bit_position), bytes_left(above.data.size(), above.bit_position),
                  bytes_left(output.data.size(), output.bit_position)}) /
        samples_per_pixel;
    const std::uint8_t* in = raw.data.data() + raw.bit_position / 8;
    std::uint8_t* out = output.data.data() + output.bit_position / 8;
    const std::size_t spp = samples_per_pixel;
    // The first pixel adds the caller's left neighbour, later ones the output just written, so the
    // order must be ascending. With three samples, a zero neighbour and input 10 20 30 1 1 1, the
    // output is 10 20 30 11 21 31. Sums wrap at 256.
    for (std::size_t i = 0; i < pixels * spp; ++i)
      out[i] = static_cast<std::uint8_t>(in[i] + (i >= spp ? out[i - spp] : left[i]));
    const std::uint64_t bits = std::uint64_t{pixels} * spp * 8;
    raw.bit_position += bits;
    above.bit_position += bits;
    output.bit_position += bits;
    return;
  }
  // Sums wrap at the sample width: for width 4 the mask is 15, and 9 + 9 gives 2.
  const std::uint32_t modulus_mask = (1u << width) - 1;
  SampleList pixel;
  SampleList up;
  while (read_packed_samples_into(raw, pixel) && read_packed_samples_into(above, up)) {
    const std::size_t samples = std::min({pixel.size(), up.size(), left.size(), above_left.size()});
    const std::uint64_t written_at = output.bit_position;
    for (std::size_t i = 0; i < samples; ++i) write_sample(output, (std::uint32_t{pixel[i]} + left[i]) & modulus_mask);
    // The pixel is read back from the output to become the next left neighbour, so its start had
    // to be saved before the writes moved the cursor. If nothing can be read back, the row ends.
    std::uint64_t read_back = written_at;
    auto written = read_pixel_components(output.data, read_back, width, samples);
    if (!written) return;
    left = std::move(*written);
    // Carried as every row step carries it; the left-neighbour sum itself never reads it.
    above_left = up;
  }
}

}  // namespace quirelet::pdf_syntax
