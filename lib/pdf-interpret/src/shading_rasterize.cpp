// Mesh triangles rasterised into the pixel map, whole or a band of rows at a time, charged to
// the thread's shading budget.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "patch_grid.hpp"
#include "quirelet/pdf-interpret/colour_conversion.hpp"
#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-interpret/shading_encode.hpp"
#include "shading_row_spans.hpp"

namespace quirelet::pdf_interpret {

namespace {

constexpr double kMaxKey = 65535.0;
constexpr std::uint32_t kNarrow = 12;  // columns
// Wider triangles also skip the pixel tests deep inside each row; in narrower ones that span is
// short and working it out costs more than the tests it saves.
constexpr std::uint32_t kWide = 32;  // columns

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint32_t key_coordinate(double v) noexcept {
  // NaN compares false everywhere and ends at 0.
  return static_cast<std::uint32_t>(v >= 0 ? std::min(v, kMaxKey) : 0.0);
}

// key_coordinate(std::floor(v)) and key_coordinate(std::ceil(v)) without the library calls: the
// clamp to 0..65535 already truncates as floor does, and an integer bound stays one.
[[gnu::always_inline]] inline std::uint32_t floor_key(double v) noexcept {
  return key_coordinate(v);
}
[[gnu::always_inline]] inline std::uint32_t ceil_key(double v) noexcept {
  const std::uint32_t k = key_coordinate(v);
  return k < 65535U && static_cast<double>(k) < v ? k + 1 : k;
}

// Inside when the three edge functions share a sign, the sign of a zero being that of the zero,
// and none is NaN; worked out without a branch per edge.
[[gnu::always_inline]] inline bool inside(Point a, Point b, Point c, double x, double y) noexcept {
  const double e1 = (y - a.y) * (b.x - a.x) - (x - a.x) * (b.y - a.y);
  const double e2 = (y - b.y) * (c.x - b.x) - (x - b.x) * (c.y - b.y);
  const double e3 = (y - c.y) * (a.x - c.x) - (x - c.x) * (a.y - c.y);
  const bool nan = (int{std::isnan(e1)} | int{std::isnan(e2)} | int{std::isnan(e3)}) != 0;
  const bool s1 = std::signbit(e1), s2 = std::signbit(e2), s3 = std::signbit(e3);
  return !nan & (s1 == s2) & (s2 == s3);
}

#if defined(__SSE2__)
// inside() for the columns x and x + 1 of row y at once, in the same operations per column:
// bit 0 set when x is inside, bit 1 when x + 1 is.
[[gnu::always_inline]] inline int inside_pair(Point a, Point b, Point c, double x, double y) noexcept {
  const __m128d columns = _mm_set_pd(x + 1.0, x);
  const auto edge = [&](Point p, Point q) {
    const __m128d across = _mm_set1_pd((y - p.y) * (q.x - p.x));
    return _mm_sub_pd(across, _mm_mul_pd(_mm_sub_pd(columns, _mm_set1_pd(p.x)), _mm_set1_pd(q.y - p.y)));
  };
  const __m128d e1 = edge(a, b), e2 = edge(b, c), e3 = edge(c, a);
  const int nan = _mm_movemask_pd(_mm_or_pd(_mm_cmpunord_pd(e1, e2), _mm_cmpunord_pd(e3, e3)));
  const int s1 = _mm_movemask_pd(e1), s2 = _mm_movemask_pd(e2), s3 = _mm_movemask_pd(e3);
  return ~(nan | (s1 ^ s2) | (s2 ^ s3)) & 3;
}
#endif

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

#if defined(__SSE2__)
  // The weights of the columns x and x + 1 of row y in lanes 0 and 1.
  struct Pair {
    __m128 a, b, c;
  };
  // at() for the columns x and x + 1 of row y at once, in the same operations per column.
  [[nodiscard]] Pair at_pair(double x, double y) const noexcept {
    const __m128d v2x = _mm_sub_pd(_mm_set_pd(x + 1.0, x), _mm_set1_pd(a_.x));
    const double v2y = y - a_.y;
    const __m128d d20 = _mm_add_pd(_mm_mul_pd(v2x, _mm_set1_pd(v0_.x)), _mm_set1_pd(v2y * v0_.y));
    const __m128d d21 = _mm_add_pd(_mm_mul_pd(v2x, _mm_set1_pd(v1_.x)), _mm_set1_pd(v2y * v1_.y));
    const __m128d d00 = _mm_set1_pd(d00_), d01 = _mm_set1_pd(d01_), d11 = _mm_set1_pd(d11_), den = _mm_set1_pd(den_);
    const __m128 wb = _mm_cvtpd_ps(_mm_div_pd(_mm_sub_pd(_mm_mul_pd(d11, d20), _mm_mul_pd(d01, d21)), den));
    const __m128 wc = _mm_cvtpd_ps(_mm_div_pd(_mm_sub_pd(_mm_mul_pd(d00, d21), _mm_mul_pd(d01, d20)), den));
    const __m128 wa = _mm_sub_ps(_mm_sub_ps(_mm_set1_ps(1.0F), wb), wc);
    return {wa, wb, wc};
  }
#endif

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

// The vertex colours of a listed triangle, there from the start.
class ListedColors {
 public:
  explicit ListedColors(const ShadingTriangle& t) noexcept : colors_(colors_of(t)) {}
  [[nodiscard]] std::size_t count() const noexcept { return colors_.a.size(); }
  [[nodiscard]] bool even() const noexcept { return colors_.b.size() >= count() && colors_.c.size() >= count(); }
  const VertexColors& get() noexcept { return colors_; }

 private:
  VertexColors colors_;
};

// Those of a grid triangle, mixed by the grid when the first pixel inside asks for them; every
// colour of a grid holds the same number of components.
class GridColors {
 public:
  using Index = std::array<std::uint8_t, 2>;
  GridColors(PatchGrid& grid, Index a, Index b, Index c) noexcept : grid_(grid), a_(a), b_(b), c_(c) {}
  [[nodiscard]] std::size_t count() const noexcept { return grid_.components(); }
  [[nodiscard]] static bool even() noexcept { return true; }
  const VertexColors& get() {
    if (!colors_)
      colors_ = VertexColors{grid_.color(a_[0], a_[1]).items(), grid_.color(b_[0], b_[1]).items(),
                             grid_.color(c_[0], c_[1]).items()};
    return *colors_;
  }

 private:
  PatchGrid& grid_;
  Index a_, b_, c_;
  std::optional<VertexColors> colors_;
};

// The grid's triangles in the order for_each_grid_triangle gives them, their points pushed from
// the centroid and mapped to device space exactly as grid_triangle and transform_point do it,
// each point's x and y side by side; `f` gets the three device points and the colours.
// Cells (i, j) for which `wanted` answers false are passed over, their triangles neither mapped
// nor given to `f`.
struct EveryCell {
  bool operator()(std::size_t, std::size_t) const noexcept { return true; }
};

template <typename F, typename Wanted = EveryCell>
[[gnu::always_inline]] inline bool for_each_device_triangle(PatchGrid& grid, const Matrix& m, F&& f,
                                                            Wanted wanted = {}) {
#if defined(__SSE2__)
  const __m128d third = _mm_set1_pd(kGridThird), spread = _mm_set1_pd(kGridSpread), minus_one = _mm_set1_pd(-1.0);
  const __m128d m01 = _mm_set_pd(m[1], m[0]), m23 = _mm_set_pd(m[3], m[2]), m45 = _mm_set_pd(m[5], m[4]);
  const auto load = [&](std::size_t i, std::size_t j) { return _mm_loadu_pd(&grid.points[i][j].x); };
  const auto to_device = [&](__m128d v, __m128d o) {
    const __m128d q = _mm_add_pd(_mm_mul_pd(_mm_add_pd(v, _mm_mul_pd(o, minus_one)), spread), o);
    const __m128d d =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(m01, _mm_unpacklo_pd(q, q)), _mm_mul_pd(m23, _mm_unpackhi_pd(q, q))), m45);
    alignas(16) std::array<double, 2> out{};
    _mm_store_pd(out.data(), d);
    return Point{out[0], out[1]};
  };
  const auto triangle = [&](__m128d a, __m128d b, __m128d c, GridColors colors) {
    const __m128d o = _mm_mul_pd(_mm_add_pd(_mm_add_pd(a, b), c), third);
    return f(to_device(a, o), to_device(b, o), to_device(c, o), colors);
  };
  for (std::size_t i = 0; i + 1 < kPatchGrid; ++i) {
    for (std::size_t j = 0; j + 1 < kPatchGrid; ++j) {
      if (!wanted(i, j)) continue;
      const auto u = static_cast<std::uint8_t>(i), v = static_cast<std::uint8_t>(j);
      const __m128d p_f = load(i, j), p_g = load(i + 1, j), p_h = load(i, j + 1), p_l = load(i + 1, j + 1);
      const GridColors::Index f_at{u, v}, g_at{static_cast<std::uint8_t>(u + 1), v},
          h_at{u, static_cast<std::uint8_t>(v + 1)},
          l_at{static_cast<std::uint8_t>(u + 1), static_cast<std::uint8_t>(v + 1)};
      if (!triangle(p_f, p_g, p_h, GridColors(grid, f_at, g_at, h_at))) return false;
      if (!triangle(p_g, p_l, p_h, GridColors(grid, g_at, l_at, h_at))) return false;
    }
  }
  return true;
#else
  return for_each_grid_triangle(grid, [&](const GridTriangle& t) {
    // A cell's first corner is its (i, j).
    if (!wanted(std::min(t.ia[0], t.ic[0]), std::min(t.ia[1], t.ib[1]))) return true;
    return f(transform_point(m, t.a), transform_point(m, t.b), transform_point(m, t.c),
             GridColors(grid, t.ia, t.ib, t.ic));
  });
#endif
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

// The same mix for vertices that all hold N components or more, the count known to the
// compiler: the same operations in the same order, without a test per component.
template <std::size_t N>
[[gnu::always_inline]] inline void mix_fixed(const float* a, const float* b, const float* c, const Weights& w,
                                             float* out) noexcept {
  for (std::size_t i = 0; i < N; ++i) out[i] = w.a * a[i] + w.b * b[i] + w.c * c[i];
}

// The mix of N components stored as floats or as the bytes unit_to_byte makes of them.
template <std::size_t N>
[[gnu::always_inline]] inline void put_fixed(const VertexColors& colors, const Weights& w, float* floats,
                                             std::uint8_t* bytes) noexcept {
  std::array<float, N> mixed;
  mix_fixed<N>(colors.a.data(), colors.b.data(), colors.c.data(), w, floats != nullptr ? floats : mixed.data());
  if (bytes != nullptr)
    for (std::size_t i = 0; i < N; ++i) bytes[i] = unit_to_byte(mixed[i]);
}

#if defined(__SSE2__)
// The vertex colours' first N components (N of 1, 3 or 4) in the low lanes, the others 0, so
// that one register mixes a pixel's components: each lane takes the operations mix_fixed
// takes for its component.
struct ColorLanes {
  __m128 a, b, c;
};

template <std::size_t N>
[[gnu::always_inline]] inline __m128 load_lanes(const float* p) noexcept {
  if constexpr (N == 4) {
    return _mm_loadu_ps(p);
  } else if constexpr (N == 3) {
    return _mm_setr_ps(p[0], p[1], p[2], 0.0F);
  } else {
    static_assert(N == 1);
    return _mm_load_ss(p);
  }
}

template <std::size_t N>
[[gnu::always_inline]] inline ColorLanes lanes_of(const VertexColors& colors) noexcept {
  return {load_lanes<N>(colors.a.data()), load_lanes<N>(colors.b.data()), load_lanes<N>(colors.c.data())};
}

// The mix with every lane weighed alike; the weights in all four lanes.
[[gnu::always_inline]] inline __m128 mix_lanes(const ColorLanes& t, __m128 wa, __m128 wb, __m128 wc) noexcept {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(wa, t.a), _mm_mul_ps(wb, t.b)), _mm_mul_ps(wc, t.c));
}

// A pixel's N mixed components stored as floats or, through unit_to_byte's steps (max sends NaN
// to 0 as its select does, min keeps 255), as bytes.
template <std::size_t N>
[[gnu::always_inline]] inline void store_lanes(__m128 v, float* floats, std::uint8_t* bytes) noexcept {
  if (floats != nullptr) {
    if constexpr (N == 4) {
      _mm_storeu_ps(floats, v);
    } else if constexpr (N == 3) {
      _mm_storel_pi(reinterpret_cast<__m64*>(floats), v);
      _mm_store_ss(floats + 2, _mm_movehl_ps(v, v));
    } else {
      _mm_store_ss(floats, v);
    }
  }
  if (bytes != nullptr) {
    const __m128 top = _mm_set1_ps(255.0F);
    const __m128 scaled = _mm_add_ps(_mm_mul_ps(v, top), _mm_set1_ps(0.5F));
    const __m128i whole = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(scaled, _mm_setzero_ps()), top));
    const __m128i words = _mm_packs_epi32(whole, whole);
    const auto four = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    std::memcpy(bytes, &four, N);
  }
}
#endif

}  // namespace

ShadingPixelMap ShadingPixelMap::over(const Rect& area, Keep keep) {
  ShadingPixelMap map;
  map.keep_ = keep;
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
  map.kept_end_ = map.row_start_.size();
  return map;
}

void ShadingPixelMap::keep_rows(std::uint32_t first_row, std::uint32_t row_end) {
  std::fill(row_start_.begin() + static_cast<std::ptrdiff_t>(kept_first_),
            row_start_.begin() + static_cast<std::ptrdiff_t>(kept_end_), kNoRow);
  const auto relative = [&](std::uint32_t row) {
    return std::min<std::size_t>(row > y0_ ? row - y0_ : 0, row_start_.size());
  };
  kept_first_ = relative(first_row);
  kept_end_ = std::max(kept_first_, relative(row_end));
  // The storage stays as it is: the next band's rows take the same room, and only their counts
  // need clearing.
  used_ = 0;
  stored_ = 0;
}

ShadingPixelMap::Row ShadingPixelMap::row(std::uint32_t y) const noexcept {
  Row out;
  if (y < y0_ || y - y0_ >= row_start_.size() || row_start_[y - y0_] == kNoRow) return out;
  const std::size_t first = row_start_[y - y0_];
  out.counts_ = counts_.data() + first;
  if (keeps_bytes())
    out.bytes_ = bytes_.data() + first * stride_;
  else
    out.values_ = values_.data() + first * stride_;
  out.x0_ = x0_;
  out.columns_ = columns_;
  out.stride_ = stride_;
  return out;
}

std::span<float> ShadingPixelMap::store(std::uint32_t x, std::uint32_t y, std::size_t count) {
  if (keeps_bytes() || x < x0_ || y < y0_ || x - x0_ >= columns_ || y - y0_ < kept_first_ || y - y0_ >= kept_end_)
    return {};
  count = std::min<std::size_t>(count, std::numeric_limits<std::uint16_t>::max() - 1U);
  const std::size_t pixel = make_row(y, count) + (x - x0_);
  if (counts_[pixel] == 0) ++stored_;
  counts_[pixel] = static_cast<std::uint16_t>(count + 1);
  return std::span<float>(values_).subspan(pixel * stride_, count);
}

// The first pixel of row y (kept, inside the map), the row made and the map widened to `count`
// components first when they are not yet.
std::size_t ShadingPixelMap::make_row(std::uint32_t y, std::size_t count) {
  if (count > stride_) widen(count);
  std::size_t& row = row_start_[y - y0_];
  if (row == kNoRow) {
    if (counts_.empty()) reserve_every_row();
    row = used_;
    used_ += columns_;
    if (counts_.size() < used_) {
      counts_.resize(used_);
      if (keeps_bytes())
        bytes_.resize(used_ * stride_);
      else
        values_.resize(used_ * stride_);
    }
    std::fill_n(counts_.begin() + static_cast<std::ptrdiff_t>(row), columns_, std::uint16_t{0});
  }
  return row;
}

ShadingPixelMap::RowStore ShadingPixelMap::store_row(std::uint32_t y, std::size_t count) {
  RowStore out;
  if (columns_ == 0 || y < y0_ || y - y0_ < kept_first_ || y - y0_ >= kept_end_) return out;
  count = std::min<std::size_t>(count, std::numeric_limits<std::uint16_t>::max() - 1U);
  const std::size_t row = make_row(y, count);
  out.counts_ = counts_.data() + row;
  if (keeps_bytes())
    out.bytes_ = bytes_.data() + row * stride_;
  else
    out.values_ = values_.data() + row * stride_;
  out.stored_pixels_ = &stored_;
  out.x0_ = x0_;
  out.columns_ = columns_;
  out.stride_ = stride_;
  out.count_ = count;
  out.mark_ = static_cast<std::uint16_t>(out.count_ + 1);
  return out;
}

void ShadingPixelMap::RowStore::put(std::uint32_t x, std::span<const float> values) noexcept {
  if (float* out = floats_at(x)) std::copy_n(values.begin(), count_, out);
  if (std::uint8_t* out = bytes_at(x))
    for (std::size_t i = 0; i < count_; ++i) out[i] = unit_to_byte(values[i]);
}

// Rows are added as triangles reach them: grown by doubling, the store of a page-sized mesh
// was copied a dozen times and held up to twice its size at its peak. Room for every row is
// asked for at once instead (address space only: a row's pages are touched when it is added),
// unless the map is so large that asking could fail.
void ShadingPixelMap::reserve_every_row() {
  constexpr std::uint64_t kMaxReservedPixels = std::uint64_t{1} << 26;
  const std::uint64_t pixels = std::uint64_t{columns_} * (kept_end_ - kept_first_);
  if (pixels > kMaxReservedPixels) return;
  counts_.reserve(static_cast<std::size_t>(pixels));
  if (keeps_bytes())
    bytes_.reserve(static_cast<std::size_t>(pixels) * stride_);
  else
    values_.reserve(static_cast<std::size_t>(pixels) * stride_);
}

namespace {

template <typename T>
void spread(std::vector<T>& values, std::size_t pixels, std::size_t from, std::size_t to) {
  std::vector<T> wider(pixels * to, T{0});
  for (std::size_t pixel = 0; pixel < pixels; ++pixel)
    std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(pixel * from), from,
                wider.begin() + static_cast<std::ptrdiff_t>(pixel * to));
  values = std::move(wider);
}

}  // namespace

// Colours of one mesh normally share their component count, so this runs once, on the first
// store; a later, longer colour spreads the rows already stored to the new stride.
void ShadingPixelMap::widen(std::size_t count) {
  if (keeps_bytes())
    spread(bytes_, counts_.size(), stride_, count);
  else
    spread(values_, counts_.size(), stride_, count);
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

// The pixels of a triangle's bounding box cut to the map's area; none when that has no area.
// Pairwise, as the list forms of min and max compare (the first of equals is kept), but in
// registers rather than through a list on the stack.
[[gnu::always_inline]] inline std::optional<PixelBox> pixel_box(const ShadingPixelMap& map, Point a, Point b,
                                                                Point c) noexcept {
  const double x0 = std::max(std::min(std::min(a.x, b.x), c.x), map.min.x);
  const double y0 = std::max(std::min(std::min(a.y, b.y), c.y), map.min.y);
  const double x1 = std::min(std::max(std::max(a.x, b.x), c.x), map.max.x);
  const double y1 = std::min(std::max(std::max(a.y, b.y), c.y), map.max.y);
  if (!(x1 - x0 > 0) || !(y1 - y0 > 0)) return std::nullopt;
  return PixelBox{floor_key(x0), ceil_key(x1), floor_key(y0), ceil_key(y1)};
}

std::uint32_t box_width(const PixelBox& box) noexcept {
  return box.column_end > box.first_column ? box.column_end - box.first_column : 0;
}

// Columns [from, to) of row y tested, the mix stored at every pixel inside, those of
// [sure_from, sure_to) (within them) without their test, which cannot fail. Most triangles of a
// finely cut patch hold no pixel corner at all: their weights are only worked out once a point
// is inside.
// The row is looked up at its first pixel inside, and the mix of the usual component counts
// runs without a test per component.
template <std::size_t N, bool kSure, typename Colors>
[[gnu::always_inline]] inline void fill_row_of(ShadingPixelMap& map, Point a, Point b, Point c, Colors& source,
                                               std::optional<Barycentric>& weights, std::uint32_t y, std::uint32_t from,
                                               std::uint64_t to, std::uint32_t sure_from, std::uint32_t sure_to) {
  std::optional<ShadingPixelMap::RowStore> row;
  // The colours are asked for with the row, at its first pixel inside.
  const VertexColors* colors_at = nullptr;
#if defined(__SSE2__)
  constexpr bool kLanes = N != 0;
  ColorLanes lanes{};
#endif
  const auto start_row = [&] {
    if (!weights) weights.emplace(a, b, c);
    if (!row) {
      row = map.store_row(y, source.count());
      colors_at = &source.get();
#if defined(__SSE2__)
      if constexpr (kLanes) lanes = lanes_of<N>(*colors_at);
#endif
    }
  };
  // Room for pixel x's components, null (for both) where the row stores nothing.
  const auto room = [&](std::uint32_t x) __attribute__((always_inline)) {
    return row->keeps_bytes() ? std::pair<float*, std::uint8_t*>{nullptr, row->bytes_at(x)}
                              : std::pair<float*, std::uint8_t*>{row->floats_at(x), nullptr};
  };
  const auto put = [&](std::uint32_t x, const Weights& w) __attribute__((always_inline)) {
    const auto [floats, bytes] = room(x);
    if (floats == nullptr && bytes == nullptr) return;
    const VertexColors& colors = *colors_at;
    if constexpr (N == 0) {
      if (floats != nullptr) mix_into(colors, w, std::span<float>(floats, row->count()));
      const std::size_t n = std::min(row->count(), colors.a.size());
      if (bytes != nullptr)
        for (std::size_t i = 0; i < n; ++i) bytes[i] = unit_to_byte(mix(colors, w, i));
    } else {
#if defined(__SSE2__)
      store_lanes<N>(mix_lanes(lanes, _mm_set1_ps(w.a), _mm_set1_ps(w.b), _mm_set1_ps(w.c)), floats, bytes);
#else
      put_fixed<N>(colors, w, floats, bytes);
#endif
    }
  };
#if defined(__SSE2__)
  // Columns x and x + 1, both inside.
  const auto put_pair = [&](std::uint32_t x) __attribute__((always_inline)) {
    const Barycentric::Pair w = weights->at_pair(x, y);
    if constexpr (kLanes) {
      const auto lane = [&](std::uint32_t at, auto k) __attribute__((always_inline)) {
        const auto [floats, bytes] = room(at);
        if (floats == nullptr && bytes == nullptr) return;
        constexpr int kShuffle = decltype(k)::value * 0x55;
        store_lanes<N>(mix_lanes(lanes, _mm_shuffle_ps(w.a, w.a, kShuffle), _mm_shuffle_ps(w.b, w.b, kShuffle),
                                 _mm_shuffle_ps(w.c, w.c, kShuffle)),
                       floats, bytes);
      };
      lane(x, std::integral_constant<int, 0>{});
      lane(x + 1, std::integral_constant<int, 1>{});
    } else {
      alignas(16) std::array<float, 4> wa{}, wb{}, wc{};
      _mm_store_ps(wa.data(), w.a);
      _mm_store_ps(wb.data(), w.b);
      _mm_store_ps(wc.data(), w.c);
      put(x, Weights{wa[0], wb[0], wc[0]});
      put(x + 1, Weights{wa[1], wb[1], wc[1]});
    }
  };
#endif
  // Columns [x, end) tested one by one.
  const auto tested = [&](std::uint32_t x, std::uint64_t end) __attribute__((always_inline)) {
#if defined(__SSE2__)
    // Two columns at a time: each is tested and weighed exactly as on its own.
    for (; x + 1 < end; x += 2) {
      const int in = inside_pair(a, b, c, x, y);
      if (in == 0) continue;
      start_row();
      if (in == 3) {
        put_pair(x);
      } else {
        const std::uint32_t at = in == 1 ? x : x + 1;
        put(at, weights->at(Point{double(at), double(y)}));
      }
    }
#endif
    for (; x < end; ++x) {
      if (!inside(a, b, c, x, y)) continue;
      start_row();
      put(x, weights->at(Point{double(x), double(y)}));
    }
  };
  if constexpr (!kSure) {
    tested(from, to);
    return;
  }
  tested(from, sure_from);
  // Columns whose test cannot fail, weighed as those that pass it.
  if (sure_from < sure_to) {
    start_row();
    std::uint32_t x = sure_from;
#if defined(__SSE2__)
    for (; x + 1 < sure_to; x += 2) put_pair(x);
#endif
    for (; x < sure_to; ++x) put(x, weights->at(Point{double(x), double(y)}));
  }
  tested(std::max<std::uint64_t>(from, sure_to), to);
}

// Columns [from, to) of row y, those of [sure_from, sure_to) surely inside when kSure; an
// empty or cut sure span is narrowed to lie within [from, to).
template <bool kSure = false, typename Colors>
[[gnu::always_inline]] inline void fill_row(ShadingPixelMap& map, Point a, Point b, Point c, Colors& colors,
                                            std::optional<Barycentric>& weights, std::uint32_t y, std::uint32_t from,
                                            std::uint64_t to, std::uint32_t sure_from = 0, std::uint32_t sure_to = 0) {
  if constexpr (kSure) {
    sure_to = static_cast<std::uint32_t>(std::min<std::uint64_t>(sure_to, to));
    sure_from = std::max(sure_from, from);
    if (sure_from >= sure_to) sure_from = sure_to = from;
  }
  const std::size_t n = colors.count();
  const bool even = colors.even();
  if (even && n == 4) return fill_row_of<4, kSure>(map, a, b, c, colors, weights, y, from, to, sure_from, sure_to);
  if (even && n == 3) return fill_row_of<3, kSure>(map, a, b, c, colors, weights, y, from, to, sure_from, sure_to);
  if (even && n == 1) return fill_row_of<1, kSure>(map, a, b, c, colors, weights, y, from, to, sure_from, sure_to);
  fill_row_of<0, kSure>(map, a, b, c, colors, weights, y, from, to, sure_from, sure_to);
}

// Whether triangles with these colours look for their rows' columns surely inside. A patch's
// grid triangles do not: few are wide enough to gain, and the code for them made the loop over
// the many narrow ones slower.
template <typename Colors>
inline constexpr bool kSureSpans = !std::is_same_v<std::remove_cvref_t<Colors>, GridColors>;

// Calls `walk` with what gives the columns to test in a row of the box. Working out a row's
// span costs about as much as testing a few columns, so narrow triangles, as finely cut patches
// make, test every column of their box, and only wide ones look for the columns surely inside.
template <bool kSureSpans, typename Walk>
[[gnu::always_inline]] inline auto with_row_columns(Point a, Point b, Point c, const PixelBox& box, Walk walk) {
  if (kSureSpans && box.column_end > box.first_column + kWide) {
    const RowSpans spans(a, b, c, box.first_column, box.column_end, box.first_row, box.row_end);
    return walk([&](std::uint32_t y) { return spans.span(y); });
  }
  if (box.column_end > box.first_column + kNarrow) {
    const RowSpans spans(a, b, c, box.first_column, box.column_end, box.first_row, box.row_end);
    return walk([&](std::uint32_t y) { return spans.columns(y); });
  }
  return walk([&](std::uint32_t) { return std::pair{box.first_column, box.column_end}; });
}

// The end of a row's columns, given as a pair or as a span.
std::uint32_t end_of(const std::pair<std::uint32_t, std::uint32_t>& columns) noexcept {
  return columns.second;
}
std::uint32_t end_of(const RowSpans::Span& span) noexcept {
  return span.end;
}

// A row's columns up to `to`, with the sure span when the row's columns give one.
template <typename Colors>
[[gnu::always_inline]] inline void fill_columns(ShadingPixelMap& map, Point a, Point b, Point c, Colors& colors,
                                                std::optional<Barycentric>& weights, std::uint32_t y,
                                                const std::pair<std::uint32_t, std::uint32_t>& columns,
                                                std::uint64_t to) {
  fill_row(map, a, b, c, colors, weights, y, columns.first, to);
}
// Out of line: a wide triangle's row is long enough to pay for the call, and inlined, its loops
// crowded out of registers those of the narrow triangles around it.
template <typename Colors>
[[gnu::noinline]] void fill_columns(ShadingPixelMap& map, Point a, Point b, Point c, Colors& colors,
                                    std::optional<Barycentric>& weights, std::uint32_t y, const RowSpans::Span& span,
                                    std::uint64_t to) {
  fill_row<true>(map, a, b, c, colors, weights, y, span.first, to, span.sure_first, span.sure_end);
}

// The box's rows, each tested over the columns `columns` gives for it; false when the map's
// pixel tests ran out.
template <typename Colors, typename Columns>
bool walk_rows(ShadingPixelMap& map, Point a, Point b, Point c, Colors& colors, const PixelBox& box, Columns columns) {
  const std::uint32_t width = box_width(box);
  std::optional<Barycentric> weights;
  for (std::uint32_t y = box.first_row; y < box.row_end; ++y) {
    // Every column of the box counts as tested, those the row's span skips too; a row that
    // outlasts the tests left stops where the column-by-column walk would have.
    const auto span = columns(y);
    std::uint64_t to = end_of(span);
    const bool last = map.visits_left < width;
    if (last) {
      to = std::min<std::uint64_t>(to, box.first_column + map.visits_left);
      map.visits_left = 0;
    } else {
      map.visits_left -= width;
    }
    fill_columns(map, a, b, c, colors, weights, y, span, to);
    if (last) return false;
  }
  return true;
}

// The one pixel (x, y) of a triangle, known to be inside. Out of line: the triangle's loop stays
// small enough to keep its points in registers, and most such triangles hold no pixel at all.
template <typename Colors>
[[gnu::noinline]] void fill_one_pixel(ShadingPixelMap& map, Point a, Point b, Point c, Colors& colors, std::uint32_t x,
                                      std::uint32_t y) {
  std::optional<Barycentric> weights;
  fill_row(map, a, b, c, colors, weights, y, x, std::uint64_t{x} + 1);
}

// One triangle, its points already in device space; false when the map's pixel tests ran out.
// Inlined into both loops: passed on, the points went through the stack and every triangle
// stalled reading them back.
template <typename Colors>
[[gnu::always_inline]] inline bool rasterize_triangle(ShadingPixelMap& map, Point a, Point b, Point c,
                                                      Colors&& colors) {
  const std::optional<PixelBox> box = pixel_box(map, a, b, c);
  if (!box) return true;
  map.visits_left = saturating_add(map.visits_left, 4);
  // A triangle inside one pixel's square, as a finely cut small patch makes most of them, tests
  // one pixel: that pixel's test without the walk around it.
  if (box->column_end == box->first_column + 1 && box->row_end == box->first_row + 1) {
    if (map.visits_left == 0) return false;
    --map.visits_left;
    // Most such pixels lie outside: the row's setup is only made for one inside, which fill_row
    // then tests again.
    if (!inside(a, b, c, box->first_column, box->first_row)) return true;
    fill_one_pixel(map, a, b, c, colors, box->first_column, box->first_row);
    return true;
  }
  return with_row_columns<kSureSpans<Colors>>(
      a, b, c, *box, [&](auto columns) { return walk_rows(map, a, b, c, colors, *box, columns); });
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

// The pixel tests of one triangle charged to `visits` as walk_rows charges them; where they ran
// out, if they did.
std::optional<encoded::MeshStop> charge_visits(std::uint64_t& visits, const PixelBox& box,
                                               std::uint64_t triangle) noexcept {
  visits = saturating_add(visits, 4);
  const std::uint32_t width = box_width(box);
  if (width == 0 || box.row_end <= box.first_row) return std::nullopt;
  const std::uint64_t rows = box.row_end - box.first_row;
  const std::uint64_t whole = visits / width;
  if (whole >= rows) {
    visits -= rows * width;
    return std::nullopt;
  }
  const encoded::MeshStop stop{triangle, box.first_row + static_cast<std::uint32_t>(whole),
                               box.first_column + (visits - whole * width)};
  visits = 0;
  return stop;
}

// The rows [first, end) of one band of a mesh's drawing, and where the drawing stops.
struct Band {
  std::uint32_t first, end;
  const std::optional<encoded::MeshStop>& stop;
};

bool reaches(const encoded::MeshRows& rows, const Band& band) noexcept {
  return rows.first < band.end && rows.end > band.first;
}

// The rows of one triangle (number `triangle` in drawing order) that lie in the band, stored as
// drawing the whole mesh stores them; false once past where the drawing stops.
template <typename Colors>
[[gnu::always_inline]] inline bool rasterize_band_triangle(ShadingPixelMap& map, const Band& band,
                                                           std::uint64_t triangle, Point a, Point b, Point c,
                                                           Colors&& colors) {
  const bool stops = band.stop && band.stop->triangle == triangle;
  if (band.stop && triangle > band.stop->triangle) return false;
  const std::optional<PixelBox> box = pixel_box(map, a, b, c);
  if (!box) return true;
  std::uint32_t first = std::max(box->first_row, band.first);
  std::uint32_t end = std::min(box->row_end, band.end);
  if (stops) end = std::min(end, band.stop->row + 1);
  if (first >= end) return true;
  with_row_columns<kSureSpans<Colors>>(a, b, c, *box, [&](auto columns) {
    std::optional<Barycentric> weights;
    for (std::uint32_t y = first; y < end; ++y) {
      const auto span = columns(y);
      const std::uint64_t cut =
          stops && y == band.stop->row ? std::min<std::uint64_t>(end_of(span), band.stop->column_end) : end_of(span);
      fill_columns(map, a, b, c, colors, weights, y, span, cut);
    }
    return true;
  });
  return true;
}

// The reach of each of the mesh's triangles, charged to the budget and the area's pixel tests.
void plan_triangles(encoded::Mesh& mesh, std::span<const ShadingTriangle> triangles, const ShadingPixelMap& bounds,
                    std::uint64_t& visits) {
  if (!charge_budget(triangles.size())) return;
  mesh.reach.reserve(triangles.size());
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    const ShadingTriangle& t = triangles[i];
    const std::optional<PixelBox> box =
        pixel_box(bounds, transform_point(mesh.transform, t.a.point), transform_point(mesh.transform, t.b.point),
                  transform_point(mesh.transform, t.c.point));
    if (!box) {
      mesh.reach.push_back({});
      continue;
    }
    mesh.reach.push_back({box->first_row, box->row_end});
    if (const auto stop = charge_visits(visits, *box, i)) {
      mesh.stop = stop;
      mesh.reach.back().end = stop->row + 1;
      return;
    }
  }
}

// A grid's columns of cells (i) and rows of cells (j), and the reach of each kept per patch.
constexpr std::size_t kCells = kPatchGrid - 1;
constexpr std::size_t kCellLines = 2 * kCells;

// The same per patch, the reach of a patch being that of its grid's triangles together; and
// the reach of each column and each row of the grid's cells, so that a band passes over the
// cells it cannot hold.
template <typename Patch>
void plan_patches(encoded::Mesh& mesh, std::span<const Patch> patches, const ShadingPixelMap& bounds,
                  std::uint64_t& visits) {
  const auto grid = std::make_unique<PatchGrid>();
  for (std::size_t p = 0; p < patches.size(); ++p) {
    if (current_limits().shading_budget == 0) return;
    if (!charge_budget(kPatchGridTriangles)) return;
    fill_patch_grid(patches[p], *grid);
    constexpr encoded::MeshRows kNone{std::numeric_limits<std::uint32_t>::max(), 0};
    encoded::MeshRows rows = kNone;
    std::array<encoded::MeshRows, kCellLines> lines;
    lines.fill(kNone);
    const std::uint64_t first_triangle = p * kPatchGridTriangles;
    std::uint64_t triangle = first_triangle;
    const bool whole = for_each_device_triangle(*grid, mesh.transform, [&](Point a, Point b, Point c, GridColors) {
      const std::optional<PixelBox> box = pixel_box(bounds, a, b, c);
      const std::uint64_t number = triangle++;
      if (!box) return true;
      const auto stop = charge_visits(visits, *box, number);
      const encoded::MeshRows reached{box->first_row, stop ? stop->row + 1 : box->row_end};
      const std::size_t cell = (number - first_triangle) / 2;
      for (encoded::MeshRows* r : {&rows, &lines[cell / kCells], &lines[kCells + cell % kCells]}) {
        r->first = std::min(r->first, reached.first);
        r->end = std::max(r->end, reached.end);
      }
      if (stop) mesh.stop = stop;
      return !stop;
    });
    mesh.reach.push_back(rows.first < rows.end ? rows : encoded::MeshRows{});
    for (const encoded::MeshRows& r : lines) mesh.cell_rows.push_back(r.first < r.end ? r : encoded::MeshRows{});
    if (!whole) return;
  }
}

template <typename Patch>
void rasterize_band_patches(const encoded::Mesh& mesh, std::span<const Patch> patches, const Band& band,
                            ShadingPixelMap& map) {
  const auto grid = std::make_unique<PatchGrid>();
  for (std::size_t p = 0; p < mesh.reach.size() && p < patches.size(); ++p) {
    if (!reaches(mesh.reach[p], band)) continue;
    fill_patch_grid(patches[p], *grid);
    std::uint64_t triangle = p * kPatchGridTriangles;
    // A cell whose column or row of cells misses the band is passed over; the numbers of the
    // triangles drawn stay those of the drawing order.
    const bool lined = mesh.cell_rows.size() >= (p + 1) * kCellLines;
    const encoded::MeshRows* lines = lined ? mesh.cell_rows.data() + p * kCellLines : nullptr;
    const auto wanted = [&](std::size_t i, std::size_t j) {
      if (lines != nullptr && (!reaches(lines[i], band) || !reaches(lines[kCells + j], band))) return false;
      triangle = p * kPatchGridTriangles + 2 * (i * kCells + j);
      return true;
    };
    if (!for_each_device_triangle(
            *grid, mesh.transform,
            [&](Point a, Point b, Point c, GridColors colors) {
              return rasterize_band_triangle(map, band, triangle++, a, b, c, colors);
            },
            wanted))
      return;
  }
}

}  // namespace

void plan_mesh_drawing(encoded::Mesh& mesh) {
  const ShadingPixelMap bounds = ShadingPixelMap::over(mesh.area);
  std::uint64_t visits = bounds.visits_left;
  if (const auto* g = std::get_if<shading_geometry::TriangleMesh>(mesh.geometry.get()))
    plan_triangles(mesh, g->triangles, bounds, visits);
  else if (const auto* coons = std::get_if<shading_geometry::CoonsPatchMesh>(mesh.geometry.get()))
    plan_patches<CoonsPatch>(mesh, coons->patches, bounds, visits);
  else if (const auto* tensor = std::get_if<shading_geometry::TensorProductPatchMesh>(mesh.geometry.get()))
    plan_patches<TensorPatch>(mesh, tensor->patches, bounds, visits);
  mesh.visits_left = visits;
}

void rasterize_mesh_rows(const encoded::Mesh& mesh, std::uint32_t first_row, std::uint32_t row_end,
                         ShadingPixelMap& map) {
  map.keep_rows(first_row, row_end);
  if (mesh.drawn) {
    const std::uint32_t x0 = key_coordinate(std::floor(mesh.area.x0)), x1 = key_coordinate(std::ceil(mesh.area.x1));
    const std::uint32_t y0 = key_coordinate(std::floor(mesh.area.y0)), y1 = key_coordinate(std::ceil(mesh.area.y1));
    for (std::uint32_t y = std::max(first_row, y0); y < std::min(row_end, y1); ++y) {
      const ShadingPixelMap::Row row = mesh.drawn->row(y);
      for (std::uint32_t x = x0; x < x1; ++x) {
        if (const auto stored = row.at(x)) map.store_row(y, stored->size()).put(x, *stored);
      }
    }
    return;
  }
  const Band band{first_row, row_end, mesh.stop};
  if (const auto* g = std::get_if<shading_geometry::TriangleMesh>(mesh.geometry.get())) {
    for (std::size_t i = 0; i < mesh.reach.size() && i < g->triangles.size(); ++i) {
      if (!reaches(mesh.reach[i], band)) continue;
      const ShadingTriangle& t = g->triangles[i];
      if (!rasterize_band_triangle(map, band, i, transform_point(mesh.transform, t.a.point),
                                   transform_point(mesh.transform, t.b.point),
                                   transform_point(mesh.transform, t.c.point), ListedColors(t)))
        return;
    }
  } else if (const auto* coons = std::get_if<shading_geometry::CoonsPatchMesh>(mesh.geometry.get())) {
    rasterize_band_patches<CoonsPatch>(mesh, coons->patches, band, map);
  } else if (const auto* tensor = std::get_if<shading_geometry::TensorProductPatchMesh>(mesh.geometry.get())) {
    rasterize_band_patches<TensorPatch>(mesh, tensor->patches, band, map);
  }
}

ShadingPixelMap rasterize_mesh(const encoded::Mesh& mesh) {
  if (mesh.drawn) return *mesh.drawn;
  ShadingPixelMap map = ShadingPixelMap::over(mesh.area);
  rasterize_mesh_rows(mesh, 0, std::numeric_limits<std::uint32_t>::max(), map);
  return map;
}

bool rasterize_shading_triangles(ShadingPixelMap& map, std::span<const ShadingTriangle> triangles,
                                 const Matrix& transform) {
  if (!charge_budget(triangles.size())) return false;
  for (const ShadingTriangle& t : triangles) {
    if (!rasterize_triangle(map, transform_point(transform, t.a.point), transform_point(transform, t.b.point),
                            transform_point(transform, t.c.point), ListedColors(t)))
      return false;
  }
  return true;
}

bool rasterize_patch_grid(ShadingPixelMap& map, PatchGrid& grid, const Matrix& transform) {
  if (!charge_budget(kPatchGridTriangles)) return false;
  return for_each_device_triangle(grid, transform, [&](Point a, Point b, Point c, GridColors colors) {
    return rasterize_triangle(map, a, b, c, colors);
  });
}

bool every_mesh_color_has(const encoded::Mesh& mesh, std::size_t components) noexcept {
  const auto has = [&](const ColorComponents& c) { return c.size() == components; };
  const auto patches_have = [&](const auto& patches) {
    return std::ranges::all_of(patches, [&](const auto& p) { return std::ranges::all_of(p.colors, has); });
  };
  if (const auto* g = std::get_if<shading_geometry::TriangleMesh>(mesh.geometry.get()))
    return std::ranges::all_of(
        g->triangles, [&](const ShadingTriangle& t) { return has(t.a.color) && has(t.b.color) && has(t.c.color); });
  if (const auto* coons = std::get_if<shading_geometry::CoonsPatchMesh>(mesh.geometry.get()))
    return patches_have(coons->patches);
  if (const auto* tensor = std::get_if<shading_geometry::TensorProductPatchMesh>(mesh.geometry.get()))
    return patches_have(tensor->patches);
  return false;
}

}  // namespace quirelet::pdf_interpret
