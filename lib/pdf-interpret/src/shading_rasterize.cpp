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

bool inside(Point a, Point b, Point c, double x, double y) noexcept {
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

struct Weights {
  float a, b, c;
};

Weights barycentric(Point a, Point b, Point c, Point p) noexcept {
  const Point v0 = minus(b, a), v1 = minus(c, a), v2 = minus(p, a);
  const double d00 = dot(v0, v0), d01 = dot(v0, v1), d11 = dot(v1, v1), d20 = dot(v2, v0), d21 = dot(v2, v1);
  const double den = d00 * d11 - d01 * d01;
  const auto wb = static_cast<float>((d11 * d20 - d01 * d21) / den);
  const auto wc = static_cast<float>((d00 * d21 - d01 * d20) / den);
  return {1.0F - wb - wc, wb, wc};
}

// Component i of the mix; a vertex with fewer components than a lends 0.
float mix(const ShadingTriangle& t, const Weights& w, std::size_t i) noexcept {
  const float cb = i < t.b.color.size() ? t.b.color[i] : 0.0F;
  const float cc = i < t.c.color.size() ? t.c.color[i] : 0.0F;
  return w.a * t.a.color[i] + w.b * cb + w.c * cc;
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
  // Every pixel a triangle can store lies between the floor of the area's near corner and the
  // ceiling of its far one.
  map.x0_ = key_coordinate(std::floor(area.x0));
  map.y0_ = key_coordinate(std::floor(area.y0));
  const std::uint32_t x_end = key_coordinate(std::ceil(area.x1));
  const std::uint32_t y_end = key_coordinate(std::ceil(area.y1));
  map.columns_ = x_end > map.x0_ ? x_end - map.x0_ : 0;
  map.row_start_.assign(y_end > map.y0_ ? y_end - map.y0_ : 0, kNoRow);
  return map;
}

std::optional<std::span<const float>> ShadingPixelMap::find(std::uint32_t x, std::uint32_t y) const noexcept {
  if (x < x0_ || y < y0_ || x - x0_ >= columns_ || y - y0_ >= row_start_.size()) return std::nullopt;
  const std::size_t row = row_start_[y - y0_];
  if (row == kNoRow) return std::nullopt;
  const std::size_t pixel = row + (x - x0_);
  if (counts_[pixel] == 0) return std::nullopt;
  return std::span<const float>(values_).subspan(pixel * stride_, counts_[pixel] - 1U);
}

std::span<float> ShadingPixelMap::store(std::uint32_t x, std::uint32_t y, std::size_t count) {
  if (x < x0_ || y < y0_ || x - x0_ >= columns_ || y - y0_ >= row_start_.size()) return {};
  count = std::min<std::size_t>(count, std::numeric_limits<std::uint16_t>::max() - 1U);
  if (count > stride_) widen(count);
  std::size_t& row = row_start_[y - y0_];
  if (row == kNoRow) {
    row = counts_.size();
    counts_.resize(counts_.size() + columns_, 0);
    values_.resize(counts_.size() * stride_, 0.0F);
  }
  const std::size_t pixel = row + (x - x0_);
  if (counts_[pixel] == 0) ++stored_;
  counts_[pixel] = static_cast<std::uint16_t>(count + 1);
  return std::span<float>(values_).subspan(pixel * stride_, count);
}

// Colours of one mesh normally share their component count, so this runs once, on the first
// store; a later, longer colour spreads the rows already stored to the new stride.
void ShadingPixelMap::widen(std::size_t count) {
  std::vector<float> wider(counts_.size() * count, 0.0F);
  for (std::size_t pixel = 0; pixel < counts_.size(); ++pixel)
    std::copy_n(values_.begin() + static_cast<std::ptrdiff_t>(pixel * stride_), stride_,
                wider.begin() + static_cast<std::ptrdiff_t>(pixel * count));
  values_ = std::move(wider);
  stride_ = count;
}

void interpolate_triangle_color(const ShadingTriangle& t, Point a, Point b, Point c, Point p,
                                std::span<float> out) noexcept {
  const Weights w = barycentric(a, b, c, p);
  const std::size_t n = std::min(out.size(), t.a.color.size());
  for (std::size_t i = 0; i < n; ++i) out[i] = mix(t, w, i);
}

ColorComponents interpolate_triangle_color(const ShadingTriangle& t, Point p) {
  const Weights w = barycentric(t.a.point, t.b.point, t.c.point, p);
  ColorComponents out;
  for (std::size_t i = 0; i < t.a.color.size(); ++i) out.push_back(mix(t, w, i));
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
  for (const ShadingTriangle& t : triangles) {
    const Point a = transform_point(transform, t.a.point);
    const Point b = transform_point(transform, t.b.point);
    const Point c = transform_point(transform, t.c.point);
    const double x0 = std::max(std::min({a.x, b.x, c.x}), map.min.x);
    const double y0 = std::max(std::min({a.y, b.y, c.y}), map.min.y);
    const double x1 = std::min(std::max({a.x, b.x, c.x}), map.max.x);
    const double y1 = std::min(std::max({a.y, b.y, c.y}), map.max.y);
    if (!(x1 - x0 > 0) || !(y1 - y0 > 0)) continue;
    map.visits_left = saturating_add(map.visits_left, 4);
    const std::uint32_t row_end = key_coordinate(std::ceil(y1));
    const std::uint32_t column_end = key_coordinate(std::ceil(x1));
    for (std::uint32_t y = key_coordinate(std::floor(y0)); y < row_end; ++y) {
      for (std::uint32_t x = key_coordinate(std::floor(x0)); x < column_end; ++x) {
        if (map.visits_left == 0) return false;
        --map.visits_left;
        if (!inside(a, b, c, x, y)) continue;
        interpolate_triangle_color(t, a, b, c, Point{double(x), double(y)}, map.store(x, y, t.a.color.size()));
      }
    }
  }
  return true;
}

}  // namespace quirelet::pdf_interpret
