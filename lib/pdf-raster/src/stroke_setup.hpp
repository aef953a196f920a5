#pragma once
// Turning the graphics state's stroke into one the rasteriser can draw safely: dash arrays that
// are unusable or would expand into too many segments become solid lines, and line widths are
// raised to a visible minimum and capped near the target's size.
#include "quirelet/pdf-interpret/content_device.hpp"
#include "render_context.hpp"

namespace quirelet::pdf_raster {

struct StrokeTarget {
  int width = 0;
  int height = 0;
  bool widen_thin_lines = true;  // false inside pattern cells and Type 3 glyph procedures
};

// The dash entries to use, empty for a solid line.
[[nodiscard]] std::vector<double> checked_dashes(const pdf_interpret::DashArray& dashes, const Path& path);
[[nodiscard]] RasterStroke raster_stroke(const pdf_interpret::StrokeProps& props, const Path& path,
                                         const Matrix& transform, bool glyph, const StrokeTarget& target);

}  // namespace quirelet::pdf_raster
