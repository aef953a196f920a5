#pragma once
// A patch's surface and colours evaluated on the fixed grid, and the grid's triangles, each
// pushed away from its centroid so that neighbours overlap slightly and no seam shows between
// them. Patch meshes rasterise the triangles straight from the grid, their colours read where
// the grid holds them rather than copied into a triangle list.
#include <array>
#include <cstddef>

#include "quirelet/pdf-interpret/shading_encode.hpp"

namespace quirelet::pdf_interpret {

inline constexpr std::size_t kPatchGrid = 20;
inline constexpr std::size_t kPatchGridTriangles = 2 * (kPatchGrid - 1) * (kPatchGrid - 1);

struct PatchGrid {
  std::array<std::array<Point, kPatchGrid>, kPatchGrid> points{};
  std::array<std::array<ColorComponents, kPatchGrid>, kPatchGrid> colors;
};

// The grid's points and colours; only its points (the colours left as they were) when
// `points_only`, for working out where its triangles lie.
void fill_patch_grid(const CoonsPatch& patch, PatchGrid& grid, bool points_only = false);
void fill_patch_grid(const TensorPatch& patch, PatchGrid& grid, bool points_only = false);

// One triangle of the grid in shading space: its pushed points and the colours of the grid
// points it joins.
struct GridTriangle {
  Point a, b, c;
  const ColorComponents* color_a;
  const ColorComponents* color_b;
  const ColorComponents* color_c;
};

// The triangle joining grid points a, b and c, each given as (i, j).
[[nodiscard]] GridTriangle grid_triangle(const PatchGrid& grid, std::array<std::size_t, 2> a,
                                         std::array<std::size_t, 2> b, std::array<std::size_t, 2> c) noexcept;

// Calls `f` with the grid's triangles in order, two per cell, (f, g, h) and then (g, l, h) for
// the cell's corners f = (i, j), g = (i + 1, j), h = (i, j + 1), l = (i + 1, j + 1); stops,
// answering false, at the first call that answers false.
template <typename F>
bool for_each_grid_triangle(const PatchGrid& grid, F&& f) {
  for (std::size_t i = 0; i + 1 < kPatchGrid; ++i) {
    for (std::size_t j = 0; j + 1 < kPatchGrid; ++j) {
      if (!f(grid_triangle(grid, {i, j}, {i + 1, j}, {i, j + 1}))) return false;
      if (!f(grid_triangle(grid, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}))) return false;
    }
  }
  return true;
}

// Rasterises the grid's triangles exactly as rasterize_shading_triangles does the same
// triangles in a list, charging the budget alike.
[[nodiscard]] bool rasterize_patch_grid(ShadingPixelMap& map, const PatchGrid& grid, const Matrix& transform);

// Works out what a mesh's drawing reaches (its `reach`, `stop` and `visits_left`) from its
// geometry, transform and area, charging the thread's shading budget as drawing it would.
void plan_mesh_drawing(encoded::Mesh& mesh);

}  // namespace quirelet::pdf_interpret
