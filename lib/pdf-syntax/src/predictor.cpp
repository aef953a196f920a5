// Undoing the TIFF (2) and PNG (10 and up) predictors.
#include "quirelet/pdf-syntax/predictor.hpp"

#include <algorithm>
#include <cstdlib>

namespace quirelet::pdf_syntax {
namespace {

constexpr std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) noexcept {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

constexpr bool is_packable_width(unsigned bits) noexcept {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
}

inline std::uint8_t paeth(int left, int above, int above_left) noexcept {
  const int estimate = left + above - above_left;
  const int to_left = std::abs(estimate - left);
  const int to_above = std::abs(estimate - above);
  const int to_above_left = std::abs(estimate - above_left);
  if (to_left <= to_above && to_left <= to_above_left) return static_cast<std::uint8_t>(left);
  if (to_above <= to_above_left) return static_cast<std::uint8_t>(above);
  return static_cast<std::uint8_t>(above_left);
}

// One PNG row. Every byte is filtered, including the last bytes of a row that do not make a
// whole pixel, as PNG encoders filter them.
void undo_png_row(std::uint8_t type, const std::uint8_t* in, const std::uint8_t* up, std::uint8_t* out, std::size_t n,
                  std::size_t bpp) {
  switch (type) {
    case 1:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + (i >= bpp ? out[i - bpp] : 0));
      return;
    case 2:
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + up[i]);
      return;
    case 3:
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned left = i >= bpp ? out[i - bpp] : 0;
        out[i] = static_cast<std::uint8_t>(in[i] + ((left + up[i]) >> 1));
      }
      return;
    case 4:
      for (std::size_t i = 0; i < n; ++i) {
        const int left = i >= bpp ? out[i - bpp] : 0;
        const int above_left = i >= bpp ? up[i - bpp] : 0;
        out[i] = static_cast<std::uint8_t>(in[i] + paeth(left, up[i], above_left));
      }
      return;
    default: std::copy(in, in + n, out); return;  // 0, and the unknown types from 5 on
  }
}

std::vector<std::uint8_t> undo_png(const std::vector<std::uint8_t>& data, std::size_t row_bytes, std::size_t rows,
                                   std::size_t bpp) {
  std::vector<std::uint8_t> out(row_bytes * rows);
  const std::vector<std::uint8_t> zero_row(row_bytes, 0);
  const std::uint8_t* up = zero_row.data();
  for (std::size_t r = 0; r < rows; ++r) {
    const std::uint8_t* in = data.data() + r * (row_bytes + 1);
    std::uint8_t* row = out.data() + r * row_bytes;
    undo_png_row(in[0], in + 1, up, row, row_bytes, bpp);
    up = row;
  }
  return out;
}

// TIFF rows of whole bytes per component: a running sum over the row, `step` bytes back.
void undo_tiff_bytes(std::uint8_t* row, std::size_t row_bytes, std::size_t colors, unsigned bits) {
  if (bits == 8) {
    for (std::size_t i = colors; i < row_bytes; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - colors]);
    return;
  }
  const std::size_t step = colors * 2;
  for (std::size_t i = step; i + 1 < row_bytes; i += 2) {
    const unsigned left = (unsigned{row[i - step]} << 8) | row[i - step + 1];
    const unsigned sum = ((unsigned{row[i]} << 8) | row[i + 1]) + left;
    row[i] = static_cast<std::uint8_t>(sum >> 8);
    row[i + 1] = static_cast<std::uint8_t>(sum);
  }
}

std::vector<std::uint8_t> undo_tiff(const std::vector<std::uint8_t>& data, std::size_t row_bytes, std::size_t rows,
                                    const PredictorParams& params) {
  const unsigned bits = params.bits_per_component;
  if (bits >= 8) {  // no padding bits: the running sum in place gives what the row step gives
    std::vector<std::uint8_t> out(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(row_bytes * rows));
    for (std::size_t r = 0; r < rows; ++r) undo_tiff_bytes(out.data() + r * row_bytes, row_bytes, params.colors, bits);
    return out;
  }
  std::vector<std::uint8_t> out(row_bytes * rows);
  const std::vector<std::uint8_t> zero_row(row_bytes, 0);
  const std::span<const std::uint8_t> all(data);
  for (std::size_t r = 0; r < rows; ++r) {
    const std::span<std::uint8_t> row(out.data() + r * row_bytes, row_bytes);
    PackedSampleReader raw{all.subspan(r * row_bytes, row_bytes)};
    PackedSampleReader above{r == 0 ? std::span<const std::uint8_t>(zero_row)
                                    : std::span<const std::uint8_t>(out.data() + (r - 1) * row_bytes, row_bytes)};
    SampleList zeros;
    for (std::size_t i = 0; i < params.colors; ++i) zeros.push_back(0);
    SampleWriter writer{row};
    predict_row_left(raw, above, zeros, zeros, writer, params.colors, static_cast<std::uint8_t>(bits));
  }
  return out;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, PredictorError> apply_predictor(std::vector<std::uint8_t> data,
                                                                         const PredictorParams& params) {
  if (params.predictor == 1) return data;
  const std::uint64_t row_bits =
      saturating_mul(saturating_mul(params.colors, params.bits_per_component), params.columns);
  if (row_bits == 0) return std::unexpected(PredictorError::EmptyRow);
  const bool png = params.predictor >= 10;
  const std::uint64_t row_bytes = row_bits / 8 + (row_bits % 8 != 0 ? 1 : 0);
  const std::uint64_t stride = row_bytes + (png ? 1 : 0);
  if (data.size() < stride) return std::vector<std::uint8_t>{};
  if (!is_packable_width(params.bits_per_component)) return std::unexpected(PredictorError::BadBitsPerComponent);
  const std::size_t rows = data.size() / stride;
  if (png) {
    const std::uint64_t pixel_bits = std::uint64_t{params.colors} * params.bits_per_component;
    const std::size_t bpp = std::max<std::size_t>(1, (pixel_bits + 7) / 8);
    return undo_png(data, row_bytes, rows, bpp);
  }
  if (params.predictor == 2) return undo_tiff(data, row_bytes, rows, params);
  return std::unexpected(PredictorError::UnknownPredictor);
}

}  // namespace quirelet::pdf_syntax
