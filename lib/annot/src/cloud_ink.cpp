/*
 * Turns point lists into PDF path operators, for smoothed ink strokes and for cloud-shaped polygon
 * outlines. smooth_ink_path formats the segments that catmull_rom_segments computes, while
 * cloud_path works alone and replaces the sides of a polygon with rows of arcs. The functions
 * return their result and share no state.
 */
#include <algorithm>
#include <cmath>

#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/values.hpp"

namespace quirelet::annot {

// Takes the tangent at a point from its two neighbours; at either end the point itself stands in
// for the missing one. Fewer than two points give no segments.
std::vector<CurveSegment> catmull_rom_segments(std::span<const Point> p) {
  std::vector<CurveSegment> segments;
  if (p.size() < 2) return segments;
  const std::size_t n = p.size();
  segments.reserve(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Point& before = i == 0 ? p[0] : p[i - 1];
    const Point& after = i + 2 < n ? p[i + 2] : p[n - 1];
    const Point c1{p[i].x + (p[i + 1].x - before.x) / 6, p[i].y + (p[i + 1].y - before.y) / 6};
    const Point c2{p[i + 1].x - (after.x - p[i].x) / 6, p[i + 1].y - (after.y - p[i].y) / 6};
    segments.push_back({c1, c2, p[i + 1]});
  }
  return segments;
}

// Writes no move operator, so the current point must already be at points[0].
std::string smooth_ink_path(std::span<const Point> points) {
  std::string out;
  for (const auto& s : catmull_rom_segments(points))
    out += write_curve_to(s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.end.x, s.end.y);
  return out;
}

std::string cloud_path(std::span<const Point> points, double radius) {
  if (points.empty()) return "h\n";
  double area = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % points.size()];
    area += a.x * b.y - b.x * a.y;
  }
  // The shoelace sum is positive for a counterclockwise outline; its sign makes the bumps point
  // outwards for either direction.
  const double s = area >= 0 ? 1.0 : -1.0;
  const double d = 2 * radius;
  std::string out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    const Point& q = points[(i + 1) % points.size()];
    if (i == 0) {
      append_number(out, p.x);
      out += ' ';
      append_number(out, p.y);
      out += " m\n";
    }
    const double length = std::hypot(q.x - p.x, q.y - p.y);
    if (!(length >= 0.000001)) continue;
    const double ratio = length / d;
    // A side of 50 with radius 6 gives 50 / 12, rounded to 4 bumps of 12.5 each. A radius of 0
    // gives an infinite ratio and so the cap.
    double bumps = std::isfinite(ratio) ? std::round(ratio) : 10000.0;
    bumps = std::clamp(bumps, 1.0, 10000.0);
    const auto m = static_cast<int>(bumps);
    const double step = length / m;
    const double ux = (q.x - p.x) / length;
    const double uy = (q.y - p.y) / length;
    // A cubic rises to 3/4 of its control offset, so this offset gives a bump half a step high.
    const double k = (4.0 / 3.0) * step * 0.5;
    const double ox = s * k * uy;
    const double oy = -s * k * ux;
    for (int j = 0; j < m; ++j) {
      const double ax = p.x + j * step * ux;
      const double ay = p.y + j * step * uy;
      const double ex = p.x + (j + 1) * step * ux;
      const double ey = p.y + (j + 1) * step * uy;
      out += write_curve_to(ax + ox, ay + oy, ex + ox, ey + oy, ex, ey);
    }
  }
  out += "h\n";
  return out;
}

}  // namespace quirelet::annot
