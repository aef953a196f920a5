// Patch surfaces and their cutting into a fixed grid of triangles.
#include <array>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "patch_grid.hpp"

namespace quirelet::pdf_interpret {

namespace {

constexpr std::size_t kGrid = kPatchGrid;

Point scaled(Point p, double s) noexcept {
  return {p.x * s, p.y * s};
}
Point sum(Point p, Point q) noexcept {
  return {p.x + q.x, p.y + q.y};
}

Point bezier(Point p0, Point p1, Point p2, Point p3, double t) noexcept {
  const double s = 1 - t;
  return sum(sum(scaled(p0, s * s * s), scaled(p1, 3 * t * s * s)),
             sum(scaled(p2, 3 * t * t * s), scaled(p3, t * t * t)));
}

std::array<double, 4> bernstein(double t) noexcept {
  const double s = 1 - t;
  return {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
}

double grid_parameter(std::size_t i) noexcept {
  return static_cast<double>(i) / static_cast<double>(kGrid - 1);
}

// The Bernstein weights at every grid parameter, the same for every tensor patch.
const std::array<std::array<double, 4>, kGrid>& grid_bernstein() {
  static const auto table = [] {
    std::array<std::array<double, 4>, kGrid> out{};
    for (std::size_t i = 0; i < kGrid; ++i) out[i] = bernstein(grid_parameter(i));
    return out;
  }();
  return table;
}

ColorComponents corner_mix(const std::array<ColorComponents, 4>& colors, double u, double v) {
  ColorComponents out;
  // The corners' items looked up once, not once per component read.
  const std::array<std::span<const float>, 4> corner{colors[0].items(), colors[1].items(), colors[2].items(),
                                                     colors[3].items()};
  const std::size_t n = corner[0].size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto at = [&](std::size_t c) { return i < corner[c].size() ? static_cast<double>(corner[c][i]) : 0.0; };
    out.push_back(
        static_cast<float>((1 - u) * (1 - v) * at(0) + (1 - u) * v * at(1) + u * v * at(2) + u * (1 - v) * at(3)));
  }
  return out;
}

// The grid's points; their colours are mixed when asked for.
template <typename Patch, typename Surface>
void fill_grid(const Patch& patch, PatchGrid& grid, Surface surface) {
  for (std::size_t i = 0; i < kGrid; ++i)
    for (std::size_t j = 0; j < kGrid; ++j) grid.points[i][j] = surface(patch, i, j);
  grid.use_colors(patch.colors);
}

void append_triangles(PatchGrid& grid, std::vector<ShadingTriangle>& triangles) {
  triangles.reserve(triangles.size() + kPatchGridTriangles);
  (void)for_each_grid_triangle(grid, [&](const GridTriangle& t) {
    triangles.push_back({{t.a, t.color_a(), 0}, {t.b, t.color_b(), 0}, {t.c, t.color_c(), 0}});
    return true;
  });
}

// The stream positions of p00, p01, ... p33 (row i, column j at index 4i + j) in a tensor patch.
constexpr std::array<std::size_t, 16> kTensorOrder{0, 1, 2, 3, 11, 12, 13, 4, 10, 15, 14, 5, 9, 8, 7, 6};

Point tensor_point(const TensorPatch& patch, const std::array<double, 4>& bu,
                   const std::array<double, 4>& bv) noexcept {
  Point out;
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j) out = sum(out, scaled(patch.points[kTensorOrder[4 * i + j]], bu[i] * bv[j]));
  return out;
}

// tensor_point for two parameter pairs at once, (bu, bv) and (bu, bw), each point's x and y in
// one register: the same products and sums in the same order, the two chains of sums run side
// by side rather than one after the other.
std::array<Point, 2> tensor_point_pair(const TensorPatch& patch, const std::array<double, 4>& bu,
                                       const std::array<double, 4>& bv, const std::array<double, 4>& bw) noexcept {
#if defined(__SSE2__)
  __m128d first = _mm_setzero_pd(), second = _mm_setzero_pd();
  for (std::size_t i = 0; i < 4; ++i) {
    for (std::size_t j = 0; j < 4; ++j) {
      const Point& p = patch.points[kTensorOrder[4 * i + j]];
      const __m128d xy = _mm_set_pd(p.y, p.x);
      first = _mm_add_pd(first, _mm_mul_pd(xy, _mm_set1_pd(bu[i] * bv[j])));
      second = _mm_add_pd(second, _mm_mul_pd(xy, _mm_set1_pd(bu[i] * bw[j])));
    }
  }
  alignas(16) std::array<double, 4> out{};
  _mm_store_pd(out.data(), first);
  _mm_store_pd(out.data() + 2, second);
  return {Point{out[0], out[1]}, Point{out[2], out[3]}};
#else
  return {tensor_point(patch, bu, bv), tensor_point(patch, bu, bw)};
#endif
}

}  // namespace

namespace {

// The patch's two boundary curves across u, at u, and the two across v, at v.
struct CoonsCurvesAt {
  Point c1, c2;
};
CoonsCurvesAt coons_u_curves(const CoonsPatch& patch, double u) noexcept {
  const auto& p = patch.points;
  return {bezier(p[0], p[11], p[10], p[9], u), bezier(p[3], p[4], p[5], p[6], u)};
}
CoonsCurvesAt coons_v_curves(const CoonsPatch& patch, double v) noexcept {
  const auto& p = patch.points;
  return {bezier(p[0], p[1], p[2], p[3], v), bezier(p[9], p[8], p[7], p[6], v)};
}

// The surface at (u, v) from its curves there: a grid evaluates each curve once per row or
// column of points rather than once per point, with the same results.
Point coons_point_from(const CoonsPatch& patch, const CoonsCurvesAt& across_u, const CoonsCurvesAt& across_v, double u,
                       double v) noexcept {
  const auto& p = patch.points;
  const Point c1 = across_u.c1, c2 = across_u.c2, d1 = across_v.c1, d2 = across_v.c2;
  const Point ruled = sum(sum(scaled(c1, 1 - v), scaled(c2, v)), sum(scaled(d1, 1 - u), scaled(d2, u)));
  const Point corners = sum(scaled(sum(scaled(p[0], 1 - u), scaled(p[9], u)), 1 - v),
                            scaled(sum(scaled(p[3], 1 - u), scaled(p[6], u)), v));
  return sum(ruled, scaled(corners, -1));
}

}  // namespace

Point coons_patch_point(const CoonsPatch& patch, double u, double v) noexcept {
  return coons_point_from(patch, coons_u_curves(patch, u), coons_v_curves(patch, v), u, v);
}

Point tensor_patch_point(const TensorPatch& patch, double u, double v) noexcept {
  return tensor_point(patch, bernstein(u), bernstein(v));
}

ColorComponents coons_patch_color(const CoonsPatch& patch, double u, double v) {
  return corner_mix(patch.colors, u, v);
}
ColorComponents tensor_patch_color(const TensorPatch& patch, double u, double v) {
  return corner_mix(patch.colors, u, v);
}

GridTriangle grid_triangle(PatchGrid& grid, std::array<std::size_t, 2> a, std::array<std::size_t, 2> b,
                           std::array<std::size_t, 2> c) noexcept {
  const auto index = [](std::array<std::size_t, 2> v) {
    return std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1])};
  };
  GridTriangle t{
      grid.points[a[0]][a[1]], grid.points[b[0]][b[1]], grid.points[c[0]][c[1]], &grid, index(a), index(b), index(c)};
  const Point o = scaled(sum(sum(t.a, t.b), t.c), kGridThird);
  for (Point* v : {&t.a, &t.b, &t.c}) *v = sum(scaled(sum(*v, scaled(o, -1)), kGridSpread), o);
  return t;
}

void PatchGrid::use_colors(const std::array<ColorComponents, 4>& corners) {
  corners_ = corners;
  for (auto& row : known_) row.fill(false);
}

const ColorComponents& PatchGrid::color(std::size_t i, std::size_t j) {
  if (!known_[i][j]) {
    colors_[i][j] = corner_mix(corners_, grid_parameter(i), grid_parameter(j));
    known_[i][j] = true;
  }
  return colors_[i][j];
}

void fill_patch_grid(const CoonsPatch& patch, PatchGrid& grid) {
  std::array<CoonsCurvesAt, kGrid> across_u, across_v;
  for (std::size_t k = 0; k < kGrid; ++k) {
    across_u[k] = coons_u_curves(patch, grid_parameter(k));
    across_v[k] = coons_v_curves(patch, grid_parameter(k));
  }
  const auto surface = [&](const CoonsPatch& p, std::size_t i, std::size_t j) {
    return coons_point_from(p, across_u[i], across_v[j], grid_parameter(i), grid_parameter(j));
  };
  fill_grid(patch, grid, surface);
}
void fill_patch_grid(const TensorPatch& patch, PatchGrid& grid) {
  static_assert(kGrid % 2 == 0);
  const auto& weights = grid_bernstein();
  for (std::size_t i = 0; i < kGrid; ++i) {
    for (std::size_t j = 0; j < kGrid; j += 2) {
      const auto pair = tensor_point_pair(patch, weights[i], weights[j], weights[j + 1]);
      grid.points[i][j] = pair[0];
      grid.points[i][j + 1] = pair[1];
    }
  }
  grid.use_colors(patch.colors);
}

void tessellate_coons_patch(const CoonsPatch& patch, std::vector<ShadingTriangle>& triangles) {
  PatchGrid grid;
  fill_patch_grid(patch, grid);
  append_triangles(grid, triangles);
}
void tessellate_tensor_patch(const TensorPatch& patch, std::vector<ShadingTriangle>& triangles) {
  PatchGrid grid;
  fill_patch_grid(patch, grid);
  append_triangles(grid, triangles);
}

}  // namespace quirelet::pdf_interpret
