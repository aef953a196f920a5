#pragma once
// A patch's surface and colours evaluated on the fixed grid, and the grid's triangles, each
// pushed away from its centroid so that neighbours overlap slightly and no seam shows between
// them. Patch meshes rasterise the triangles straight from the grid, their colours read where
// the grid holds them rather than copied into a triangle list. A patch a few pixels across has
// far more grid points than pixels: a point's colour is only worked out once a pixel inside one
// of its triangles asks for it.
#include <array>
#include <cstddef>
#include <cstdint>

#include "quirelet/pdf-interpret/shading_encode.hpp"

namespace quirelet::pdf_interpret {

inline constexpr std::size_t kPatchGrid = 20;
inline constexpr std::size_t kPatchGridTriangles = 2 * (kPatchGrid - 1) * (kPatchGrid - 1);
// How far a grid triangle's points are pushed from its centroid, and the centroid's weight.
inline constexpr double kGridSpread = 1.025;
inline constexpr double kGridThird = 1.0 / 3.0;

class PatchGrid {
 public:
  std::array<std::array<Point, kPatchGrid>, kPatchGrid> points{};

  // The patch colour at grid point (i, j), worked out on first use.
  const ColorComponents& color(std::size_t i, std::size_t j);
  // The component count of every colour of the grid.
  [[nodiscard]] std::size_t components() const noexcept { return corners_[0].size(); }
  // Takes a patch's corner colours, forgetting those mixed from the previous ones.
  void use_colors(const std::array<ColorComponents, 4>& corners);

 private:
  std::array<ColorComponents, 4> corners_;
  std::array<std::array<ColorComponents, kPatchGrid>, kPatchGrid> colors_;
  std::array<std::array<bool, kPatchGrid>, kPatchGrid> known_{};
};

// The grid's points, and the patch's colours for the grid to mix when asked.
void fill_patch_grid(const CoonsPatch& patch, PatchGrid& grid);
void fill_patch_grid(const TensorPatch& patch, PatchGrid& grid);

// One triangle of the grid in shading space: its pushed points and the grid points it joins,
// whose colours it gives.
struct GridTriangle {
  Point a, b, c;
  PatchGrid* grid;
  std::array<std::uint8_t, 2> ia, ib, ic;

  [[nodiscard]] const ColorComponents& color_a() const { return grid->color(ia[0], ia[1]); }
  [[nodiscard]] const ColorComponents& color_b() const { return grid->color(ib[0], ib[1]); }
  [[nodiscard]] const ColorComponents& color_c() const { return grid->color(ic[0], ic[1]); }
};

// The triangle joining grid points a, b and c, each given as (i, j).
[[nodiscard]] GridTriangle grid_triangle(PatchGrid& grid, std::array<std::size_t, 2> a, std::array<std::size_t, 2> b,
                                         std::array<std::size_t, 2> c) noexcept;

// Calls `f` with the grid's triangles in order, two per cell, (f, g, h) and then (g, l, h) for
// the cell's corners f = (i, j), g = (i + 1, j), h = (i, j + 1), l = (i + 1, j + 1); stops,
// answering false, at the first call that answers false.
template <typename F>
bool for_each_grid_triangle(PatchGrid& grid, F&& f) {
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
[[nodiscard]] bool rasterize_patch_grid(ShadingPixelMap& map, PatchGrid& grid, const Matrix& transform);

// Works out what a mesh's drawing reaches (its `reach`, `stop` and `visits_left`) from its
// geometry, transform and area, charging the thread's shading budget as drawing it would.
void plan_mesh_drawing(encoded::Mesh& mesh);

}  // namespace quirelet::pdf_interpret
