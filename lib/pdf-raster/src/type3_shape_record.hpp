#pragma once
// What a Type 3 shape procedure (d1) fills, recorded once with the glyph's own space as the
// device, so that each later showing of the glyph replays the fills under its own transform
// instead of decoding, parsing and running the procedure again: text set in such fonts (web
// browsers print every font as Type 3 shapes) showed the same few glyphs thousands of times.
#include <memory>
#include <optional>
#include <vector>

#include "quirelet/pdf-interpret/content_device.hpp"

namespace quirelet::pdf_raster {

struct Type3ShapeFill {
  pdf_interpret::Path path;
  // From the path's space to the glyph's space scaled by the font matrix and a 1000-unit em.
  pdf_interpret::Matrix transform;
  pdf_interpret::FillRule rule = pdf_interpret::FillRule::NonZero;
};

struct Type3ShapeRecord {
  // Keeps the font, and so the key's address, alive as long as the record.
  std::shared_ptr<const pdf_interpret::Type3Font> font;
  // None when the procedure does more than fill paths in one colour (strokes, clips, images,
  // glyphs, groups, masks, shadings): such a glyph is run each time it is shown.
  std::optional<std::vector<Type3ShapeFill>> fills;
};

// The device a shape procedure is recorded on.
class Type3ShapeRecorder {
 public:
  using Path = pdf_interpret::Path;
  using Matrix = pdf_interpret::Matrix;
  using Paint = pdf_interpret::Paint;

  void set_soft_mask(const pdf_interpret::SharedSoftMask& mask) {
    if (mask) refuse();
  }
  void set_blend_mode(pdf_interpret::BlendMode) {}
  void fill_path(const Path& path, const Matrix& transform, const Paint& paint, pdf_interpret::FillRule rule) {
    // A shading painted with sh arrives as a fill of the clip's area, which the recording's
    // unbounded clip would not give.
    if (!std::holds_alternative<pdf_interpret::ColorPaint>(paint)) return refuse();
    if (fills_) fills_->push_back({path, transform, rule});
  }
  void stroke_path(const Path&, const Matrix&, const Paint&, const pdf_interpret::StrokeProps&) { refuse(); }
  void push_clip(const Path&, pdf_interpret::FillRule) { refuse(); }
  void pop_clip() {}
  void fill_glyph(const pdf_interpret::Glyph&, const Matrix&, const Matrix&, const Paint&) { refuse(); }
  void stroke_glyph(const pdf_interpret::Glyph&, const Matrix&, const Matrix&, const pdf_interpret::StrokeProps&,
                    const Paint&) {
    refuse();
  }
  void invisible_glyph(const pdf_interpret::Glyph&, const Matrix&, const Matrix&, const Paint&) {}
  void draw_image(const pdf_interpret::ImageXObject&, const Matrix&, const std::optional<Paint>&) { refuse(); }
  void push_group(float, const pdf_interpret::SharedSoftMask&, pdf_interpret::BlendMode) { refuse(); }
  void pop_group() {}

  [[nodiscard]] std::optional<std::vector<Type3ShapeFill>> take() && { return std::move(fills_); }

 private:
  void refuse() { fills_.reset(); }

  std::optional<std::vector<Type3ShapeFill>> fills_{std::in_place};
};

static_assert(pdf_interpret::ContentDevice<Type3ShapeRecorder>);

}  // namespace quirelet::pdf_raster
