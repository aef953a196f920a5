// Undoing the TIFF (2) and PNG (10 and up) predictors.
#include "quirelet/pdf-syntax/predictor.hpp"

#include <algorithm>

#include "quirelet/filters/predictor_rows.hpp"

namespace quirelet::pdf_syntax {
namespace {

// Clamps instead of wrapping, so a product too large for 64 bits stays huge. apply_predictor then
// finds the data shorter than one row, rather than working with a small wrapped row size.
constexpr std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) noexcept {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

constexpr bool is_packable_width(unsigned bits) noexcept {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
}

// Each input row is one tag byte followed by row_bytes of filtered data, and the output leaves the
// tags out. With row_bytes 3, input rows start at 0 and 4 and output rows at 0 and 3. Needs data
// to hold rows * (row_bytes + 1) bytes.
std::vector<std::uint8_t> undo_png(const std::vector<std::uint8_t>& data, std::size_t row_bytes, std::size_t rows,
                                   std::size_t bpp) {
  std::vector<std::uint8_t> out(row_bytes * rows);
  const std::vector<std::uint8_t> zero_row(row_bytes, 0);
  const std::uint8_t* up = zero_row.data();
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t* in = data.data() + r * (row_bytes + 1);
    std::uint8_t* row = out.data() + r * row_bytes;
    // Tag 1 adds the pixel to the left. PNG filters work on bytes, so the row is treated as 8-bit
    // samples, bpp to a pixel, whatever the real sample width.
    if (in[0] == 1) {
      PackedSampleReader raw{std::span(in + 1, row_bytes)};
      PackedSampleReader above{std::span(up, row_bytes)};
      SampleWriter output{std::span(row, row_bytes)};
      predict_row_left(raw, above, zero_pixel(bpp), zero_pixel(bpp), output, bpp, 8);
    } else {
      filters::unfilter_png_row(in[0], in + 1, up, row, row_bytes, bpp);
    }
    // The next row predicts from this decoded row, so rows must run top to bottom. The pointer
    // stays valid because out is never resized.
    up = row;
  }
  return out;
}

// The whole pixels a row holds, padding bits included: the sum runs through them as through
// the samples, so a decoded row reads the same whichever way it is taken apart.
std::vector<std::uint8_t> undo_tiff(const std::vector<std::uint8_t>& data, std::size_t row_bytes, std::size_t rows,
                                    const PredictorParams& params) {
  // Starts as a copy of the whole input rows, so a byte the row pass does not write keeps its
  // input value. Reading goes through data, not out.
  std::vector<std::uint8_t> out(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(row_bytes * rows));
  const std::vector<std::uint8_t> zero_row(row_bytes, 0);
  const SampleList zeros = zero_pixel(params.colors);
  for (std::size_t r = 0; r < rows; ++r) {
    PackedSampleReader raw{std::span(data.data() + r * row_bytes, row_bytes)};
    PackedSampleReader above{r == 0 ? std::span(zero_row)
                                    : std::span<const std::uint8_t>(out.data() + (r - 1) * row_bytes, row_bytes)};
    SampleWriter output{std::span(out.data() + r * row_bytes, row_bytes)};
    predict_row_left(raw, above, zeros, zeros, output, params.colors, params.bits_per_component);
  }
  return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, PredictorError> apply_predictor(std::vector<std::uint8_t> data,
                                                                         const PredictorParams& params) {
  // Returned before the other parameters are looked at, so a zero width or column count does not
  // matter here.
  if (params.predictor == 1) return data;
  const std::uint64_t row_bits =
      saturating_mul(saturating_mul(params.colors, params.bits_per_component), params.columns);
  if (row_bits == 0) return std::unexpected(PredictorError::EmptyRow);
  const bool png = params.predictor >= 10;
  // Rounds up without adding 7 first, which would wrap for a clamped row_bits. Three 1-bit colors
  // over 5 columns make 15 bits: 1 + 1 = 2 bytes.
  const std::uint64_t row_bytes = row_bits / 8 + (row_bits % 8 != 0 ? 1 : 0);
  const std::uint64_t stride = row_bytes + (png ? 1 : 0);
  // Less than one row is an empty success, not an error. This comes before the width and predictor
  // checks, so short data gives an empty result even when those values are unsupported. Clamped
  // row sizes end here too.
  if (data.size() < stride) return std::vector<std::uint8_t>{};
  if (!is_packable_width(params.bits_per_component)) return std::unexpected(PredictorError::BadBitsPerComponent);
  // An incomplete last row is dropped: 10 bytes at a stride of 4 give 2 rows, and the last 2 bytes
  // are ignored.
  const std::size_t rows = data.size() / stride;
  if (png) {
    const std::uint64_t pixel_bits = std::uint64_t{params.colors} * params.bits_per_component;
    // Whole bytes per pixel, rounded up: one 4-bit color gives 1, three 16-bit colors give 6.
    const std::size_t bpp = std::max<std::size_t>(1, (pixel_bits + 7) / 8);
    return undo_png(data, row_bytes, rows, bpp);
  }
  if (params.predictor == 2) return undo_tiff(data, row_bytes, rows, params);
  return std::unexpected(PredictorError::UnknownPredictor);
}

}  // namespace quirelet::pdf_syntax
