/*
 * Computes the fade of a flash and the box it is drawn around; neither function keeps state.
 */
#include "panels/target_flash.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quirelet::gui {

std::optional<std::uint8_t> target_flash_alpha(double elapsed) noexcept {
  // Written as a negated comparison so that NaN also counts as over.
  if (!(elapsed < kTargetFlashSeconds)) return std::nullopt;
  // At 0.4 seconds this is 1.2 / 1.6 * 255 = 191.25, cut to 191; the clamp holds a negative
  // elapsed time at 255.
  const double alpha = std::clamp((kTargetFlashSeconds - elapsed) / kTargetFlashSeconds * 255.0, 0.0, 255.0);
  return static_cast<std::uint8_t>(alpha);
}

std::optional<render::Rect4> page_box_of_text(const render::PageGeometry& geometry,
                                              std::span<const render::TextRect> rects) {
  if (rects.empty()) return std::nullopt;
  // Starting from inverted infinities lets the first corner set all four sides.
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = x0;
  double x1 = -x0;
  double y1 = -x0;
  for (const render::TextRect& rect : rects) {
    const render::Quadrilateral quad = render::display_rect_to_quad(geometry, rect);
    for (std::size_t i = 0; i < quad.size(); i += 2) {
      x0 = std::min(x0, quad[i]);
      x1 = std::max(x1, quad[i]);
      y0 = std::min(y0, quad[i + 1]);
      y1 = std::max(y1, quad[i + 1]);
    }
  }
  return render::Rect4{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)};
}

}  // namespace quirelet::gui
