// Pixel comparison on integers only, then a flood fill over the grid of differing cells in which
// cells up to one clean cell apart join one region.
#include "quirelet/compare/image_difference.hpp"

#include <algorithm>
#include <cstdlib>

namespace quirelet::compare {
namespace {

constexpr std::uint32_t kCell = 8;
// Cells within this many cells of a region's cell in both directions join it.
constexpr std::int64_t kReach = 2;

// Cells lie row by row, so a cell's index is row * columns + column. `visited` is set only for
// cells that already belong to a region.
struct Grid {
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  std::vector<std::uint8_t> differs;
  std::vector<std::uint8_t> visited;
};

// The bytes promote to int, so the subtraction can go negative before abs. The comparison is
// strict: a difference equal to the threshold does not count.
bool pixel_differs(const std::uint8_t* a, const std::uint8_t* b, int threshold) {
  return std::abs(a[0] - b[0]) > threshold || std::abs(a[1] - b[1]) > threshold || std::abs(a[2] - b[2]) > threshold;
}

Grid differing_cells(const ImageView& fresh, const ImageView& old, std::uint8_t threshold) {
  Grid grid;
  // Rounded up so that a partial cell at the right or bottom edge is kept: width 1001 gives 126
  // columns, the last one pixel wide.
  grid.columns = (fresh.width + kCell - 1) / kCell;
  grid.rows = (fresh.height + kCell - 1) / kCell;
  const std::size_t cells = std::size_t{grid.columns} * grid.rows;
  grid.differs.assign(cells, 0);
  grid.visited.assign(cells, 0);
  for (std::uint64_t y = 0; y < fresh.height; ++y) {
    // The 64-bit `y` keeps the product from overflowing 32 bits. As y is below the new height, the
    // result stays below the old one: row 5 of 16 reads row 2 of 8.
    const std::uint64_t old_y = y * old.height / fresh.height;
    for (std::uint64_t x = 0; x < fresh.width; ++x) {
      const std::uint64_t old_x = x * old.width / fresh.width;
      const std::uint64_t at = (y * fresh.width + x) * 4;
      const std::uint64_t old_at = (old_y * old.width + old_x) * 4;
      // A pixel beyond the end of either buffer is skipped and so counts as equal.
      if (at + 4 > fresh.pixels.size() || old_at + 4 > old.pixels.size()) continue;
      if (pixel_differs(fresh.pixels.data() + at, old.pixels.data() + old_at, threshold)) {
        grid.differs[(y / kCell) * grid.columns + x / kCell] = 1;
      }
    }
  }
  return grid;
}

PixelRect grow_region(Grid& grid, std::size_t first, std::uint32_t width, std::uint32_t height) {
  // The bounds start inverted, so the first cell taken from the stack sets all four.
  std::uint32_t first_column = grid.columns;
  std::uint32_t last_column = 0;
  std::uint32_t first_row = grid.rows;
  std::uint32_t last_row = 0;
  std::vector<std::size_t> stack{first};
  // Cells are marked when pushed, not when popped, so none can enter the stack twice.
  grid.visited[first] = 1;
  while (!stack.empty()) {
    const std::size_t cell = stack.back();
    stack.pop_back();
    const auto column = static_cast<std::uint32_t>(cell % grid.columns);
    const auto row = static_cast<std::uint32_t>(cell / grid.columns);
    first_column = std::min(first_column, column);
    last_column = std::max(last_column, column);
    first_row = std::min(first_row, row);
    last_row = std::max(last_row, row);
    // Signed arithmetic lets the window run below zero at the top and left edges, where the check
    // inside drops those cells; unsigned values would wrap.
    for (std::int64_t r = std::int64_t{row} - kReach; r <= std::int64_t{row} + kReach; ++r) {
      for (std::int64_t c = std::int64_t{column} - kReach; c <= std::int64_t{column} + kReach; ++c) {
        if (r < 0 || c < 0 || r >= grid.rows || c >= grid.columns) continue;
        const std::size_t next = static_cast<std::size_t>(r) * grid.columns + static_cast<std::size_t>(c);
        if (grid.differs[next] == 0 || grid.visited[next] != 0) continue;
        grid.visited[next] = 1;
        stack.push_back(next);
      }
    }
  }
  // Cell bounds are inclusive, hence the + 1, and the far edges are cut to the image: column 125
  // of a 1001 pixel wide image gives x from 1000 to 1001, not 1008.
  return {first_column * kCell, first_row * kCell, std::min(width, (last_column + 1) * kCell),
          std::min(height, (last_row + 1) * kCell)};
}

}  // namespace

std::vector<PixelRect> image_difference_regions(const ImageView& new_image, const ImageView& old_image,
                                                std::uint8_t threshold) {
  // Also keeps the scaling from dividing by a zero width or height.
  if (new_image.width == 0 || new_image.height == 0 || old_image.width == 0 || old_image.height == 0) return {};
  Grid grid = differing_cells(new_image, old_image, threshold);
  std::vector<PixelRect> regions;
  // Scanning row by row orders the regions by their first cell. Rects of separate regions may
  // overlap, since each is only the bounding box of its cells.
  for (std::size_t cell = 0; cell < grid.differs.size(); ++cell) {
    if (grid.differs[cell] != 0 && grid.visited[cell] == 0) {
      regions.push_back(grow_region(grid, cell, new_image.width, new_image.height));
    }
  }
  return regions;
}

}  // namespace quirelet::compare
