// Pushing items under the run's limits, notes, inherited styles and contexts, typefaces and
// unique partial names.
#include "quirelet/xfa/layout_state.hpp"

#include <bit>
#include <functional>

#include "../text.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::xfa {

// Each step folds the running hash back in through its shifts, so the order of the fields matters:
// swapping the width bits and the depth gives a different result. The width enters as its bit
// pattern, so a width that is not a number still hashes alike each time its bits are the same.
std::size_t MeasureKeyHash::operator()(const MeasureKey& key) const noexcept {
  std::size_t h = std::hash<const void*>{}(key.node);
  h ^= std::hash<std::uint64_t>{}(key.width_bits) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  h ^= std::hash<std::size_t>{}(key.depth) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

LayoutContext base_layout_context(std::string som_path) {
  return LayoutContext{InheritedStyle{}, std::move(som_path)};
}

// Counts an item against the run's limits and then appends it to the last page. With no page
// started the item is dropped and the call still succeeds, but it has been counted.
std::expected<void, XfaError> push_placed_item(XfaLayoutState& state, PlacedItem item) {
  // Measuring itself never fails: past the limit it returns rough sizes at once. This check turns
  // that state into an error before a page is filled from such sizes.
  if (state.measure_count > kMaxMeasurements)
    return std::unexpected(XfaError::Message{"the form is nested too deeply to lay out"});
  ++state.placed_count;
  if (state.placed_count > kMaxPlacedItems)
    return std::unexpected(XfaError::Message{"the form has too many objects to lay out"});
  if (state.pages.empty()) return {};
  state.pages.back().items.push_back(std::move(item));
  return {};
}

void add_layout_note(XfaLayoutState& state, std::string_view text) {
  // The set decides whether a text is new, so a note repeated for every row is listed once. When
  // kMaxLayoutNotes are held, further texts are left out of the list without an error.
  auto [it, inserted] = state.note_set.emplace(text);
  if (inserted && state.notes.size() < kMaxLayoutNotes) state.notes.emplace_back(text);
}

InheritedStyle derive_inherited_style(const InheritedStyle& parent, const XfaFont& font, const XfaPara& para) {
  InheritedStyle style = parent;
  if (font.typeface) style.typeface = *font.typeface;
  if (font.size) style.font_size = *font.size;
  if (font.color) style.colour = *font.color;
  if (font.weight != XfaTriState::Unset) style.weight = font.weight;
  if (font.posture != XfaTriState::Unset) style.posture = font.posture;
  if (font.underline != XfaTriState::Unset) style.underline = font.underline;
  if (para.line_height) style.line_height = para.line_height;
  if (para.margin_left) style.margin_left = *para.margin_left;
  if (para.margin_right) style.margin_right = *para.margin_right;
  if (para.space_above) style.space_above = *para.space_above;
  if (para.space_below) style.space_below = *para.space_below;
  if (para.text_indent) style.text_indent = *para.text_indent;
  if (para.v_align) style.v_align = *para.v_align;
  if (para.h_align) style.h_align = *para.h_align;
  return style;
}

InheritedStyle derive_inherited_style(const InheritedStyle& parent, const XfaNodeCommon& node) {
  return derive_inherited_style(parent, node.font, node.para);
}

// The path grows by one step for a named node: under "form[0]", a node named "row" with index 2
// gives "form[0].row[2]". An unnamed node adds no step, so its children's paths continue straight
// from the parent's. occurrence_count later parses this path to find matching data.
LayoutContext derive_layout_context(const LayoutContext& parent, const XfaNodeCommon& node, std::uint64_t index) {
  LayoutContext context{derive_inherited_style(parent.style, node), parent.som_path};
  if (node.name) {
    if (!context.som_path.empty()) context.som_path += '.';
    context.som_path += *node.name;
    context.som_path += '[' + std::to_string(index) + ']';
  }
  return context;
}

StandardTypeface standard_typeface_of(std::string_view typeface) {
  const std::string lower = detail::ascii_lower(typeface);
  const auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  // The order of the tests decides mixed names: "Noto Sans Mono" is Courier, "Noto Serif" is
  // Times, and "MS Sans Serif" falls through to Helvetica because of the "sans".
  if (has("courier") || has("mono")) return StandardTypeface::Courier;
  if (has("times") || has("georgia") || has("garamond") || has("minion")) return StandardTypeface::Times;
  if (has("serif") && !has("sans")) return StandardTypeface::Times;
  return StandardTypeface::Helvetica;
}

std::string unique_field_name(XfaLayoutState& state, std::string_view name) {
  std::string clean;
  base::for_each_code_point(name, [&](char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return;
    // A dot separates the levels of a full field name in PDF, so it may not stand inside a partial
    // name.
    if (c == U'.') {
      clean += '_';
      return;
    }
    base::append_utf8(clean, c);
  });
  if (clean.empty()) clean = "field";
  auto [it, inserted] = state.name_uses.try_emplace(clean, 1);
  if (inserted) return clean;
  // The counter belongs to the cleaned name, so "a.b" and "a_b" share it: the first use returns
  // "a_b", the next "a_b_1", then "a_b_2".
  const std::uint64_t n = it->second++;
  return clean + "_" + std::to_string(n);
}

}  // namespace quirelet::xfa
