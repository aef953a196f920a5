// Patch surfaces and their cutting into a fixed grid of triangles.
#include <array>
#include <span>

#include "patch_grid.hpp"

namespace quirelet::pdf_interpret {

namespace {

constexpr std::size_t kGrid = kPatchGrid;
constexpr double kSpread = 1.025;
constexpr double kThird = 1.0 / 3.0;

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

// The grid's points, and unless only the points are wanted, its colours.
template <typename Patch, typename Surface, typename Color>
void fill_grid(const Patch& patch, PatchGrid& grid, Surface surface, Color color, bool points_only) {
  for (std::size_t i = 0; i < kGrid; ++i) {
    for (std::size_t j = 0; j < kGrid; ++j) {
      grid.points[i][j] = surface(patch, i, j);
      if (!points_only) grid.colors[i][j] = color(patch, grid_parameter(i), grid_parameter(j));
    }
  }
}

void append_triangles(const PatchGrid& grid, std::vector<ShadingTriangle>& triangles) {
  triangles.reserve(triangles.size() + kPatchGridTriangles);
  (void)for_each_grid_triangle(grid, [&](const GridTriangle& t) {
    triangles.push_back({{t.a, *t.color_a, 0}, {t.b, *t.color_b, 0}, {t.c, *t.color_c, 0}});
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

}  // namespace

Point coons_patch_point(const CoonsPatch& patch, double u, double v) noexcept {
  const auto& p = patch.points;
  const Point c1 = bezier(p[0], p[11], p[10], p[9], u);
  const Point c2 = bezier(p[3], p[4], p[5], p[6], u);
  const Point d1 = bezier(p[0], p[1], p[2], p[3], v);
  const Point d2 = bezier(p[9], p[8], p[7], p[6], v);
  const Point ruled = sum(sum(scaled(c1, 1 - v), scaled(c2, v)), sum(scaled(d1, 1 - u), scaled(d2, u)));
  const Point corners = sum(scaled(sum(scaled(p[0], 1 - u), scaled(p[9], u)), 1 - v),
                            scaled(sum(scaled(p[3], 1 - u), scaled(p[6], u)), v));
  return sum(ruled, scaled(corners, -1));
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

GridTriangle grid_triangle(const PatchGrid& grid, std::array<std::size_t, 2> a, std::array<std::size_t, 2> b,
                           std::array<std::size_t, 2> c) noexcept {
  GridTriangle t{grid.points[a[0]][a[1]],  grid.points[b[0]][b[1]],  grid.points[c[0]][c[1]],
                 &grid.colors[a[0]][a[1]], &grid.colors[b[0]][b[1]], &grid.colors[c[0]][c[1]]};
  const Point o = scaled(sum(sum(t.a, t.b), t.c), kThird);
  for (Point* v : {&t.a, &t.b, &t.c}) *v = sum(scaled(sum(*v, scaled(o, -1)), kSpread), o);
  return t;
}

void fill_patch_grid(const CoonsPatch& patch, PatchGrid& grid, bool points_only) {
  const auto surface = [](const CoonsPatch& p, std::size_t i, std::size_t j) {
    return coons_patch_point(p, grid_parameter(i), grid_parameter(j));
  };
  fill_grid(patch, grid, surface, coons_patch_color, points_only);
}
void fill_patch_grid(const TensorPatch& patch, PatchGrid& grid, bool points_only) {
  const auto& weights = grid_bernstein();
  const auto surface = [&](const TensorPatch& p, std::size_t i, std::size_t j) {
    return tensor_point(p, weights[i], weights[j]);
  };
  fill_grid(patch, grid, surface, tensor_patch_color, points_only);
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
