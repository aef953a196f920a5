// Mesh triangles rasterised into the pixel map, charged to the thread's shading budget.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "patch_grid.hpp"
#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-interpret/shading_encode.hpp"
#include "shading_row_spans.hpp"

namespace quirelet::pdf_interpret {

namespace {

constexpr double kMaxKey = 65535.0;
constexpr std::uint32_t kNarrow = 12;  // columns

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint32_t key_coordinate(double v) noexcept {
  // NaN compares false everywhere and ends at 0.
  return static_cast<std::uint32_t>(v >= 0 ? std::min(v, kMaxKey) : 0.0);
}

// key_coordinate(std::floor(v)) and key_coordinate(std::ceil(v)) without the library calls: the
// clamp to 0..65535 already truncates as floor does, and an integer bound stays one.
std::uint32_t floor_key(double v) noexcept {
  return key_coordinate(v);
}
std::uint32_t ceil_key(double v) noexcept {
  const std::uint32_t k = key_coordinate(v);
  return k < 65535U && static_cast<double>(k) < v ? k + 1 : k;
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

// The barycentric weights of points against one triangle; what depends on the triangle alone is
// worked out once, in the same operations and order as for a single point.
class Barycentric {
 public:
  Barycentric(Point a, Point b, Point c) noexcept
      : a_(a),
        v0_(minus(b, a)),
        v1_(minus(c, a)),
        d00_(dot(v0_, v0_)),
        d01_(dot(v0_, v1_)),
        d11_(dot(v1_, v1_)),
        den_(d00_ * d11_ - d01_ * d01_) {}

  [[nodiscard]] Weights at(Point p) const noexcept {
    const Point v2 = minus(p, a_);
    const double d20 = dot(v2, v0_), d21 = dot(v2, v1_);
    const auto wb = static_cast<float>((d11_ * d20 - d01_ * d21) / den_);
    const auto wc = static_cast<float>((d00_ * d21 - d01_ * d20) / den_);
    return {1.0F - wb - wc, wb, wc};
  }

 private:
  Point a_, v0_, v1_;
  double d00_, d01_, d11_, den_;
};

// The colours of a triangle's three vertices.
struct VertexColors {
  std::span<const float> a, b, c;
};

VertexColors colors_of(const ShadingTriangle& t) noexcept {
  return {t.a.color.items(), t.b.color.items(), t.c.color.items()};
}

// Component i of the mix; a vertex with fewer components than a lends 0.
float mix(const VertexColors& t, const Weights& w, std::size_t i) noexcept {
  const float cb = i < t.b.size() ? t.b[i] : 0.0F;
  const float cc = i < t.c.size() ? t.c[i] : 0.0F;
  return w.a * t.a[i] + w.b * cb + w.c * cc;
}

void mix_into(const VertexColors& t, const Weights& w, std::span<float> out) noexcept {
  const std::size_t n = std::min(out.size(), t.a.size());
  for (std::size_t i = 0; i < n; ++i) out[i] = mix(t, w, i);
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

ShadingPixelMap::Row ShadingPixelMap::row(std::uint32_t y) const noexcept {
  Row out;
  if (y < y0_ || y - y0_ >= row_start_.size() || row_start_[y - y0_] == kNoRow) return out;
  const std::size_t first = row_start_[y - y0_];
  out.counts_ = counts_.data() + first;
  out.values_ = values_.data() + first * stride_;
  out.x0_ = x0_;
  out.columns_ = columns_;
  out.stride_ = stride_;
  return out;
}

std::span<float> ShadingPixelMap::store(std::uint32_t x, std::uint32_t y, std::size_t count) {
  if (x < x0_ || y < y0_ || x - x0_ >= columns_ || y - y0_ >= row_start_.size()) return {};
  count = std::min<std::size_t>(count, std::numeric_limits<std::uint16_t>::max() - 1U);
  if (count > stride_) widen(count);
  std::size_t& row = row_start_[y - y0_];
  if (row == kNoRow) {
    if (counts_.empty()) reserve_every_row();
    row = counts_.size();
    counts_.resize(counts_.size() + columns_, 0);
    values_.resize(counts_.size() * stride_, 0.0F);
  }
  const std::size_t pixel = row + (x - x0_);
  if (counts_[pixel] == 0) ++stored_;
  counts_[pixel] = static_cast<std::uint16_t>(count + 1);
  return std::span<float>(values_).subspan(pixel * stride_, count);
}

// Rows are added as triangles reach them: grown by doubling, the store of a page-sized mesh
// was copied a dozen times and held up to twice its size at its peak. Room for every row is
// asked for at once instead (address space only: a row's pages are touched when it is added),
// unless the map is so large that asking could fail.
void ShadingPixelMap::reserve_every_row() {
  constexpr std::uint64_t kMaxReservedPixels = std::uint64_t{1} << 26;
  const std::uint64_t pixels = std::uint64_t{columns_} * row_start_.size();
  if (pixels > kMaxReservedPixels) return;
  counts_.reserve(static_cast<std::size_t>(pixels));
  values_.reserve(static_cast<std::size_t>(pixels) * stride_);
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
  mix_into(colors_of(t), Barycentric(a, b, c).at(p), out);
}

ColorComponents interpolate_triangle_color(const ShadingTriangle& t, Point p) {
  const Weights w = Barycentric(t.a.point, t.b.point, t.c.point).at(p);
  ColorComponents out;
  for (std::size_t i = 0; i < t.a.color.size(); ++i) out.push_back(mix(colors_of(t), w, i));
  return out;
}

namespace {

// The columns and rows of a triangle's bounding box, in pixels.
struct PixelBox {
  std::uint32_t first_column, column_end, first_row, row_end;
};

// The box's rows, each tested over the columns `columns` gives for it; false when the map's
// pixel tests ran out.
template <typename Columns>
bool walk_rows(ShadingPixelMap& map, Point a, Point b, Point c, const VertexColors& colors, const PixelBox& box,
               Columns columns) {
  const std::uint32_t width = box.column_end > box.first_column ? box.column_end - box.first_column : 0;
  // Most triangles of a finely cut patch hold no pixel corner at all: their weights are only
  // worked out once a point is inside.
  std::optional<Barycentric> weights;
  for (std::uint32_t y = box.first_row; y < box.row_end; ++y) {
    // Every column of the box counts as tested, those the row's span skips too; a row that
    // outlasts the tests left stops where the column-by-column walk would have.
    auto [from, to] = columns(y);
    const bool last = map.visits_left < width;
    if (last) {
      to = std::min<std::uint64_t>(to, box.first_column + map.visits_left);
      map.visits_left = 0;
    } else {
      map.visits_left -= width;
    }
    for (std::uint32_t x = from; x < to; ++x) {
      if (!inside(a, b, c, x, y)) continue;
      if (!weights) weights.emplace(a, b, c);
      mix_into(colors, weights->at(Point{double(x), double(y)}), map.store(x, y, colors.a.size()));
    }
    if (last) return false;
  }
  return true;
}

// One triangle, its points already in device space; false when the map's pixel tests ran out.
// Inlined into both loops: passed on, the points went through the stack and every triangle
// stalled reading them back.
[[gnu::always_inline]] inline bool rasterize_triangle(ShadingPixelMap& map, Point a, Point b, Point c,
                                                      const VertexColors& colors) {
  // Pairwise, as the list forms of min and max compare (the first of equals is kept), but in
  // registers rather than through a list on the stack.
  const double x0 = std::max(std::min(std::min(a.x, b.x), c.x), map.min.x);
  const double y0 = std::max(std::min(std::min(a.y, b.y), c.y), map.min.y);
  const double x1 = std::min(std::max(std::max(a.x, b.x), c.x), map.max.x);
  const double y1 = std::min(std::max(std::max(a.y, b.y), c.y), map.max.y);
  if (!(x1 - x0 > 0) || !(y1 - y0 > 0)) return true;
  map.visits_left = saturating_add(map.visits_left, 4);
  const PixelBox box{floor_key(x0), ceil_key(x1), floor_key(y0), ceil_key(y1)};
  // Working out a row's span costs about as much as testing a few columns, so narrow
  // triangles, as finely cut patches make, test every column of their box.
  if (box.column_end > box.first_column + kNarrow) {
    const RowSpans spans(a, b, c, box.first_column, box.column_end, box.first_row, box.row_end);
    return walk_rows(map, a, b, c, colors, box, [&](std::uint32_t y) { return spans.columns(y); });
  }
  return walk_rows(map, a, b, c, colors, box,
                   [&](std::uint32_t) { return std::pair{box.first_column, box.column_end}; });
}

// Takes `count` triangles from the thread's budget; false, leaving it empty, when it holds fewer.
bool charge_budget(std::size_t count) noexcept {
  std::uint64_t& budget = current_limits().shading_budget;
  if (budget < count) {
    budget = 0;
    return false;
  }
  budget -= count;
  return true;
}

}  // namespace

bool rasterize_shading_triangles(ShadingPixelMap& map, std::span<const ShadingTriangle> triangles,
                                 const Matrix& transform) {
  if (!charge_budget(triangles.size())) return false;
  for (const ShadingTriangle& t : triangles) {
    if (!rasterize_triangle(map, transform_point(transform, t.a.point), transform_point(transform, t.b.point),
                            transform_point(transform, t.c.point), colors_of(t)))
      return false;
  }
  return true;
}

bool rasterize_patch_grid(ShadingPixelMap& map, const PatchGrid& grid, const Matrix& transform) {
  if (!charge_budget(kPatchGridTriangles)) return false;
  return for_each_grid_triangle(grid, [&](const GridTriangle& t) {
    return rasterize_triangle(map, transform_point(transform, t.a), transform_point(transform, t.b),
                              transform_point(transform, t.c),
                              {t.color_a->items(), t.color_b->items(), t.color_c->items()});
  });
}

}  // namespace quirelet::pdf_interpret
