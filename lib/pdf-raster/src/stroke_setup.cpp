/*
 * Derives one stroke's dashes, width, miter limit, cap and join from the graphics state, keeping
 * nothing between calls. raster_stroke gets its pattern from checked_dashes, which measures the
 * path with polygon_length to estimate the segments dashing would make. Dashes and path are
 * measured before the transform; widths are compared in pixels through its scale but stored in the
 * path's units.
 */
#include "stroke_setup.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

namespace quirelet::pdf_raster {

namespace {

namespace el = pdf_interpret::path_el;
using pdf_interpret::Point;

constexpr double kMaxDashSegments = 250000;

double distance(Point a, Point b) noexcept {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// The length of the control polygon and the number of moves and closes.
std::pair<double, double> polygon_length(const Path& path) noexcept {
  double length = 0;
  double starts = 0;
  Point current;
  Point start;
  for (const auto& element : path) {
    if (const auto* move = std::get_if<el::MoveTo>(&element)) {
      current = start = move->p;
      starts += 1;
    } else if (const auto* line = std::get_if<el::LineTo>(&element)) {
      length += distance(current, line->p);
      current = line->p;
    } else if (const auto* quad = std::get_if<el::QuadTo>(&element)) {
      // The control polygon is never shorter than its curve, so the estimate errs towards more
      // segments.
      length += distance(current, quad->p1) + distance(quad->p1, quad->p2);
      current = quad->p2;
    } else if (const auto* curve = std::get_if<el::CurveTo>(&element)) {
      length += distance(current, curve->p1) + distance(curve->p1, curve->p2) + distance(curve->p2, curve->p3);
      current = curve->p3;
    } else {
      length += distance(current, start);
      current = start;
      starts += 1;
    }
  }
  return {length, starts};
}

}  // namespace

std::vector<double> checked_dashes(const pdf_interpret::DashArray& dashes, const Path& path) {
  double sum = 0;
  for (const float d : dashes.items()) {
    if (!std::isfinite(d) || d < 0) return {};
    sum += d;
  }
  const bool odd = dashes.size() % 2 == 1;
  // An odd array swaps dashes and gaps on its second pass, so [3] repeats after 6. An empty or
  // all-zero array has period 0 and draws solid.
  const double period = odd ? 2 * sum : sum;
  if (!std::isfinite(period) || period <= 0) return {};
  const double entries = static_cast<double>(odd ? 2 * dashes.size() : dashes.size());
  const auto [length, starts] = polygon_length(path);
  // One extra period is allowed per move or close: [3 2] along a single 100-unit line gives 2 *
  // (100 / 5 + 1) = 42.
  const double estimate = entries * (length / period + starts);
  if (!std::isfinite(estimate) || estimate > kMaxDashSegments) return {};
  return std::vector<double>(dashes.items().begin(), dashes.items().end());
}

RasterStroke raster_stroke(const pdf_interpret::StrokeProps& props, const Path& path, const Matrix& transform,
                           bool glyph, const StrokeTarget& target) {
  RasterStroke stroke;
  stroke.dashes = checked_dashes(props.dash_array, path);
  stroke.dash_offset = std::isfinite(props.dash_phase) ? props.dash_phase : 0.0;
  // NaN is replaced first because std::max would return it here; negative widths become 0.01.
  double width = std::max<double>(std::isnan(props.line_width) ? 0.0 : props.line_width, 0.01);
  const double scale = std::max(std::hypot(transform[0], transform[1]), std::hypot(transform[2], transform[3]));
  const double threshold = glyph ? 0.25 : 1.0;
  // At scale 2 a width of 0.2 covers 0.4 pixels, so a non-glyph stroke gets 0.5 and a glyph keeps
  // 0.2.
  if (target.widen_thin_lines && width * scale < threshold) width = threshold / scale;
  const double limit = 4.0 * (target.width + target.height);
  if (std::isfinite(scale) && scale > 0 && width * scale > limit) width = limit / scale;
  stroke.width = width;
  // A miter is never shorter than the line is wide, so a limit below 1 draws as 1 does; one that
  // is not finite would make the stroke's reach, and so the area it is drawn in, unbounded.
  stroke.miter_limit = std::isfinite(props.miter_limit) ? std::max<double>(props.miter_limit, 1.0) : 10.0;
  stroke.cap = props.line_cap;
  stroke.join = props.line_join;
  return stroke;
}

}  // namespace quirelet::pdf_raster
