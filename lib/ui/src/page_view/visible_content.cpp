/*
 * Finds the box around a page image's ink and works out the zoom at which that box fills the
 * view's width. The box is held as fractions of the image, so one measured on a small drawing also
 * applies to the page at its size on screen. It describes the unturned page; the view's rotation
 * is applied when fitting.
 */
#include "page_view/visible_content.hpp"

#include <algorithm>
#include <cstring>

#include "page_view/page_layout.hpp"

namespace quirelet::gui {

std::optional<InkBounds> ink_bounds(std::span<const std::uint32_t> rgba, std::uint32_t width, std::uint32_t height) {
  // Widening before the multiplication keeps a large image from wrapping around 32 bits and
  // passing this check with too few pixels.
  if (width == 0 || height == 0 || rgba.size() < std::size_t{width} * height) return std::nullopt;
  // Starts inside out, so the first ink pixel sets all four edges.
  std::uint32_t x0 = width;
  std::uint32_t y0 = height;
  std::uint32_t x1 = 0;
  std::uint32_t y1 = 0;
  bool found = false;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t px[4];
      std::memcpy(px, &rgba[std::size_t{y} * width + x], 4);
      if (px[3] < 17 || (px[0] >= 240 && px[1] >= 240 && px[2] >= 240)) continue;
      found = true;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (!found) return std::nullopt;
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  // The far edges are exclusive, hence the + 1: ink in column 3 alone of 10 gives 0.3 to 0.4, not
  // an empty box.
  return InkBounds{static_cast<float>(x0) / w, static_cast<float>(y0) / h, static_cast<float>(x1 + 1) / w,
                   static_cast<float>(y1 + 1) / h};
}

VisibleFit fit_to_content(const InkBounds& b, std::uint16_t view_rotation, float page_width, float viewport_width,
                          float zoom) {
  float h0 = b.left;
  float h1 = b.right;
  float v0 = b.top;
  float v1 = b.bottom;
  // A turn can reverse an edge pair: at 90, top 0.1 and bottom 0.4 become 0.9 and 0.6, which is
  // why they are sorted afterwards.
  switch (view_rotation) {
    case 90:
      h0 = 1 - b.top;
      h1 = 1 - b.bottom;
      v0 = b.left;
      v1 = b.right;
      break;
    case 180:
      h0 = 1 - b.left;
      h1 = 1 - b.right;
      v0 = 1 - b.top;
      v1 = 1 - b.bottom;
      break;
    case 270:
      h0 = b.top;
      h1 = b.bottom;
      v0 = 1 - b.left;
      v1 = 1 - b.right;
      break;
    default: break;
  }
  const float left = std::min(h0, h1);
  const float right = std::max(h0, h1);
  const float top = std::min(v0, v1);
  const float content = std::max(right - left, 0.01F) * page_width;
  const float room = std::max(viewport_width - 32, 50.0F);
  VisibleFit fit;
  // `page_width` is measured at `zoom`, so the ratio scales that zoom: content of 300 in a
  // viewport of 632 has room for 600 and doubles it, within the limits.
  fit.zoom = std::clamp(room / std::max(content, 1.0F) * zoom, kMinZoom, kMaxZoom);
  fit.left = std::clamp(left, 0.0F, 1.0F);
  fit.top = std::clamp(top, 0.0F, 1.0F);
  return fit;
}

}  // namespace quirelet::gui
