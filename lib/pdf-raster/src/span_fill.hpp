#pragma once
// Solid fills without Cairo: the path's coverage from FreeType's anti-aliasing outline
// rasteriser, as 8-bit bitmaps of tiles composited straight into the ARGB32 pixels. Filling a
// glyph this way costs a fraction of building a Cairo path and scan-converting it, and text is
// most of what a page of a manual draws.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "clip_coverage.hpp"
#include "quirelet/pdf-interpret/colour_convert.hpp"
#include "quirelet/pdf-interpret/path.hpp"
#include "quirelet/pdf-raster/flat_outline.hpp"

namespace quirelet::pdf_raster {

// A clip rectangle in device pixels, x0 <= x1 and y0 <= y1, whose sides may cut through
// pixels.
struct ClipEdges {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
};

// Premultiplied 32-bit pixels (Cairo's ARGB32 words) and the pixel rectangle drawing may touch,
// x1 and y1 exclusive, inside the surface.
struct SpanTarget {
  std::uint8_t* data = nullptr;
  int stride = 0;
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  // The rectangle is what a clip cutting through pixels covers whole: a path reaching beyond
  // it is left to the caller, undrawn.
  bool inside_only = false;
  // A clip whose sides cut through the pixels of the rectangle's outer rows and columns: the
  // coverage there is scaled by the part of each pixel inside the clip, as clipping to the same
  // rectangle scales it (Cairo's clip to a box is that box's area per pixel).
  std::optional<ClipEdges> edge_clip;
  // The device pixel `data` starts at: a transparency group's surface covers only its bounds.
  int origin_x = 0;
  int origin_y = 0;
  // A clip that is not a rectangle: the coverage is scaled by the clip's own level of each
  // pixel. The rectangle lies inside the clip's box.
  ClipCoverage* clip_coverage = nullptr;

  // The word of device pixel (x, y), which must lie inside the surface.
  [[nodiscard]] std::uint32_t* pixel(std::ptrdiff_t x, std::ptrdiff_t y) const noexcept {
    return reinterpret_cast<std::uint32_t*>(data + (y - origin_y) * stride) + (x - origin_x);
  }
};

// Fills `path` mapped by `m` with `color` (straight RGBA, 0..1) by the nonzero winding rule,
// source over. False, with nothing drawn, when the path is out of this rasteriser's reach (too
// many points, coordinates that do not fit its fixed-point grid): the caller then fills it the
// usual way; so too when the target asks for paths inside its rectangle and the path's control
// points reach beyond it.
//
// Only nonzero: the rasteriser sums signed area per pixel before applying the rule, which is
// exact for a glyph's holes but folds the area of crossing edges wrongly under even-odd (a
// star's points came out up to 41 levels off Cairo's), so even-odd fills stay with Cairo.
[[nodiscard]] bool span_fill(const pdf_interpret::Path& path, const pdf_interpret::Matrix& m,
                             const pdf_interpret::RgbaColor& color, const SpanTarget& target);

// The same for a path already flattened (a cached glyph's). With `masks`, a small outline is
// drawn through the coverage kept for its size and its origin's quarter-pixel position, made
// and kept there on first use: the origin moves by up to an eighth of a pixel.
[[nodiscard]] bool span_fill(const FlatOutline& outline, const pdf_interpret::Matrix& m,
                             const pdf_interpret::RgbaColor& color, const SpanTarget& target,
                             CoverageMasks* masks = nullptr);

}  // namespace quirelet::pdf_raster
