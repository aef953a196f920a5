#pragma once
// MMR-coded bitmaps (T.88 6.2.6): two-dimensional T.6 coding decoded by the CCITT fax decoder
// into a JBIG2 bitmap. The one entry for generic regions, pattern and symbol dictionaries and
// gray-scale planes.
#include <cstdint>
#include <expected>
#include <span>

#include "quirelet/filters/ccitt.hpp"
#include "quirelet/jbig2/bitmap.hpp"
#include "quirelet/jbig2/error.hpp"

namespace quirelet::jbig2 {

// Decodes `data` into `bitmap`, whose words must all be 0: as many rows as its height (fewer
// when the data ends at a row start or with an end-of-block code; the rest stays white).
// Gives the number of bytes used, a partly used last byte counted, so that data following
// the MMR data can be found. Any decoding failure is RegionError 2.
[[nodiscard]] Jbig2Result<std::uint64_t> decode_mmr_bitmap(Jbig2Bitmap& bitmap, std::span<const std::uint8_t> data);

// The fax decoder run on `data` with the writer below filling `bitmap` (JBIG2's T.6 settings:
// two-dimensional, an optional end-of-block code, no EOL codes, no byte alignment): the bytes
// used, or the decoder's own failure.
[[nodiscard]] std::expected<std::uint64_t, filters::CcittFailure> decode_mmr_into_bitmap(
    std::span<const std::uint8_t> data, Jbig2Bitmap& bitmap);

// The pixel writer the fax decoder fills: only black pixels are written, only by OR, and
// never past the row width.
class MmrBitmapWriter {
 public:
  explicit MmrBitmapWriter(Jbig2Bitmap& bitmap) noexcept : bitmap_(bitmap) {}

  void push_pixel(bool black) noexcept;
  // count × 8 pixels of one colour; only called when x is a multiple of 8 and nothing is pending.
  void push_bytes(bool black, std::uint32_t count) noexcept;
  void next_row() noexcept;

  [[nodiscard]] std::uint32_t row() const noexcept { return row_; }

 private:
  Jbig2Bitmap& bitmap_;
  std::uint64_t row_start_ = 0;
  std::uint32_t x_ = 0;
  std::uint32_t row_ = 0;
  std::uint8_t pending_ = 0;
  std::uint8_t pending_count_ = 0;
};

}  // namespace quirelet::jbig2
