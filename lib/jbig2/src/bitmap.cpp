/*
 * Builds packed bitmaps, 32 pixels to a word with the leftmost pixel in the top bit, and draws one
 * onto another. Drawing clips the source to the target first, then walks whole target words: for
 * each one the matching source pixels are shifted into alignment, combined, and written back under
 * a mask. The clipping is what keeps the row and word indexes in range, so the row loop relies on
 * it and checks nothing itself.
 */
#include "quirelet/jbig2/bitmap.hpp"

#include <algorithm>

namespace quirelet::jbig2 {
namespace {

// The 32 source pixels of `row` starting at column `start` (which may lie left of the row);
// columns outside the row's words read 0.
std::uint32_t source_window(const std::uint32_t* row, std::uint32_t stride, std::int64_t start) noexcept {
  // For start = -5, q is -1 and r is 27: the word left of the row reads 0 and word 0 moves right
  // by 5, which puts source column 0 at bit 26.
  const std::int64_t q = start >> 5;  // floor division
  const auto r = static_cast<unsigned>(start & 31);
  const auto word_at = [&](std::int64_t index) -> std::uint32_t {
    return index >= 0 && index < static_cast<std::int64_t>(stride) ? row[index] : 0U;
  };
  const std::uint32_t w0 = word_at(q);
  // An aligned start must return here, because the shift by 32 - r would be 32, which is undefined
  // for a 32-bit value.
  if (r == 0) return w0;
  return (w0 << r) | (word_at(q + 1) >> (32 - r));
}

std::uint32_t apply(CombinationOperator op, std::uint32_t dst, std::uint32_t src) noexcept {
  switch (op) {
    case CombinationOperator::Or: return dst | src;
    case CombinationOperator::And: return dst & src;
    case CombinationOperator::Xor: return dst ^ src;
    case CombinationOperator::Xnor: return ~(dst ^ src);
    case CombinationOperator::Replace: return src;
  }
  return dst;
}

template <CombinationOperator Op>
void combine_rows(Jbig2Bitmap& dst, const Jbig2Bitmap& src, std::int64_t at_x, std::int64_t first_row,
                  std::int64_t last_row, std::int64_t at_y, std::int64_t col_start, std::int64_t col_end) noexcept {
  const std::int64_t first_word = col_start >> 5;
  const std::int64_t last_word = (col_end - 1) >> 5;
  for (std::int64_t i = first_row; i < last_row; ++i) {
    const std::uint32_t* src_row = src.row(static_cast<std::uint32_t>(i));
    std::uint32_t* dst_row = dst.row(static_cast<std::uint32_t>(at_y + i));
    for (std::int64_t w = first_word; w <= last_word; ++w) {
      const std::int64_t lo = std::max(col_start, w * 32);
      const std::int64_t hi = std::min(col_end, w * 32 + 32);
      // Columns 5 to 39 give word 0 the mask 0x07FFFFFF and word 1 the mask 0xFF000000. A full
      // word needs its own tail case, since its shift would be 32.
      const std::uint32_t head = 0xFFFFFFFFU >> (lo - w * 32);
      const std::uint32_t tail = hi - w * 32 == 32 ? 0xFFFFFFFFU : ~(0xFFFFFFFFU >> (hi - w * 32));
      const std::uint32_t mask = head & tail;
      const std::uint32_t bits = source_window(src_row, src.stride, w * 32 - at_x);
      std::uint32_t& word = dst_row[w];
      // Bits outside the mask keep their old value, so pixels beside the drawn area and the
      // padding after the last column survive even Replace and Xnor.
      word = (word & ~mask) | (apply(Op, word, bits) & mask);
    }
  }
}

}  // namespace

bool Jbig2Bitmap::size_allowed(std::uint64_t width, std::uint64_t height) noexcept {
  // The sides are tested first, so the product is only formed from sides below the limit.
  return width < kMaxBitmapSide && height < kMaxBitmapSide && width * height <= kMaxBitmapPixels;
}

Jbig2Result<Jbig2Bitmap> Jbig2Bitmap::create(std::uint32_t width, std::uint32_t height, bool black) {
  if (!size_allowed(width, height)) return fail(Jbig2ErrorKind::LimitError, 0);
  Jbig2Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  // Rounds up to whole words: a width of 33 takes 2 words per row, a width of 0 takes none.
  bitmap.stride = (width + 31) / 32;
  // A black fill also sets the padding bits past the width, so code that reads whole words has to
  // mask them.
  bitmap.words.assign(std::size_t{bitmap.stride} * height, black ? 0xFFFFFFFFU : 0U);
  return bitmap;
}

void Jbig2Bitmap::combine(const Jbig2Bitmap& source, std::int32_t at_x, std::int32_t at_y,
                          CombinationOperator op) noexcept {
  // Columns are clipped in target coordinates, in 64 bits so that the sum cannot overflow. A 20
  // pixel wide source at -5 covers target columns 0 to 14.
  const std::int64_t col_start = std::max<std::int64_t>(at_x, 0);
  const std::int64_t col_end = std::min<std::int64_t>(width, std::int64_t{at_x} + source.width);
  if (col_start >= col_end) return;
  // Rows are clipped in source coordinates instead: with at_y = -3, source row 3 lands on target
  // row 0.
  const std::int64_t first_row = std::max<std::int64_t>(0, -std::int64_t{at_y});
  const std::int64_t last_row = std::min<std::int64_t>(source.height, std::int64_t{height} - at_y);
  if (first_row >= last_row) return;
  switch (op) {
    case CombinationOperator::Or:
      combine_rows<CombinationOperator::Or>(*this, source, at_x, first_row, last_row, at_y, col_start, col_end);
      break;
    case CombinationOperator::And:
      combine_rows<CombinationOperator::And>(*this, source, at_x, first_row, last_row, at_y, col_start, col_end);
      break;
    case CombinationOperator::Xor:
      combine_rows<CombinationOperator::Xor>(*this, source, at_x, first_row, last_row, at_y, col_start, col_end);
      break;
    case CombinationOperator::Xnor:
      combine_rows<CombinationOperator::Xnor>(*this, source, at_x, first_row, last_row, at_y, col_start, col_end);
      break;
    case CombinationOperator::Replace:
      combine_rows<CombinationOperator::Replace>(*this, source, at_x, first_row, last_row, at_y, col_start, col_end);
      break;
  }
}

}  // namespace quirelet::jbig2
