#pragma once
// Where two drawings of a page differ: differing pixels collected per 8 × 8 cell and cells
// close to each other grouped into rectangles, in pixels of the new image.
#include <cstdint>
#include <span>
#include <vector>

namespace quirelet::compare {

// RGBA pixels, rows from the top, no padding.
struct ImageView {
  std::span<const std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// x1 and y1 excluded.
struct PixelRect {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The old image is scaled to the new one's size (nearest pixel below); a pixel differs when one
// of its colour bytes differs by more than `threshold` (alpha is ignored).
[[nodiscard]] std::vector<PixelRect> image_difference_regions(const ImageView& new_image, const ImageView& old_image,
                                                              std::uint8_t threshold);

}  // namespace quirelet::compare
