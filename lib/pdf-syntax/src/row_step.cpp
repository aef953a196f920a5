// The sample cursors of predictor rows.

#include <algorithm>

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

void predict_row_left(PackedSampleReader& input, SampleWriter& output) {
  const std::size_t count = input.count;
  const unsigned width = input.width;
  if (count == 0 || width == 0 || width > 16) return;
  output.width = input.width;
  // Whole bytes, the common case, add byte to byte without taking pixels apart.
  if (width == 8 && input.bit_position % 8 == 0 && output.bit_position % 8 == 0) {
    const std::size_t in_at = input.bit_position / 8;
    const std::size_t out_at = output.bit_position / 8;
    const std::size_t pixels = std::min(input.data.size() - std::min(in_at, input.data.size()),
                                        output.data.size() - std::min(out_at, output.data.size())) /
                               count;
    const std::uint8_t* in = input.data.data() + in_at;
    std::uint8_t* out = output.data.data() + out_at;
    for (std::size_t i = 0; i < pixels * count; ++i)
      out[i] = static_cast<std::uint8_t>(in[i] + (i >= count ? out[i - count] : 0));
    input.bit_position += std::uint64_t{pixels} * count * 8;
    output.bit_position += std::uint64_t{pixels} * count * 8;
    return;
  }
  const std::uint32_t modulus_mask = (1u << width) - 1;
  SampleList left;
  SampleList pixel;
  while (read_packed_samples_into(input, pixel)) {
    const std::uint64_t written_at = output.bit_position;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t sum = std::uint32_t{pixel[i]} + (i < left.size() ? left[i] : 0u);
      write_sample(output, sum & modulus_mask);
    }
    std::uint64_t read_back = written_at;
    auto written = read_pixel_components(output.data, read_back, input.width, count);
    if (!written) return;
    left = std::move(*written);
  }
}

}  // namespace quirelet::pdf_syntax
