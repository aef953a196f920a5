/*
 * Turns path fills, strokes and clips into calls on the RenderContext it owns, picking for each
 * draw a hairline, a rectangle, a general path or a shading. The public calls run
 * open_pending_group first, then go through draw_rect, fill_with_paint or stroke_with_paint. These
 * set the fill rule or stroke and the transform before the paint, since a shading's image is
 * worked out from that state. Any clip the paint returns must be pushed and popped around that one
 * draw.
 */
#include "quirelet/pdf-raster/raster_device.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pattern_paint.hpp"
#include "quirelet/pdf-interpret/colour_convert.hpp"
#include "quirelet/pdf-interpret/pattern.hpp"
#include "raster_mask.hpp"
#include "render_context.hpp"
#include "stroke_setup.hpp"

namespace quirelet::pdf_raster {

namespace {

namespace el = pdf_interpret::path_el;
using pdf_interpret::FillRule;
using pdf_interpret::Point;

// Fills thinner than this (in user space) are drawn as hairlines so they stay visible.
constexpr float kHairlineExtent = 1.0F / 256.0F;

// The box of every finite point of the path, control points included; all zeros when empty.
Rect user_bounds(const Path& path) noexcept {
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = x0;
  double x1 = -x0;
  double y1 = -x0;
  // NaN is tested per axis, so a point with a NaN x still widens the box in y.
  const auto add = [&](Point p) {
    if (!std::isnan(p.x)) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    if (!std::isnan(p.y)) y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  };
  for (const auto& element : path) {
    if (const auto* move = std::get_if<el::MoveTo>(&element)) add(move->p);
    if (const auto* line = std::get_if<el::LineTo>(&element)) add(line->p);
    if (const auto* quad = std::get_if<el::QuadTo>(&element)) add(quad->p1), add(quad->p2);
    if (const auto* curve = std::get_if<el::CurveTo>(&element)) add(curve->p1), add(curve->p2), add(curve->p3);
  }
  // The bounds start inverted and stay so on an axis that got no coordinate. The zero box returned
  // then sends fill_path down its hairline branch.
  if (x0 > x1 || y0 > y1) return {};
  return {x0, y0, x1, y1};
}

// The shading a paint is, when it is one.
const pdf_interpret::ShadingPattern* shading_of(const pdf_interpret::Paint& paint) noexcept {
  const auto* pattern = std::get_if<std::shared_ptr<pdf_interpret::Pattern>>(&paint);
  // A null pattern is no shading; apply_paint later gives it a transparent colour.
  if (pattern == nullptr || !*pattern) return nullptr;
  return std::get_if<pdf_interpret::ShadingPattern>(&(*pattern)->kind);
}

Path rect_outline(const Rect& rect) {
  Path path;
  pdf_interpret::append_rect_path(path, rect);
  return path;
}

// 8-bit quantisation of each channel, handed on as straight colour.
pdf_interpret::RgbaColor quantised(const pdf_interpret::RgbaColor& color) noexcept {
  pdf_interpret::RgbaColor out;
  for (std::size_t i = 0; i < 4; ++i) {
    // NaN has to go first, as std::clamp would let it through. For example 0.5 becomes 128.0 after
    // scaling and rounding, and is handed on as 128/255, about 0.502.
    const float v = std::isnan(color[i]) ? 0.0F : color[i];
    out[i] = std::trunc(std::clamp(v * 255.0F + 0.5F, 0.0F, 255.0F)) / 255.0F;
  }
  return out;
}

}  // namespace

RasterDevice::RasterDevice(std::unique_ptr<RenderContext> context, std::shared_ptr<GlyphOutlineCache> glyph_cache,
                           bool in_pattern_cell)
    : context_(std::move(context)), glyph_cache_(std::move(glyph_cache)), in_pattern_cell_(in_pattern_cell) {}
// Defined here, where RenderContext is a complete type, as the unique_ptr needs to delete it.
RasterDevice::~RasterDevice() = default;
RasterDevice::RasterDevice(RasterDevice&&) noexcept = default;
RasterDevice& RasterDevice::operator=(RasterDevice&&) noexcept = default;

void RasterDevice::set_blend_mode(pdf_interpret::BlendMode mode) {
  context_->set_blend_mode(mode);
}

// Returns a clip only for a shading. A colour without a space, or an empty pattern, sets a
// transparent colour; otherwise the draw would go ahead with the paint left by the one before.
std::optional<Path> RasterDevice::apply_paint(const Paint& paint, const Path& path, bool stroke) {
  if (const auto* color = std::get_if<pdf_interpret::ColorPaint>(&paint)) {
    if (!color->color_space) {
      context_->set_solid_paint({0, 0, 0, 0});
      return std::nullopt;
    }
    context_->set_solid_paint(solid_rgba(*color));
    return std::nullopt;
  }
  const auto& pattern = std::get<std::shared_ptr<pdf_interpret::Pattern>>(paint);
  if (pattern) {
    if (const auto* shading = std::get_if<pdf_interpret::ShadingPattern>(&pattern->kind)) {
      return shading_paint(*this, *shading, path, stroke);
    }
    if (const auto& tiling = std::get<std::shared_ptr<pdf_interpret::TilingPattern>>(pattern->kind)) {
      tiling_paint(*this, *tiling, stroke);
      return std::nullopt;
    }
  }
  context_->set_solid_paint({0, 0, 0, 0});
  return std::nullopt;
}

// The colour space must be set, since it is dereferenced; apply_paint checks that first. The
// reference points into the memo, so a later call with another colour changes what it shows.
const pdf_interpret::RgbaColor& RasterDevice::solid_rgba(const pdf_interpret::ColorPaint& color) {
  // Text shows glyph after glyph in one colour: the conversion is only redone when the space,
  // the components or the alpha differ from the last colour (a NaN alpha never matches).
  SolidColorMemo& last = last_solid_;
  if (last.space != color.color_space || !(last.alpha == color.alpha) || !(last.components == color.components)) {
    last.space = color.color_space;
    last.components = color.components;
    last.alpha = color.alpha;
    last.rgba = quantised(pdf_interpret::color_to_rgba8(*color.color_space, color.components.items(), color.alpha));
  }
  return last.rgba;
}

// Give pop_paint_clip the same optional as here: both do nothing when it is empty, which keeps the
// context's clip stack balanced.
void RasterDevice::push_paint_clip(const std::optional<Path>& clip, FillRule rule) {
  if (clip) context_->push_clip(*clip, rule);
}

void RasterDevice::pop_paint_clip(const std::optional<Path>& clip) {
  if (clip) context_->pop_clip();
}

void RasterDevice::fill_path(const Path& path, const Matrix& transform, const Paint& paint, FillRule rule) {
  open_pending_group();
  const Rect box = user_bounds(path);
  const auto width = std::abs(static_cast<float>(box.x1 - box.x0));
  const auto height = std::abs(static_cast<float>(box.y1 - box.y0));
  // Written as negated comparisons so that a NaN extent also counts as thin. A box 100 wide and
  // 0.002 high is below 1/256 (about 0.0039), so it is stroked from corner to corner. Testing this
  // before path_to_rect lets thin rectangles take this branch too.
  if (!(width > kHairlineExtent) || !(height > kHairlineExtent)) {
    const Path hairline{el::MoveTo{{box.x0, box.y0}}, el::LineTo{{box.x1, box.y1}}};
    pdf_interpret::StrokeProps props;
    props.line_width = 0.001F;
    props.line_join = pdf_interpret::LineJoin::Bevel;
    stroke_with_paint(hairline, transform, paint, props, false);
    return;
  }
  if (const auto rect = pdf_interpret::path_to_rect(path)) {
    draw_rect(*rect, transform, paint, rule);
    return;
  }
  fill_with_paint(path, transform, paint, rule);
}

void RasterDevice::stroke_path(const Path& path, const Matrix& transform, const Paint& paint,
                               const pdf_interpret::StrokeProps& stroke) {
  open_pending_group();
  if (const auto rect = pdf_interpret::path_to_rect(path)) {
    draw_rect(*rect, transform, paint, stroke);
    return;
  }
  stroke_with_paint(path, transform, paint, stroke, false);
}

// The mode holds either a fill rule or stroke properties, so a missing rule means a stroke. Both
// kinds work from an outline rebuilt from the rectangle, not from the caller's path.
void RasterDevice::draw_rect(const Rect& rect, const Matrix& transform, const Paint& paint, const PathDrawMode& mode) {
  const Path outline = rect_outline(rect);
  const auto* rule = std::get_if<FillRule>(&mode);
  if (rule == nullptr) {
    stroke_with_paint(outline, transform, paint, std::get<pdf_interpret::StrokeProps>(mode), false);
    return;
  }
  // A shading is sampled in bands under its own clip, as for any other filled path.
  if (shading_of(paint) != nullptr) {
    fill_with_paint(outline, transform, paint, *rule);
    return;
  }
  context_->set_fill_rule(*rule);
  context_->set_transform(transform);
  const auto clip = apply_paint(paint, outline, false);
  push_paint_clip(clip, *rule);
  context_->fill_rect(rect);
  pop_paint_clip(clip);
}

void RasterDevice::fill_with_paint(const Path& path, const Matrix& transform, const Paint& paint, FillRule rule,
                                   const FlatOutline* flat, CoverageMasks* masks) {
  context_->set_fill_rule(rule);
  context_->set_transform(transform);
  if (const auto* shading = shading_of(paint)) {
    // The callback may run once per band of rows, so it makes the bare fill only and leaves paint
    // and clips to draw_with_shading.
    draw_with_shading(*this, *shading, path, false, rule, flat, [&] { context_->fill_path(path, flat, masks); });
    return;
  }
  const auto clip = apply_paint(paint, path, false);
  push_paint_clip(clip, rule);
  context_->fill_path(path, flat, masks);
  pop_paint_clip(clip);
}

void RasterDevice::stroke_with_paint(const Path& path, const Matrix& transform, const Paint& paint,
                                     const pdf_interpret::StrokeProps& stroke, bool glyph) {
  // Stroke adjustment is told the target's size and whether the draw lies outside both pattern
  // cells and Type 3 glyphs, so equal stroke properties can give different results in different
  // places.
  const StrokeTarget target{context_->width(), context_->height(), !in_pattern_cell_ && !in_type3_glyph_};
  context_->set_transform(transform);
  context_->set_stroke(raster_stroke(stroke, path, transform, glyph, target));
  if (const auto* shading = shading_of(paint)) {
    // The stroke must already be set on the context, because the shaded area depends on how far it
    // reaches beyond the path. NonZero applies to the shading's BBox clip, not to the stroke
    // itself.
    draw_with_shading(*this, *shading, path, true, FillRule::NonZero, nullptr, [&] { context_->stroke_path(path); });
    return;
  }
  const auto clip = apply_paint(paint, path, true);
  push_paint_clip(clip, FillRule::NonZero);
  context_->stroke_path(path);
  pop_paint_clip(clip);
}

void RasterDevice::push_clip(const Path& path, FillRule rule) {
  // Opened first so that the group lies below this clip in the context's layers, which come off in
  // reverse order.
  open_pending_group();
  context_->push_clip(path, rule);
}

void RasterDevice::pop_clip() {
  open_pending_group();
  // The context ignores this call when its top layer is not a clip, so clips and groups must be
  // closed in strict nesting order.
  context_->pop_clip();
}

}  // namespace quirelet::pdf_raster
