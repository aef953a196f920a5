// Images on the raster device: sampled images and image masks painted with the fill colour.
#include "image_decode.hpp"
#include "image_pipeline.hpp"
#include "quirelet/pdf-raster/raster_device.hpp"
#include "render_context.hpp"

namespace quirelet::pdf_raster {

void RasterDevice::draw_image(const pdf_interpret::ImageXObject& image, const Matrix& transform,
                              const std::optional<Paint>& stencil) {
  const ImageDrawOptions options{in_type3_glyph_};
  if (stencil) {
    if (!apply_paint(*stencil)) return;
    if (auto mask = load_image_mask(image)) draw_stencil_limited(*context_, std::move(*mask), transform, options);
    return;
  }
  if (auto decoded = load_image_xobject(image)) {
    draw_image_limited(*context_, std::move(decoded->color), std::move(decoded->alpha), transform, options);
  }
}

}  // namespace quirelet::pdf_raster
