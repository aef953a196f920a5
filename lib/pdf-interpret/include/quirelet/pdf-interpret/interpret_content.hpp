/*
 * Turns decoded content operations into changes of the context and calls on the device.
 * `interpret_content` saves a state, pulls operations one at a time and lets `std::visit` choose
 * the `OperatorDispatch` overload for each; an operation type without an overload lands in the
 * catch-all template and silently does nothing. The dispatcher holds only references, so whatever
 * lasts between operations lives in the context. Path operators extend `ctx.path`, clip operators
 * only note a rule, and the painting operators use the path before `finish` applies that rule and
 * empties it. Text operators work on the matrices and font of the top graphics state.
 */
#pragma once
// The content operator loop: one content stream, operation by operation, against the
// interpreter context and a device. Compiled once per device type; nothing is reported: an
// operation that cannot be carried out is dropped and the next one runs.
#include <cstdint>
#include <span>
#include <variant>

#include "quirelet/pdf-interpret/content_operators.hpp"
#include "quirelet/pdf-interpret/context_painting.hpp"
#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "quirelet/pdf-interpret/shading_painting.hpp"
#include "quirelet/pdf-interpret/text_showing.hpp"
#include "quirelet/pdf-interpret/xobject_drawing.hpp"
#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/content_ops.hpp"
#include "quirelet/pdf-syntax/resources.hpp"

namespace quirelet::pdf_interpret {

namespace ops = pdf_syntax::ops;

namespace detail {

// Colours, widths and text parameters are narrowed to float here, while coordinates and matrices
// keep double precision through the two helpers below.
inline float f32(const SyntaxNumber& n) noexcept {
  return static_cast<float>(n.as_f64());
}
inline Point point(const SyntaxNumber& x, const SyntaxNumber& y) noexcept {
  return {x.as_f64(), y.as_f64()};
}
inline Matrix matrix(const std::array<SyntaxNumber, 6>& m) noexcept {
  return {m[0].as_f64(), m[1].as_f64(), m[2].as_f64(), m[3].as_f64(), m[4].as_f64(), m[5].as_f64()};
}
// Keeps operand order and does not clamp: `0.2 0.4 0.6 rg` gives the three components 0.2, 0.4,
// 0.6, and a value outside 0..1 passes through unchanged.
inline ColorComponents components(std::initializer_list<SyntaxNumber> values) {
  ColorComponents out;
  for (const SyntaxNumber& v : values) out.push_back(f32(v));
  return out;
}

// One operation of the stream applied to the context and the device.
template <ContentDevice Device>
struct OperatorDispatch {
  InterpreterContext& ctx;
  Device& device;
  const SyntaxResources& resources;

  // Fetches the top afresh on each call, because q and Q change which state is on top and growth
  // of the vector can move the states. Don't keep the reference across such a call.
  GraphicsState& state() noexcept { return ctx.top(); }
  void clear_path() noexcept { ctx.path.clear(); }
  void fill(FillRule rule) { ctx.fill_path(device, rule); }
  // The order matters: `end_path` applies a pending clip to the current path, so clearing first
  // would leave it nothing to clip with.
  void finish() {
    ctx.end_path(device);
    clear_path();
  }
  void show(const pdf_syntax::SyntaxString* text) {
    if (text != nullptr) ctx.show_text(device, resources, text->bytes());
  }
  // Tj and TJ show text before any Tf in the fallback font; ' and " show nothing without a font.
  void ensure_font() {
    if (!state().font) install_default_font(ctx);
  }

  // Graphics state.
  void operator()(const ops::SaveState&) { ctx.save_state(); }
  void operator()(const ops::RestoreState&) { ctx.restore_state(device); }
  void operator()(const ops::Transform& op) { ctx.concat_ctm(matrix(op.m)); }
  void operator()(const ops::LineWidth& op) { state().line_width = f32(op.width); }
  void operator()(const ops::LineCap& op) { state().line_cap = line_cap_from(op.cap.as_i64()); }
  void operator()(const ops::LineJoin& op) { state().line_join = line_join_from(op.join.as_i64()); }
  void operator()(const ops::MiterLimit& op) { state().miter_limit = f32(op.limit); }
  void operator()(const ops::DashPattern& op) {
    // Without an array the phase is ignored too, and the previous dash stays whole.
    if (op.array != nullptr) set_dash(state(), *op.array, f32(op.phase));
  }
  void operator()(const ops::SetExtGState& op) {
    if (op.name == nullptr) return;
    if (const auto dict = resources.get_ext_gstate(op.name->bytes())) apply_ext_gstate(*dict, ctx, resources);
  }

  // Path construction.
  void operator()(const ops::MoveTo& op) { path_move_to(ctx, point(op.x, op.y)); }
  void operator()(const ops::LineTo& op) { path_line_to(ctx, point(op.x, op.y)); }
  void operator()(const ops::CurveTo& op) {
    const auto& p = op.points;
    path_curve_to(ctx, point(p[0], p[1]), point(p[2], p[3]), point(p[4], p[5]));
  }
  void operator()(const ops::CurveToV& op) {
    const auto& p = op.points;
    // The current point serves as first control point: after `0 0 m`, `1 2 3 4 v` has controls (0,
    // 0) and (1, 2) and ends at (3, 4).
    path_curve_to(ctx, ctx.current_point, point(p[0], p[1]), point(p[2], p[3]));
  }
  void operator()(const ops::CurveToY& op) {
    const auto& p = op.points;
    // The end point doubles as second control point: `1 2 3 4 y` has controls (1, 2) and (3, 4)
    // and ends at (3, 4).
    path_curve_to(ctx, point(p[0], p[1]), point(p[2], p[3]), point(p[2], p[3]));
  }
  void operator()(const ops::ClosePath&) { path_close(ctx); }
  void operator()(const ops::Rectangle& op) {
    path_rectangle(ctx, op.x.as_f64(), op.y.as_f64(), op.width.as_f64(), op.height.as_f64());
  }

  // Painting and clipping.
  void operator()(const ops::Stroke&) {
    ctx.stroke_path(device);
    finish();
  }
  void operator()(const ops::CloseStroke&) {
    // Closing comes first so that the segment back to the subpath's start is stroked as well.
    path_close(ctx);
    ctx.stroke_path(device);
    finish();
  }
  void operator()(const ops::Fill&) {
    fill(FillRule::NonZero);
    finish();
  }
  void operator()(const ops::FillObsolete&) {
    fill(FillRule::NonZero);
    finish();
  }
  void operator()(const ops::FillEvenOdd&) {
    fill(FillRule::EvenOdd);
    finish();
  }
  void operator()(const ops::FillStroke&) {
    // Fill and stroke read the same path, which is why only `finish` clears it; the stroke comes
    // second so that it lies over the fill.
    fill(FillRule::NonZero);
    ctx.stroke_path(device);
    finish();
  }
  void operator()(const ops::FillStrokeEvenOdd&) {
    fill(FillRule::EvenOdd);
    ctx.stroke_path(device);
    finish();
  }
  void operator()(const ops::CloseFillStroke&) {
    path_close(ctx);
    fill(FillRule::NonZero);
    ctx.stroke_path(device);
    finish();
  }
  void operator()(const ops::CloseFillStrokeEvenOdd&) {
    path_close(ctx);
    fill(FillRule::EvenOdd);
    ctx.stroke_path(device);
    finish();
  }
  // Paints nothing, yet must still go through `finish`: in `0 0 10 10 re W n` this is the step
  // that applies the clip and drops the rectangle.
  void operator()(const ops::EndPath&) { finish(); }
  // Only records the rule. The next painting operator still paints under the old clip, and its
  // `finish` then applies the new one; a second W or W* before that replaces the rule.
  void operator()(const ops::Clip&) { ctx.pending_clip = FillRule::NonZero; }
  void operator()(const ops::ClipEvenOdd&) { ctx.pending_clip = FillRule::EvenOdd; }

  // Colour.
  void operator()(const ops::StrokeColorSpace& op) {
    if (op.name != nullptr) set_color_space(ctx, resources, *op.name, ColorSide::Stroke);
  }
  void operator()(const ops::FillColorSpace& op) {
    if (op.name != nullptr) set_color_space(ctx, resources, *op.name, ColorSide::Fill);
  }
  void operator()(const ops::StrokeColor& op) { set_color_components(state(), ColorSide::Stroke, op.components); }
  void operator()(const ops::FillColor& op) { set_color_components(state(), ColorSide::Fill, op.components); }
  void operator()(const ops::StrokeColorNamed& op) { set_color_named(ctx, resources, op.operands, ColorSide::Stroke); }
  void operator()(const ops::FillColorNamed& op) { set_color_named(ctx, resources, op.operands, ColorSide::Fill); }
  void operator()(const ops::StrokeGray& op) {
    set_device_color(state(), ColorSide::Stroke, ColorSpace::device_gray(), components({op.gray}));
  }
  void operator()(const ops::FillGray& op) {
    set_device_color(state(), ColorSide::Fill, ColorSpace::device_gray(), components({op.gray}));
  }
  void operator()(const ops::StrokeRgb& op) {
    set_device_color(state(), ColorSide::Stroke, ColorSpace::device_rgb(), components({op.r, op.g, op.b}));
  }
  void operator()(const ops::FillRgb& op) {
    set_device_color(state(), ColorSide::Fill, ColorSpace::device_rgb(), components({op.r, op.g, op.b}));
  }
  void operator()(const ops::StrokeCmyk& op) {
    set_device_color(state(), ColorSide::Stroke, ColorSpace::device_cmyk(), components({op.c, op.m, op.y, op.k}));
  }
  void operator()(const ops::FillCmyk& op) {
    set_device_color(state(), ColorSide::Fill, ColorSpace::device_cmyk(), components({op.c, op.m, op.y, op.k}));
  }

  // XObjects, shadings and inline images.
  void operator()(const ops::PaintShading& op) {
    if (op.name != nullptr) paint_shading(ctx, resources, *op.name, device);
  }
  void operator()(const ops::PaintXObject& op) {
    if (op.name == nullptr) return;
    const auto stream = resources.get_xobject(op.name->bytes());
    if (!stream) return;
    // The transfer functions are taken from the state in force at this Do, so a later change does
    // not affect the object loaded here.
    auto xobject = load_xobject(*stream, ctx.settings.warning_sink, ctx.cache.objects, state().transfer);
    if (!xobject) return;
    if (const auto* form = std::get_if<FormXObject>(&*xobject)) {
      ctx.draw_form(resources, *form, device);
    } else {
      // `std::get` throws if the variant holds anything but an image, so another kind of XObject
      // would need its own branch before this one.
      ctx.draw_image(std::get<ImageXObject>(*xobject), device);
    }
  }
  void operator()(const ops::PaintInlineImage& op) {
    if (op.image == nullptr) return;
    if (const auto image = load_inline_image(ctx, resources, *op.image)) ctx.draw_image(*image, device);
  }

  // Text state and positioning.
  void operator()(const ops::CharSpacing& op) { state().char_spacing = f32(op.spacing); }
  void operator()(const ops::WordSpacing& op) { state().word_spacing = f32(op.spacing); }
  // The percentage is stored as given: `50 Tz` leaves 50 here, not 0.5.
  void operator()(const ops::HorizontalScaling& op) { state().horizontal_scaling = f32(op.scale); }
  void operator()(const ops::TextLeading& op) { state().leading = f32(op.leading); }
  void operator()(const ops::TextFont& op) {
    if (op.font != nullptr) select_font(ctx, resources, *op.font, f32(op.size));
  }
  void operator()(const ops::TextRenderMode& op) {
    const std::int64_t mode = op.mode.as_i64();
    // The range is checked on the 64-bit value before narrowing, since 259 cast to a byte would
    // become mode 3. As written, 3 stays 3, while -1, 8 and 259 all become 0.
    state().render_mode = (mode >= 0 && mode <= 7) ? static_cast<std::uint8_t>(mode) : 0;
  }
  void operator()(const ops::TextRise& op) { state().rise = f32(op.rise); }
  void operator()(const ops::BeginText&) {
    state().text_matrix = kIdentityMatrix;
    state().line_matrix = kIdentityMatrix;
  }
  void operator()(const ops::EndText&) {
    GraphicsState& s = state();
    // With no segment gathered, no clip is pushed and the current one stays in force.
    if (has_segment(s.text_clip)) {
      // Works on a copy, brought by the CTM into device space, which is what `push_clip` expects.
      Path clip = s.text_clip;
      transform_path(clip, s.ctm);
      ctx.push_clip(device, std::move(clip), FillRule::NonZero);
    }
    // Runs even when no clip was pushed, so that nothing gathered in this text object reaches the
    // next one.
    ctx.top().text_clip.clear();
  }
  void operator()(const ops::TextMove& op) { move_text_line(state(), op.tx.as_f64(), op.ty.as_f64()); }
  void operator()(const ops::TextMoveSetLeading& op) {
    // The sign is flipped so that later line moves repeat this one: `0 -14 TD` moves down 14 and
    // sets the leading to 14.
    state().leading = -f32(op.ty);
    move_text_line(state(), op.tx.as_f64(), op.ty.as_f64());
  }
  void operator()(const ops::TextMatrix& op) {
    // Replaces both matrices instead of multiplying into them. The line matrix keeps the start of
    // the line while showing text advances the text matrix.
    state().line_matrix = matrix(op.m);
    state().text_matrix = state().line_matrix;
  }
  void operator()(const ops::TextNextLine&) { next_text_line(state()); }

  // Text showing.
  void operator()(const ops::ShowText& op) {
    ensure_font();
    show(op.text);
  }
  void operator()(const ops::NextLineShowText& op) {
    // The line move happens even when the string operand is null.
    next_text_line(state());
    show(op.text);
  }
  void operator()(const ops::NextLineShowTextSpaced& op) {
    // Both spacings are written to the state, so they stay in force for later strings, not just
    // this one.
    state().word_spacing = f32(op.word_spacing);
    state().char_spacing = f32(op.char_spacing);
    next_text_line(state());
    show(op.text);
  }
  void operator()(const ops::ShowTextArray& op) {
    // Comes before the null check, so even a TJ without an array installs the fallback font.
    ensure_font();
    if (op.array == nullptr) return;
    auto elements = op.array->iter();
    // Elements must run in order, as each one moves the text position for the next: `[(A) 120
    // (B)]` shows A, adjusts by 120, then shows B. Elements that are neither string nor number are
    // skipped.
    while (const auto element = elements.next_object()) {
      if (const auto* text = element->as_string()) {
        show(text);
      } else if (const auto* number = element->as_number()) {
        adjust_text_position(state(), number->as_f64());
      }
    }
  }

  // Marked content.
  void operator()(const ops::BeginMarked&) { push_unchanged_visibility(ctx.visibility); }
  void operator()(const ops::BeginMarkedProperties& op) { begin_marked_content(ctx, resources, op.properties); }
  void operator()(const ops::EndMarked&) { end_marked_content(ctx); }

  // BX, EX, ri, i, d0, d1, MP, DP and unknown operators change nothing.
  template <typename Ignored>
  void operator()(const Ignored&) noexcept {}
};

}  // namespace detail

// Runs `content` with `resources` (those of the page or form the content belongs to) in
// `context` on `device`. The stream works on a copy of the top state; on exit the state stack
// is restored to the depth it had on entry, so unbalanced q inside the stream cannot leak.
// A set cancellation flag stops the run before its next operation.
template <ContentDevice Device>
void interpret_content(pdf_syntax::ContentOpIter& ops, const SyntaxResources& resources, InterpreterContext& context,
                       Device& device) {
  // Declared first so that it is destroyed last: the job's counters stay current through the
  // closing restores.
  const LimitsScope job_limits(context.limits);
  // Read before the save so that the working copy is popped too: entered at depth 1, the save
  // makes 2, two unmatched q make 4, and the closing loop returns to 1.
  const std::size_t entry_depth = context.states.size();
  context.save_state();
  detail::OperatorDispatch<Device> dispatch{context, device, resources};
  while (const auto op = ops.next_op()) {
    // Leaves the loop instead of returning, so the states and clips pushed so far are still
    // unwound on the device.
    if (context.settings.cancelled()) break;
    std::visit(dispatch, *op);
  }
  while (context.states.size() > entry_depth) context.restore_state(device);
}

// For callers holding raw bytes: makes an iterator for this one run. The bytes must stay alive
// until the call returns.
template <ContentDevice Device>
void interpret_content(std::span<const std::uint8_t> content, const SyntaxResources& resources,
                       InterpreterContext& context, Device& device) {
  pdf_syntax::ContentOpIter ops(content);
  interpret_content(ops, resources, context, device);
}

}  // namespace quirelet::pdf_interpret
