// The sample cursors of predictor rows.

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

}  // namespace quirelet::pdf_syntax
