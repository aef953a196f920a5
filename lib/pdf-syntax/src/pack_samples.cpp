// Repacking 8-bit decoder samples at an image's own bit depth.
#include "quirelet/pdf-syntax/predictor.hpp"

namespace quirelet::pdf_syntax {
namespace {

// Writes `width` (1 to 32) bits of `value`, most significant first; the caller keeps inside.
inline void put_bits(std::uint8_t* out, std::uint64_t bit_position, std::uint64_t value, unsigned width) noexcept {
  for (unsigned i = 0; i < width; ++i) {
    if (((value >> (width - 1 - i)) & 1u) == 0) continue;
    const std::uint64_t bit = bit_position + i;
    out[bit / 8] = static_cast<std::uint8_t>(out[bit / 8] | (0x80u >> (bit % 8)));
  }
}

}  // namespace

std::expected<std::vector<std::uint8_t>, PackSamplesError> pack_samples(std::span<const std::uint8_t> samples,
                                                                        std::uint8_t bits_per_component,
                                                                        std::uint8_t components, std::uint32_t width,
                                                                        std::uint32_t height) {
  if (bits_per_component < 1 || bits_per_component > 32 || components == 0 || width == 0 || height == 0) {
    return std::unexpected(PackSamplesError::BadParameters);
  }
  const std::uint64_t samples_per_row = std::uint64_t{components} * width;
  std::uint64_t row_bits = 0;
  std::uint64_t total = 0;
  if (__builtin_mul_overflow(samples_per_row, std::uint64_t{bits_per_component}, &row_bits)) {
    return std::unexpected(PackSamplesError::TooLarge);
  }
  const std::uint64_t row_bytes = row_bits / 8 + (row_bits % 8 != 0 ? 1 : 0);
  if (__builtin_mul_overflow(row_bytes, std::uint64_t{height}, &total)) {
    return std::unexpected(PackSamplesError::TooLarge);
  }
  // Only the rows the samples fill are allocated: a header claiming a huge height over a
  // short input must not cost a huge zero-filled buffer.
  const std::uint64_t rows = samples.size() / samples_per_row;
  if (rows == 0) return std::vector<std::uint8_t>{};
  if (rows > height) return std::unexpected(PackSamplesError::TooManyRows);

  std::vector<std::uint8_t> out(static_cast<std::size_t>(row_bytes * rows), 0);
  const std::uint64_t max = (std::uint64_t{1} << bits_per_component) - 1;
  for (std::uint64_t r = 0; r < rows; ++r) {
    const std::uint8_t* row = samples.data() + r * samples_per_row;
    std::uint64_t bit = r * row_bytes * 8;
    for (std::uint64_t i = 0; i < samples_per_row; ++i, bit += bits_per_component) {
      put_bits(out.data(), bit, (row[i] * max + 127) / 255, bits_per_component);
    }
  }
  return out;
}

}  // namespace quirelet::pdf_syntax
