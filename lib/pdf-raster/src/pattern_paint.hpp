#pragma once
// Pattern paints: the render context paints only colours and images, so a shading becomes an
// image sampled once per device pixel of the drawn area, and a tiling pattern an image of one
// rendered cell that the render context repeats.
#include <functional>
#include <optional>

#include "quirelet/pdf-interpret/pattern.hpp"
#include "quirelet/pdf-raster/flat_outline.hpp"
#include "quirelet/pdf-raster/raster_device.hpp"

namespace quirelet::pdf_raster {

// Largest side of a cell image in pixels when the step allows it; the scale is lowered to fit.
inline constexpr float kMaxCellPixels = 3000.0F;
// Tiling patterns nested deeper than this paint an empty cell.
inline constexpr std::uint32_t kMaxPatternDepth = 16;

// Sets the shading image paint for drawing `path` under the render context's transform (and
// stroke, when `stroke`); returns the shading's BBox in device space as the clip for the draw.
[[nodiscard]] std::optional<pdf_interpret::Path> shading_paint(RasterDevice& device,
                                                               const pdf_interpret::ShadingPattern& pattern,
                                                               const pdf_interpret::Path& path, bool stroke);

// Draws `path` painted with the shading: `draw` makes the fill (or, with `stroke`, the stroke)
// on the render context, whose transform (and stroke) is set for it, inside the shading's BBox
// clipped with `rule`. A fill whose image would be large is sampled and painted in bands of
// rows, `draw` called once for each under a clip of the band's rows, every device pixel
// composited from the value the whole image gives it. `flat` is the path flattened, when the
// fill has it.
void draw_with_shading(RasterDevice& device, const pdf_interpret::ShadingPattern& pattern,
                       const pdf_interpret::Path& path, bool stroke, pdf_interpret::FillRule rule,
                       const FlatOutline* flat, const std::function<void()>& draw);

// Renders one cell of `pattern` and sets it as a repeating image paint. An uncoloured cell is
// painted in the colour captured for strokes when `stroke`, else in the one for fills.
void tiling_paint(RasterDevice& device, const pdf_interpret::TilingPattern& pattern, bool stroke);

// The cell image's scale along one axis: pattern-space length to pixels, keeping the BBox
// extent between one and kMaxCellPixels pixels and the step within kMaxCellPixels.
[[nodiscard]] float cell_scale(float scale, float extent, float step) noexcept;

}  // namespace quirelet::pdf_raster
