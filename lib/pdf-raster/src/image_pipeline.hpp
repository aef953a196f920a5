#pragma once
// The last stage of every image: size limits, shrinking to device resolution with the
// Catmull-Rom filter, conversion to premultiplied pixels and the fill of the image rectangle.
// Problems are logged as warnings and the image is drawn at source resolution or skipped.
#include <functional>
#include <optional>

#include "image_decode.hpp"
#include "quirelet/pdf-interpret/paint.hpp"
#include "quirelet/pdf-interpret/path.hpp"

namespace quirelet::pdf_raster {

class RenderContext;

// What the device tells the pipeline about where the image is drawn.
struct ImageDrawOptions {
  // Type 3 glyph images are small: they get a transparent border so their edges are filtered
  // too, and the best filter when shrunk.
  bool in_type3_glyph = false;
  // Called once before the image is handed to Cairo, which an image drawn straight from its
  // samples never is: the device opens the group it put off for the image then. `one_composite`
  // says Cairo gets a single draw of it that lands on the canvas as it would in the group.
  std::function<void(bool one_composite)> before_cairo_draw;
};

// Draws colour samples (with optional alpha) whose pixel grid `transform` maps to the device.
void draw_image_limited(RenderContext& context, ImagePixels color, std::optional<AlphaMask> alpha,
                        const pdf_interpret::Matrix& transform, const ImageDrawOptions& options);
// The two-pass path of draw_image_limited for an alpha channel on a grid of its own.
void draw_image_staged_alpha(RenderContext& context, ImagePixels color, AlphaMask alpha,
                             const pdf_interpret::Matrix& transform, const ImageDrawOptions& options);
// Paints the render context's current paint through a stencil whose grid `transform` maps to
// the device.
void draw_stencil_limited(RenderContext& context, AlphaMask stencil, const pdf_interpret::Matrix& transform,
                          const ImageDrawOptions& options);

}  // namespace quirelet::pdf_raster
