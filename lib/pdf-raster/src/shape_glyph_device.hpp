#pragma once
// The device a Type 3 glyph procedure that describes a shape (d1) draws on: fills, strokes and
// stencil masks use the paint the glyph was shown with, whatever colour the procedure sets. A
// shape has no colours of its own, so sampled images, transparency groups and the blend mode are
// dropped; text the procedure shows keeps the paint its own state gives, and clips and soft
// masks pass through.
#include "quirelet/pdf-raster/raster_device.hpp"

namespace quirelet::pdf_raster {

class ShapeGlyphDevice {
 public:
  using Path = pdf_interpret::Path;
  using Matrix = pdf_interpret::Matrix;
  using Paint = pdf_interpret::Paint;

  ShapeGlyphDevice(RasterDevice& inner, Paint paint) : inner_(inner), paint_(std::move(paint)) {}

  void set_soft_mask(pdf_interpret::SharedSoftMask mask) { inner_.set_soft_mask(std::move(mask)); }
  void set_blend_mode(pdf_interpret::BlendMode) {}
  void fill_path(const Path& path, const Matrix& transform, const Paint&, pdf_interpret::FillRule rule) {
    inner_.fill_path(path, transform, paint_, rule);
  }
  void stroke_path(const Path& path, const Matrix& transform, const Paint&, const pdf_interpret::StrokeProps& stroke) {
    inner_.stroke_path(path, transform, paint_, stroke);
  }
  void push_clip(const Path& path, pdf_interpret::FillRule rule) { inner_.push_clip(path, rule); }
  void pop_clip() { inner_.pop_clip(); }
  void fill_glyph(const pdf_interpret::Glyph& glyph, const Matrix& ctm, const Matrix& g, const Paint& paint) {
    inner_.fill_glyph(glyph, ctm, g, paint);
  }
  void stroke_glyph(const pdf_interpret::Glyph& glyph, const Matrix& ctm, const Matrix& g,
                    const pdf_interpret::StrokeProps& stroke, const Paint& paint) {
    inner_.stroke_glyph(glyph, ctm, g, stroke, paint);
  }
  void invisible_glyph(const pdf_interpret::Glyph&, const Matrix&, const Matrix&, const Paint&) {}
  void draw_image(const pdf_interpret::ImageXObject& image, const Matrix& transform,
                  const std::optional<Paint>& stencil) {
    if (stencil) inner_.draw_image(image, transform, std::optional<Paint>(paint_));
  }
  void push_group(float, pdf_interpret::SharedSoftMask, pdf_interpret::BlendMode) {}
  void pop_group() {}

 private:
  RasterDevice& inner_;
  Paint paint_;
};

static_assert(pdf_interpret::ContentDevice<ShapeGlyphDevice>);

}  // namespace quirelet::pdf_raster
