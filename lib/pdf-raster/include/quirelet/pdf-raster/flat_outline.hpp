#pragma once
// A path as the outline rasteriser takes it, still in the path's own space: every point in
// order with its tag (on the curve, or a quadratic or cubic control point) and the last point
// of each contour. Mapping it to the device is then one pass over contiguous points, which is
// what a glyph filled again and again at other places wants.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "quirelet/pdf-interpret/path.hpp"

namespace quirelet::pdf_raster {

struct FlatOutline {
  // More points than this do not fit the rasteriser's counts (shorts).
  static constexpr std::size_t kMaxPoints = 32767;

  std::vector<pdf_interpret::Point> points;
  std::vector<char> tags;       // FreeType's curve tags, one per point
  std::vector<short> contours;  // index of each contour's last point
  bool fits = true;             // false: too many points, the arrays left empty
  // The box of all its points in the path's own space, control points included, so that it
  // holds the curves too. None when there is no point, one is not finite, or it does not fit.
  std::optional<pdf_interpret::Rect> box;
};

// A glyph's coverage rasterised once at one device size and quarter-pixel position, to be
// composited again wherever the glyph shows the same way: a page of text draws a few dozen
// glyphs thousands of times.
struct CoverageMask {
  std::array<double, 4> linear{};  // the device transform's a, b, c and d
  std::uint8_t quarter_x = 0;      // where the origin lies within its pixel, in quarters
  std::uint8_t quarter_y = 0;
  int left = 0;  // the bitmap's first column and row from the origin's whole pixel
  int top = 0;
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> coverage;  // rows of `width` bytes
};

// The masks one outline keeps: a few sizes and positions, the oldest given up for a new one,
// and only small glyphs, so that zooming through a long document stays within bounds.
struct CoverageMasks {
  static constexpr std::size_t kMaxMasks = 16;
  static constexpr int kMaxSide = 64;
  std::vector<CoverageMask> masks;
  std::size_t next = 0;
};

// `path` flattened into `out` (its arrays reused). Every subpath becomes a contour, closed or
// not, and a segment after a close (or before any move) starts at the last subpath's start,
// as it does for a PDF path.
void flatten_outline(const pdf_interpret::Path& path, FlatOutline& out);

}  // namespace quirelet::pdf_raster
