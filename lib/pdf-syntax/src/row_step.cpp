// The sample cursors of predictor rows and the left-neighbour step built on them.
#include <algorithm>
#include <utility>

#include "quirelet/pdf-syntax/predictor.hpp"

namespace quirelet::pdf_syntax {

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
      byte = static_cast<std::uint8_t>(byte & ~mask);
    }
  }
  writer.bit_position += width;
}

std::optional<SampleList> read_pixel_components(std::span<const std::uint8_t> data, std::uint64_t& bit_position,
                                                std::uint8_t width, std::size_t count) {
  if (width == 0 || width > 16 || count == 0) return std::nullopt;
  PackedSampleReader reader{data, bit_position, count, width};
  std::optional<SampleList> pixel = read_packed_samples(reader);
  if (pixel) bit_position = reader.bit_position;
  return pixel;
}

void predict_row_left(PackedSampleReader& raw, PackedSampleReader& above, SampleList left, SampleList above_left,
                      SampleWriter& out, std::size_t samples_per_pixel, std::uint8_t width) {
  raw.count = samples_per_pixel;
  raw.width = width;
  above.count = samples_per_pixel;
  above.width = width;
  out.width = width;
  const std::uint32_t modulus_mask = width >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << width) - 1;
  // One set of lists for the whole row: after the first pixel nothing is allocated, even for
  // pixels of more than four samples.
  SampleList raw_pixel;
  SampleList above_pixel;
  for (;;) {
    if (!read_packed_samples_into(raw, raw_pixel) || !read_packed_samples_into(above, above_pixel)) return;
    const std::size_t n = std::min({raw_pixel.size(), above_pixel.size(), left.size(), above_left.size()});
    const std::uint64_t pixel_start = out.bit_position;
    for (std::size_t i = 0; i < n; ++i) write_sample(out, (std::uint32_t{left[i]} + raw_pixel[i]) & modulus_mask);
    if (n == 0 || width > 16) return;  // what read_pixel_components would refuse to read back
    PackedSampleReader written{out.data, pixel_start, n, width};
    if (!read_packed_samples_into(written, left)) return;  // the row's output ended inside this pixel
    std::swap(above_left, above_pixel);
  }
}

}  // namespace quirelet::pdf_syntax
