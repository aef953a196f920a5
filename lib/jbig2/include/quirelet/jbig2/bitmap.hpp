#pragma once
// The bilevel image used for the page, every region result, every symbol and every pattern.
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/jbig2/error.hpp"

namespace quirelet::jbig2 {

// T.88 combination operators, with their coded values.
enum class CombinationOperator : std::uint8_t { Or = 0, And = 1, Xor = 2, Xnor = 3, Replace = 4 };

// Every bitmap side stays below this, and the area at or below kMaxBitmapPixels.
inline constexpr std::uint32_t kMaxBitmapSide = 65536;
inline constexpr std::uint64_t kMaxBitmapPixels = 0x10000000;

// Pixel (x, y) is bit 31 - (x mod 32) of words[y * stride + x / 32]: the most significant bit
// is the leftmost pixel, 1 is black. Bits past the width in a row's last word are padding.
// Plain value type: copying copies the words.
struct Jbig2Bitmap {
  std::vector<std::uint32_t> words;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t stride = 0;  // (width + 31) / 32
  // Where a region result sits on the page; 0 for bitmaps that are not region results.
  std::int32_t x = 0;
  std::int32_t y = 0;

  // True when a bitmap of this size is within the limits (side < 65536, area <= 2^28).
  [[nodiscard]] static bool size_allowed(std::uint64_t width, std::uint64_t height) noexcept;

  // An all-white bitmap, or all-black with `black` (every word 0xFFFFFFFF, padding included).
  // Over the limits: LimitError 0. A zero width or height gives a bitmap without storage. Named
  // create: `new` is a C++ keyword.
  [[nodiscard]] static Jbig2Result<Jbig2Bitmap> create(std::uint32_t width, std::uint32_t height, bool black = false);

  [[nodiscard]] std::uint32_t* row(std::uint32_t y_index) noexcept {
    return words.data() + std::size_t{y_index} * stride;
  }
  [[nodiscard]] const std::uint32_t* row(std::uint32_t y_index) const noexcept {
    return words.data() + std::size_t{y_index} * stride;
  }

  // The pixel at (px, py); positions outside the bitmap read 0.
  [[nodiscard]] bool pixel(std::int64_t px, std::int64_t py) const noexcept {
    if (px < 0 || py < 0 || px >= width || py >= height) return false;
    const std::uint32_t word = words[static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(px >> 5)];
    return ((word >> (31 - (px & 31))) & 1U) != 0;
  }
  // ORs a black pixel in at (px, py), which must lie inside the bitmap.
  void set_pixel(std::uint32_t px, std::uint32_t py) noexcept {
    words[std::size_t{py} * stride + (px >> 5)] |= 0x80000000U >> (px & 31);
  }

  // Combines `source` onto this bitmap with its top-left pixel at (at_x, at_y). Source pixels
  // that fall outside are dropped; destination pixels outside the source keep their value.
  void combine(const Jbig2Bitmap& source, std::int32_t at_x, std::int32_t at_y, CombinationOperator op) noexcept;
};

}  // namespace quirelet::jbig2
