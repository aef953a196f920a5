/*
 * Turns a page box, whose corners may come in either order, into four corner points.
 */
#include "quirelet/render/page_box_quad.hpp"

#include <algorithm>
#include <cmath>

namespace quirelet::render {

Quadrilateral page_box_quad(const PageGeometry& geometry) {
  // When one operand is NaN the other is used, so one bad coordinate collapses a side instead of
  // spreading.
  const auto lo = [](float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); };
  const auto hi = [](float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); };
  const auto& box = geometry.page_box;
  const double x0 = lo(box[0], box[2]);
  const double x1 = hi(box[0], box[2]);
  const double y0 = lo(box[1], box[3]);
  const double y1 = hi(box[1], box[3]);
  // The points run left to right, first along the greater y, then along the smaller.
  return {x0, y1, x1, y1, x0, y0, x1, y0};
}

}  // namespace quirelet::render
