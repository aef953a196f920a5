// Images on the raster device: sampled images and image masks painted with the fill colour.
#include <variant>

#include "image_decode.hpp"
#include "image_pipeline.hpp"
#include "quirelet/pdf-raster/raster_device.hpp"
#include "render_context.hpp"

namespace quirelet::pdf_raster {

void RasterDevice::draw_image(const pdf_interpret::ImageXObject& image, const Matrix& transform,
                              const std::optional<Paint>& stencil) {
  // An image drawn straight from its samples is one composite of exact samples: onto what lies
  // below its opaque, normal, unmasked group it gives the group's pixels, unless a clip with soft
  // edges would then be applied once instead of twice (into the group and again putting it
  // down).
  const bool solid_stencil = stencil && std::holds_alternative<pdf_interpret::ColorPaint>(*stencil);
  if ((stencil && !solid_stencil) || !context_->clips_whole_pixels_around(transform, image.width, image.height)) {
    open_pending_group();
  }
  // A single draw of the image through Cairo lands on the canvas itself, through a view of it
  // where the group's surface would have been, sampled as in that surface.
  ImageDrawOptions options{in_type3_glyph_, [this](bool one_composite) {
                             if (group_pending_ && one_composite) {
                               group_pending_ = false;
                               group_opened_.back() = true;
                               context_->push_canvas_view_layer();
                               return;
                             }
                             open_pending_group();
                           }};
  const DecodeHint hint = image_decode_hint(transform, image.width, image.height);
  // The transform of the delivered grid: scaled onto the nominal grid first.
  const auto delivered = [&transform](float scale_x, float scale_y) {
    return pdf_interpret::multiply(Matrix{scale_x, 0, 0, scale_y, 0, 0}, transform);
  };
  if (stencil) {
    auto mask = decode_mask_image(image, hint);
    if (!mask) return;
    const Matrix mask_transform = delivered(mask->scale_x, mask->scale_y);
    // A pattern paint covers the image's unit square as drawn by its transform.
    Path square;
    pdf_interpret::append_rect_path(square, pdf_interpret::Rect{0, 0, 1, 1});
    context_->set_transform(transform);
    const auto clip = apply_paint(*stencil, square, false);
    push_paint_clip(clip, pdf_interpret::FillRule::NonZero);
    draw_stencil_limited(*context_, std::move(*mask), mask_transform, options);
    pop_paint_clip(clip);
    return;
  }
  if (auto decoded = load_image_xobject(image, hint)) {
    const Matrix color_transform = delivered(decoded->color.scale_x, decoded->color.scale_y);
    draw_image_limited(*context_, std::move(decoded->color), std::move(decoded->alpha), color_transform, options);
  }
}

}  // namespace quirelet::pdf_raster
