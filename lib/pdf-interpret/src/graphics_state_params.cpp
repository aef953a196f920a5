// Applying an ExtGState dictionary entry by entry to the current graphics state.
#include "quirelet/pdf-interpret/graphics_state_params.hpp"

#include <array>
#include <cmath>

#include "quirelet/pdf-interpret/content_operators.hpp"
#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/pdf-interpret/typed_access.hpp"
#include "soft_mask.hpp"

namespace quirelet::pdf_interpret {
namespace {

using pdf_syntax::SyntaxName;
using pdf_syntax::SyntaxObject;

// The order is part of the contract: parse_blend_mode casts an index in this table straight to
// BlendMode, so the enumerators must follow the same sequence. "Multiply" at index 1, for
// instance, becomes the enumerator with value 1.
constexpr std::array<std::string_view, 16> kBlendModes = {
    "Normal",    "Multiply",  "Screen",     "Overlay",   "Darken", "Lighten",    "ColorDodge", "ColorBurn",
    "HardLight", "SoftLight", "Difference", "Exclusion", "Hue",    "Saturation", "Color",      "Luminosity",
};

// Expects an array of the form [[3 5] 0]: the dash lengths, then the phase. The state is written
// only once both parts have been read, so a malformed entry leaves the previous dash in force. An
// empty inner array is accepted and replaces the pattern with an empty one.
void set_dash_entry(GraphicsState& state, const pdf_syntax::SyntaxArray& value) {
  SyntaxArrayIter outer = value.iter();
  const std::optional<SyntaxObject> lengths = outer.next_object();
  if (!lengths || lengths->as_array() == nullptr) return;
  const std::optional<float> phase = outer.next_f32();
  if (!phase) return;
  DashArray dashes;
  SyntaxArrayIter inner = lengths->as_array()->iter();
  // A zero-length dash would draw nothing at all; it is kept as a hairline dash instead.
  while (const std::optional<float> length = inner.next_f32()) dashes.push_back(*length == 0.0F ? 0.01F : *length);
  state.dash_array = std::move(dashes);
  state.dash_phase = *phase;
}

// Falls back to Normal for an unknown name and for values that are neither a name nor an array. In
// an array the first name the table knows wins, so [Foo Multiply Screen] gives Multiply.
BlendMode blend_mode_of(const SyntaxObject& value) {
  if (const SyntaxName* name = value.as_name()) return parse_blend_mode(name->as_str()).value_or(BlendMode::Normal);
  if (const pdf_syntax::SyntaxArray* array = value.as_array()) {
    SyntaxArrayIter names = array->iter();
    while (const std::optional<SyntaxName> name = names.next_name()) {
      if (const std::optional<BlendMode> mode = parse_blend_mode(name->as_str())) return *mode;
    }
  }
  return BlendMode::Normal;
}

// The transfer a TR or TR2 value asks for; none when the entry is to be ignored.
std::optional<TransferFunctions> transfer_of(const SyntaxObject& value) {
  // The spelling of the name isn't looked at: whichever name is given yields a default
  // TransferFunctions, which then replaces the transfer in force.
  if (value.as_name() != nullptr) return TransferFunctions{};
  if (const pdf_syntax::SyntaxArray* array = value.as_array()) {
    // The array form needs four usable functions. If an element is missing or fails to load, the
    // whole entry is ignored rather than applied in part; elements after the fourth are not read.
    std::array<SharedFunction, 4> functions;
    SyntaxArrayIter elements = array->iter();
    for (SharedFunction& function : functions) {
      const std::optional<SyntaxObject> element = elements.next_object();
      if (!element) return std::nullopt;
      function = PdfFunction::from_object(*element);
      if (!function) return std::nullopt;
    }
    return TransferFunctions{std::move(functions)};
  }
  SharedFunction function = PdfFunction::from_object(value);
  if (!function) return std::nullopt;
  return TransferFunctions{std::move(function)};
}

std::optional<RenderFont> load_font_dict(const InterpreterContext& context, const pdf_syntax::SyntaxDict& dict) {
  const InterpreterSettings& settings = context.settings;
  if (context.cache.fonts)
    return RenderFont::load(*context.cache.fonts, settings.font_resolver, settings.cmap_resolver, dict);
  // Without a shared cache the font is loaded through a temporary one that ends with this call, so
  // nothing is reused by later loads.
  FontCache scratch;
  return RenderFont::load(scratch, settings.font_resolver, settings.cmap_resolver, dict);
}

void set_font_entry(InterpreterContext& context, const pdf_syntax::SyntaxArray& value) {
  SyntaxArrayIter elements = value.iter();
  const std::optional<SyntaxObject> font = elements.next_object();
  if (!font || font->as_dict() == nullptr) return;
  const std::optional<float> size = elements.next_f32();
  if (!size) return;
  // Both the dictionary and the size have been read by now, so a malformed array costs no load and
  // changes nothing. A failed load, on the other hand, still sets the size and stores the empty
  // result in place of the previous font.
  std::optional<RenderFont> loaded = load_font_dict(context, *font->as_dict());
  GraphicsState& state = context.top();
  state.font_size = *size;
  state.font = std::move(loaded);
}

void set_soft_mask_entry(InterpreterContext& context, const pdf_syntax::SyntaxDict& dict,
                         const pdf_syntax::SyntaxResources& resources) {
  const std::optional<SyntaxObject> value = dict.get_object(SyntaxName::copy_of(std::string_view("SMask")));
  if (!value) return;
  if (const SyntaxName* name = value->as_name()) {
    // The name None removes the current mask; other names leave it as it was.
    if (*name == "None") context.top().soft_mask.reset();
    return;
  }
  const pdf_syntax::SyntaxDict* mask = value->as_dict();
  // A value that is neither a name nor a dictionary clears the mask. In an assignment the right
  // side is evaluated first, so top() is looked up only after build_soft_mask, which works on the
  // same context, has returned.
  context.top().soft_mask = mask != nullptr ? build_soft_mask(*mask, context, resources) : nullptr;
}

// Applies one dictionary entry to the top state. Keys without a branch here are passed over, and
// for most entries a value of the wrong type leaves the old setting alone.
void apply_entry(const pdf_syntax::SyntaxDict& dict, const SyntaxName& key, InterpreterContext& context,
                 const pdf_syntax::SyntaxResources& resources) {
  const std::string_view text = key.as_str();
  GraphicsState& state = context.top();
  if (text == "LW" || text == "ML" || text == "CA" || text == "ca") {
    const std::optional<float> value = get_f32_by_name(dict, key);
    if (!value) return;
    if (text == "LW") state.line_width = *value;
    if (text == "ML") state.miter_limit = *value;
    if (text == "CA") state.stroke_alpha = *value;
    if (text == "ca") state.fill_alpha = *value;
  } else if (text == "LC" || text == "LJ") {
    const std::optional<pdf_syntax::SyntaxNumber> value = get_number_by_name(dict, key);
    if (!value) return;
    if (text == "LC") state.line_cap = line_cap_from(value->as_i64());
    if (text == "LJ") state.line_join = line_join_from(value->as_i64());
  } else if (text == "D") {
    if (const std::optional<pdf_syntax::SyntaxArray> value = get_array_by_name(dict, key))
      set_dash_entry(state, *value);
  } else if (text == "BM") {
    const std::optional<SyntaxObject> value = dict.get_object(key);
    // Unlike the numeric entries, a blend mode that can't be fetched is reset to Normal instead of
    // being kept.
    state.blend_mode = value ? blend_mode_of(*value) : BlendMode::Normal;
  } else if (text == "TR" || text == "TR2") {
    // TR2 wins whenever it is there, even when its value then fails.
    const std::string_view used = dict.contains_key("TR2") ? "TR2" : "TR";
    // With both keys present this branch runs twice and reads TR2 each time, so the result doesn't
    // depend on the order of the keys.
    const std::optional<SyntaxObject> value = dict.get_object(SyntaxName::copy_of(used));
    if (!value) return;
    if (std::optional<TransferFunctions> transfer = transfer_of(*value)) state.transfer = std::move(*transfer);
  } else if (text == "Font") {
    if (const std::optional<pdf_syntax::SyntaxArray> value = get_array_by_name(dict, key)) {
      set_font_entry(context, *value);
    }
  } else if (text == "SMask") {
    set_soft_mask_entry(context, dict, resources);
  }
}

}  // namespace

// The match is exact and case-sensitive: "Multiply" is found, "multiply" gives none. The caller
// picks the fallback, which lets blend_mode_of go on to the next name in an array.
std::optional<BlendMode> parse_blend_mode(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kBlendModes.size(); ++i) {
    if (kBlendModes[i] == name) return static_cast<BlendMode>(i);
  }
  return std::nullopt;
}

void apply_ext_gstate(const pdf_syntax::SyntaxDict& dict, InterpreterContext& context,
                      const pdf_syntax::SyntaxResources& resources) {
  const pdf_syntax::DictKeyMap* keys = dict.key_map();
  // apply_entry takes a reference to the top state straight away, so an empty stack has to be
  // turned away before the loop.
  if (keys == nullptr || context.states.empty()) return;
  for (const auto& entry : keys->entries()) apply_entry(dict, entry.first, context, resources);
}

}  // namespace quirelet::pdf_interpret
