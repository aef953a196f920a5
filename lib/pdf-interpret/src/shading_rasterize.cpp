// Mesh triangles rasterised into the pixel map, charged to the thread's shading budget.
#include <algorithm>
#include <cmath>
#include <limits>

#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-interpret/shading_encode.hpp"

namespace quirelet::pdf_interpret {

namespace {

constexpr double kMaxKey = 65535.0;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint32_t key_coordinate(double v) noexcept {
  // NaN compares false everywhere and ends at 0.
  return static_cast<std::uint32_t>(v >= 0 ? std::min(v, kMaxKey) : 0.0);
}

// The sign of an edge function, the sign of a zero being that of the zero; none for NaN.
std::optional<bool> is_negative(double e) noexcept {
  if (std::isnan(e)) return std::nullopt;
  return std::signbit(e);
}

bool inside(const ShadingTriangle& t, double x, double y) noexcept {
  const Point a = t.a.point, b = t.b.point, c = t.c.point;
  const auto e1 = is_negative((y - a.y) * (b.x - a.x) - (x - a.x) * (b.y - a.y));
  const auto e2 = is_negative((y - b.y) * (c.x - b.x) - (x - b.x) * (c.y - b.y));
  const auto e3 = is_negative((y - c.y) * (a.x - c.x) - (x - c.x) * (a.y - c.y));
  return e1 && e2 && e3 && *e1 == *e2 && *e2 == *e3;
}

double dot(Point p, Point q) noexcept {
  return p.x * q.x + p.y * q.y;
}
Point minus(Point p, Point q) noexcept {
  return {p.x - q.x, p.y - q.y};
}

}  // namespace

ShadingPixelMap ShadingPixelMap::over(const Rect& area) {
  ShadingPixelMap map;
  map.min = {area.x0, area.y0};
  map.max = {area.x1, area.y1};
  const double w = std::ceil(std::max(area.x1 - area.x0, 0.0));
  const double h = std::ceil(std::max(area.y1 - area.y0, 0.0));
  const double visits = 8.0 * w * h;
  map.visits_left = !(visits < 1.8e19) ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(visits);
  return map;
}

ColorComponents interpolate_triangle_color(const ShadingTriangle& t, Point p) {
  const Point v0 = minus(t.b.point, t.a.point), v1 = minus(t.c.point, t.a.point), v2 = minus(p, t.a.point);
  const double d00 = dot(v0, v0), d01 = dot(v0, v1), d11 = dot(v1, v1), d20 = dot(v2, v0), d21 = dot(v2, v1);
  const double den = d00 * d11 - d01 * d01;
  const auto wb = static_cast<float>((d11 * d20 - d01 * d21) / den);
  const auto wc = static_cast<float>((d00 * d21 - d01 * d20) / den);
  const float wa = 1.0F - wb - wc;
  ColorComponents out;
  for (std::size_t i = 0; i < t.a.color.size(); ++i) {
    const float cb = i < t.b.color.size() ? t.b.color[i] : 0.0F;
    const float cc = i < t.c.color.size() ? t.c.color[i] : 0.0F;
    out.push_back(wa * t.a.color[i] + wb * cb + wc * cc);
  }
  return out;
}

bool rasterize_shading_triangles(ShadingPixelMap& map, std::span<const ShadingTriangle> triangles,
                                 const Matrix& transform) {
  std::uint64_t& budget = current_limits().shading_budget;
  if (budget < triangles.size()) {
    budget = 0;
    return false;
  }
  budget -= triangles.size();
  for (const ShadingTriangle& source : triangles) {
    ShadingTriangle t = source;
    for (MeshVertex* v : {&t.a, &t.b, &t.c}) v->point = transform_point(transform, v->point);
    const double x0 = std::max(std::min({t.a.point.x, t.b.point.x, t.c.point.x}), map.min.x);
    const double y0 = std::max(std::min({t.a.point.y, t.b.point.y, t.c.point.y}), map.min.y);
    const double x1 = std::min(std::max({t.a.point.x, t.b.point.x, t.c.point.x}), map.max.x);
    const double y1 = std::min(std::max({t.a.point.y, t.b.point.y, t.c.point.y}), map.max.y);
    if (!(x1 - x0 > 0) || !(y1 - y0 > 0)) continue;
    map.visits_left = saturating_add(map.visits_left, 4);
    const std::uint32_t row_end = key_coordinate(std::ceil(y1));
    const std::uint32_t column_end = key_coordinate(std::ceil(x1));
    for (std::uint32_t y = key_coordinate(std::floor(y0)); y < row_end; ++y) {
      for (std::uint32_t x = key_coordinate(std::floor(x0)); x < column_end; ++x) {
        if (map.visits_left == 0) return false;
        --map.visits_left;
        if (!inside(t, x, y)) continue;
        map.pixels.insert_or_assign(ShadingPixelMap::key(x, y),
                                    interpolate_triangle_color(t, Point{double(x), double(y)}));
      }
    }
  }
  return true;
}

}  // namespace quirelet::pdf_interpret
