/*
 * Applies content-stream operators to the interpreter's state: colour, font and text operators
 * change the graphics state at the top of the context, path operators extend the context's path,
 * and marked content works on its visibility stack. Fill and stroke share one implementation
 * through ColorSide, which small selectors turn into a reference to the right field. Colour space,
 * components and pattern together describe one colour, so the setters update them together. A
 * colour space, pattern or font that cannot be found leads to a fallback, not an error.
 */
#include "quirelet/pdf-interpret/content_operators.hpp"

#include <string_view>
#include <utility>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-interpret/pattern.hpp"
#include "quirelet/pdf-syntax/array.hpp"

namespace quirelet::pdf_interpret {

namespace {

std::string_view as_key(const SyntaxName& name) noexcept {
  const auto bytes = name.bytes();
  return base::text_view(bytes);
}

SharedColorSpace& space_of(GraphicsState& state, ColorSide side) noexcept {
  return side == ColorSide::Fill ? state.fill_color_space : state.stroke_color_space;
}
ColorComponents& components_of(GraphicsState& state, ColorSide side) noexcept {
  return side == ColorSide::Fill ? state.fill_components : state.stroke_components;
}
std::shared_ptr<const Pattern>& pattern_of(GraphicsState& state, ColorSide side) noexcept {
  return side == ColorSide::Fill ? state.fill_pattern : state.stroke_pattern;
}

ColorComponents components_from(std::span<const SyntaxNumber> numbers) {
  ColorComponents components;
  for (const SyntaxNumber& n : numbers) components.push_back(static_cast<float>(n.as_f64()));
  return components;
}

// The optional-content reference a dictionary's OC entry holds, when written as a reference.
void enter_referenced_group(InterpreterContext& context, const SyntaxDict& holder, std::string_view key) {
  const auto id = holder.get_ref(key);
  // Even without a group one entry goes on the stack, because end_marked_content pops one for each
  // closing operator; skipping the push would drop the entry of an enclosing sequence.
  if (!id) {
    push_unchanged_visibility(context.visibility);
    return;
  }
  // Content-stream dictionaries are read without the document, so the reference is resolved
  // through the context's own.
  const SyntaxDict group = context.document_context().resolve_dict(*id).value_or(SyntaxDict());
  context.optional_content.enter_group(context.visibility, group, *id);
}

// A font cache that lives for one lookup, for a context whose cache has no font map.
std::optional<RenderFont> load_font(InterpreterContext& context, const SyntaxDict& dict) {
  const InterpreterSettings& settings = context.settings;
  if (context.cache.fonts)
    return RenderFont::load(*context.cache.fonts, settings.font_resolver, settings.cmap_resolver, dict);
  FontCache scratch;
  return RenderFont::load(scratch, settings.font_resolver, settings.cmap_resolver, dict);
}

}  // namespace

LineCap line_cap_from(std::int64_t value) noexcept {
  switch (value) {
    case 1: return LineCap::Round;
    case 2: return LineCap::ProjectingSquare;
    default: return LineCap::Butt;
  }
}

LineJoin line_join_from(std::int64_t value) noexcept {
  switch (value) {
    case 1: return LineJoin::Round;
    case 2: return LineJoin::Bevel;
    default: return LineJoin::Miter;
  }
}

void set_dash(GraphicsState& state, const pdf_syntax::SyntaxArray& array, float phase) {
  DashArray dashes;
  auto elements = array.iter();
  while (const auto value = elements.next_f32()) dashes.push_back(*value);
  state.dash_array = std::move(dashes);
  state.dash_phase = phase;
}

void set_device_color(GraphicsState& state, ColorSide side, SharedColorSpace space, ColorComponents components) {
  space_of(state, side) = std::move(space);
  components_of(state, side) = std::move(components);
  pattern_of(state, side).reset();
}

void set_color_space(InterpreterContext& context, const SyntaxResources& resources, const SyntaxName& name,
                     ColorSide side) {
  std::optional<SharedColorSpace> space = ColorSpace::from_name(name.bytes());
  // Built-in names win over the resources: an entry called DeviceRGB there is not consulted. A
  // name found in neither place selects DeviceGray.
  if (!space) space = InterpreterCache::get_color_space(context, resources, name.bytes());
  SharedColorSpace chosen = (space && *space) ? std::move(*space) : ColorSpace::device_gray();
  GraphicsState& state = context.top();
  // A Pattern space keeps the pattern an earlier scn selected.
  if (chosen->kind() != ColorSpaceKind::Pattern) pattern_of(state, side).reset();
  components_of(state, side) = chosen->initial_color();
  space_of(state, side) = std::move(chosen);
}

void set_color_components(GraphicsState& state, ColorSide side, const pdf_syntax::NumberList& numbers) {
  components_of(state, side) = components_from(numbers.items());
  pattern_of(state, side).reset();
}

void set_color_named(InterpreterContext& context, const SyntaxResources& resources,
                     const pdf_syntax::ColorOperands& operands, ColorSide side) {
  GraphicsState& state = context.top();
  components_of(state, side) = components_from(operands.numbers.items());
  // The pattern captures the state as it is now, the new components included.
  std::optional<Pattern> pattern;
  if (operands.pattern != nullptr) {
    if (const auto object = resources.get_pattern(operands.pattern->bytes()))
      pattern = load_pattern(*object, context, resources);
  }
  if (pattern) {
    // load_pattern had the context in hand, so the top state is fetched again rather than reached
    // through `state`, which would be stale if the state stack had changed.
    pattern_of(context.top(), side) = std::make_shared<const Pattern>(std::move(*pattern));
  } else {
    // A pattern that is not named, not found or not loadable also clears the earlier one.
    pattern_of(context.top(), side).reset();
  }
}

void install_default_font(InterpreterContext& context) {
  context.top().font = RenderFont::default_font(context.settings.font_resolver);
}

void select_font(InterpreterContext& context, const SyntaxResources& resources, const SyntaxName& name, float size) {
  context.top().font_size = size;
  const auto dict = resources.get_font(name.bytes());
  if (!dict) {
    install_default_font(context);
    return;
  }
  // A dictionary that is found but does not load leaves the font empty; the default font stands in
  // for a missing dictionary.
  context.top().font = load_font(context, *dict);
}

// A state without a font counts as vertical, which makes adjust_text_position shift along y.
bool writes_vertically(const GraphicsState& state) noexcept {
  return !state.font || !state.font->is_horizontal();
}

// Starts a line at an offset from the start of the current line, not from where the last glyph
// ended. The offset is in the line matrix's own units: with {2, 0, 0, 2, 100, 700}, a move by (10,
// -5) starts the line at (120, 690). Resetting text_matrix discards the advance of text already
// shown.
void move_text_line(GraphicsState& state, double tx, double ty) noexcept {
  state.line_matrix = multiply(Matrix{1, 0, 0, 1, tx, ty}, state.line_matrix);
  state.text_matrix = state.line_matrix;
}

void next_text_line(GraphicsState& state) noexcept {
  move_text_line(state, 0, -static_cast<double>(state.leading));
}

// `amount` is in thousandths of the font size and is subtracted: 250 at size 12 and 100 percent
// horizontal scaling shifts x by -3. Vertical writing ignores the scaling. line_matrix is left
// alone, so the next line is still measured from this line's start.
void adjust_text_position(GraphicsState& state, double amount) noexcept {
  const double size = state.font_size;
  const Matrix shift = writes_vertically(state)
                           ? Matrix{1, 0, 0, 1, 0, -amount / 1000.0 * size}
                           : Matrix{1, 0, 0, 1, -amount / 1000.0 * size * state.horizontal_scaling / 100.0, 0};
  state.text_matrix = multiply(shift, state.text_matrix);
}

void begin_marked_content(InterpreterContext& context, const SyntaxResources& resources,
                          const pdf_syntax::SyntaxObject* properties) {
  if (properties != nullptr) {
    if (const SyntaxDict* dict = properties->as_dict()) return enter_referenced_group(context, *dict, "OC");
    if (const auto* stream = properties->as_stream()) return enter_referenced_group(context, stream->dict, "OC");
    if (const SyntaxName* name = properties->as_name()) {
      // A name is used as a key of the Properties table itself, so its entry must be a reference
      // to count as a group; an inline dictionary is searched for its OC entry instead.
      if (const auto& table = resources.properties()) return enter_referenced_group(context, *table, as_key(*name));
    }
  }
  push_unchanged_visibility(context.visibility);
}

void end_marked_content(InterpreterContext& context) noexcept {
  // An unmatched closing operator is ignored; pop_back on an empty container would be undefined
  // behaviour.
  if (!context.visibility.empty()) context.visibility.pop_back();
}

void path_move_to(InterpreterContext& context, Point p) {
  context.current_point = p;
  context.subpath_start = p;
  context.path.emplace_back(path_el::MoveTo{p});
}

void path_line_to(InterpreterContext& context, Point p) {
  if (context.path.empty()) return;
  // A zero-length line would vanish in the rasteriser; nudging it keeps round caps visible.
  const Point end = p == context.current_point ? Point{p.x + 0.0001, p.y} : p;
  context.path.emplace_back(path_el::LineTo{end});
  // Keeps the true point, not the nudged one, so that repeated zero-length lines are each
  // recognised and the offset does not add up.
  context.current_point = p;
}

void path_curve_to(InterpreterContext& context, Point c1, Point c2, Point end) {
  if (context.path.empty()) return;
  context.path.emplace_back(path_el::CurveTo{c1, c2, end});
  context.current_point = end;
}

// A repeated close, or a path in which has_segment finds nothing to close, is left alone.
// Otherwise the current point returns to the subpath's start, where a following line begins.
void path_close(InterpreterContext& context) {
  if (context.path.empty() || std::holds_alternative<path_el::ClosePath>(context.path.back())) return;
  if (!has_segment(context.path)) return;
  context.path.emplace_back(path_el::ClosePath{});
  context.current_point = context.subpath_start;
}

void path_rectangle(InterpreterContext& context, double x, double y, double width, double height) {
  append_rect_path(context.path, Rect{x, y, x + width, y + height});
}

std::optional<XObject> load_xobject(const pdf_syntax::SyntaxStream& stream, const SharedWarningSink& warning_sink,
                                    const std::shared_ptr<SharedValueCache>& cache, TransferFunctions transfer) {
  const auto subtype = stream.dict.get_name("Subtype");
  if (!subtype) return std::nullopt;
  if (*subtype == "Form") {
    auto form = FormXObject::load(stream);
    if (!form) return std::nullopt;
    return XObject(std::in_place_type<FormXObject>, std::move(*form));
  }
  if (*subtype == "Image") {
    // No resolver is passed here, while load_inline_image supplies one for names that refer to the
    // resources.
    auto image = load_image_header(stream, warning_sink, cache, std::move(transfer), nullptr);
    if (!image) return std::nullopt;
    return XObject(std::in_place_type<ImageXObject>, std::move(*image));
  }
  return std::nullopt;
}

std::optional<ImageXObject> load_inline_image(const InterpreterContext& context, const SyntaxResources& resources,
                                              const pdf_syntax::SyntaxStream& image) {
  // An inline image may name a colour space from the resources. The lambda captures by reference
  // and is handed over by address, so it is valid only until this function returns.
  const ColorSpaceResolver by_resource = [&](std::span<const std::uint8_t> name) {
    return InterpreterCache::get_color_space(context, resources, name);
  };
  return load_image_header(image, context.settings.warning_sink, context.cache.objects, context.top().transfer,
                           &by_resource);
}

}  // namespace quirelet::pdf_interpret
