// Loading Pattern resources into the record the graphics state keeps.
#include <cmath>

#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "quirelet/pdf-interpret/pattern.hpp"
#include "quirelet/pdf-interpret/shading_resource.hpp"
#include "quirelet/pdf-interpret/typed_access.hpp"

namespace quirelet::pdf_interpret {

namespace {

using pdf_syntax::SyntaxDict;

constexpr float kMinStep = 1.0F / 256.0F;

// A missing or unreadable Matrix entry counts as the identity.
Matrix matrix_of(const SyntaxDict& dict) {
  return get_matrix(dict, "Matrix").value_or(kIdentityMatrix);
}

std::optional<Pattern> shading_pattern(const SyntaxDict& dict, const InterpreterContext& context) {
  // The fill alpha is copied at load time, so the pattern keeps this number even if the state's
  // alpha changes afterwards.
  const float opacity = context.top().fill_alpha;
  const auto object = dict.get_object(pdf_syntax::SyntaxName::copy_of("Shading"));
  if (!object) return std::nullopt;
  std::shared_ptr<const Shading> shading = load_shading_object(*object, context.cache.objects);
  if (!shading) return std::nullopt;
  // The pattern's own ExtGState is deliberately not applied.
  return Pattern{ShadingPattern{{}, std::move(shading), matrix_of(dict), opacity}};
}

// The step may be a direct number or a reference, and a reference is resolved through the
// dictionary's own context. An absent entry gives nothing, which makes tiling_pattern refuse the
// pattern.
std::optional<float> step_of(const SyntaxDict& dict, std::string_view key) {
  const auto raw = get_f32_raw(dict, key);
  if (!raw) return std::nullopt;
  if (raw->is_ref()) return dict.context().resolve_f32(raw->ref());
  return raw->value();
}

// A step too small to tile with is refused; NaN is let through.
bool usable_step(float step) noexcept {
  // The test is written as a negated comparison because a NaN makes <= false and so comes out
  // usable; abs(step) > kMinStep would refuse it. The sign does not matter: -0.5 is usable, while
  // exactly 1/256 is not.
  return !(std::abs(step) <= kMinStep);
}

// Keeps the colour that an uncoloured tiling is painted with. In a Pattern space the components
// belong to the underlying space, so Pattern over DeviceRGB with 1, 0, 0 is kept as DeviceRGB red.
// Without an underlying space the components are paired with device gray.
PlainColor captured(const SharedColorSpace& space, const ColorComponents& components, float alpha) {
  SharedColorSpace kept = ColorSpace::device_gray();
  if (space && space->kind() == ColorSpaceKind::Pattern) {
    const auto& pattern_space = std::get<PatternSpace>(space->value());
    if (pattern_space.underlying) kept = pattern_space.underlying;
  }
  return PlainColor{std::move(kept), components, alpha};
}

// Takes a snapshot of everything drawing the cell will need, as the graphics state may have moved
// on by then. Required entries are checked before the state is read, and any that is missing or
// unusable refuses the whole pattern.
std::optional<Pattern> tiling_pattern(const pdf_syntax::SyntaxStream& stream, const InterpreterContext& context,
                                      const pdf_syntax::SyntaxResources& resources) {
  const SyntaxDict& dict = stream.dict;
  auto tiling = std::make_shared<TilingPattern>();
  tiling->cache_key = font_dict_key(dict);
  const auto bbox = dict.get_rect("BBox");
  if (!bbox) return std::nullopt;
  const auto x_step = step_of(dict, "XStep");
  if (!x_step) return std::nullopt;
  const auto y_step = step_of(dict, "YStep");
  if (!y_step || !usable_step(*x_step) || !usable_step(*y_step)) return std::nullopt;
  // A cell without width or height has nothing to repeat: 10 by 0 is refused.
  if ((bbox->x1 - bbox->x0) * (bbox->y1 - bbox->y0) == 0.0) return std::nullopt;
  const auto paint_type = dict.get_u8("PaintType");
  if (!paint_type) return std::nullopt;
  const GraphicsState& state = context.top();
  tiling->resources = resources.clone();
  tiling->cache = context.cache;
  if (!context.clip_bounds.empty()) tiling->clip_rect = context.clip_bounds.back();
  tiling->bbox = Rect{bbox->x0, bbox->y0, bbox->x1, bbox->y1};
  tiling->matrix = matrix_of(dict);
  tiling->settings = context.settings;
  tiling->stream = stream;
  // The loader is not told whether the pattern will fill or stroke, so both colours are kept.
  tiling->stroke_color = captured(state.stroke_color_space, state.stroke_components, state.stroke_alpha);
  tiling->fill_color = captured(state.fill_color_space, state.fill_components, state.fill_alpha);
  tiling->document = context.xref;
  tiling->x_step = *x_step;
  tiling->y_step = *y_step;
  // Counts nesting: a pattern loaded by a context at depth 0 gets 1, and the number grows with
  // each pattern inside a pattern.
  tiling->depth = context.depth + 1;
  // Every value other than 1 counts as uncoloured.
  tiling->is_colored = *paint_type == 1;
  return Pattern{std::move(tiling)};
}

}  // namespace

std::optional<Pattern> load_pattern(const pdf_syntax::SyntaxObject& object, const InterpreterContext& context,
                                    const pdf_syntax::SyntaxResources& resources) {
  // The kind of object decides, not its PatternType entry: a tiling needs a content stream, while
  // a shading pattern is a plain dictionary. A stream has to be passed on whole, since its
  // dictionary alone could not be drawn.
  if (const auto* stream = object.as_stream()) return tiling_pattern(*stream, context, resources);
  if (const auto* dict = object.as_dict()) return shading_pattern(*dict, context);
  return std::nullopt;
}

}  // namespace quirelet::pdf_interpret
