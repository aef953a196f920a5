/*
 * Supplies the Format text panel's lists and labels and turns its answers into edits, keeping no
 * state between calls. The panel changes a copy of the shown record, and format_answer compares
 * the two. An answer then goes to text_box_format_operation for an added box or to
 * take_panel_format for a paragraph. Both put the target's own text and rect back, so the panel
 * can only change the look.
 */
#include "on_page/format_text_choices.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "on_page/added_items_logic.hpp"

namespace quirelet::gui {
namespace {

constexpr std::array<double, 14> kSizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72};
// The panel casts a picked index straight to edit::StandardFamily, so this order must follow that
// enum's values.
constexpr std::array<std::string_view, 3> kFamilies = {"Helvetica", "Times", "Courier"};
constexpr std::array<double, 4> kLineSpacings = {1.0, 1.15, 1.5, 2.0};

}  // namespace

std::span<const double> font_size_choices() noexcept {
  return kSizes;
}
std::span<const std::string_view> font_family_choices() noexcept {
  return kFamilies;
}
std::span<const double> line_spacing_choices() noexcept {
  return kLineSpacings;
}

std::string font_size_label(double size) {
  std::array<char, 32> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), size);
  return std::string(digits.data(), written.ptr) + " pt";
}

std::optional<std::size_t> listed_font_size(double size) {
  // The match is exact: 12 gives index 4, while 10.5 gives none and the panel marks no entry.
  const auto found = std::ranges::find(kSizes, size);
  if (found == kSizes.end()) return std::nullopt;
  return static_cast<std::size_t>(found - kSizes.begin());
}

std::string line_spacing_label(double spacing) {
  if (spacing == 0) return {};
  std::array<char, 32> digits{};
  std::snprintf(digits.data(), digits.size(), "%.2f", spacing);
  return std::string(digits.data()) + "\u00d7";
}

std::optional<TextFormat> format_answer(const TextFormat& given, const TextFormat& working) {
  // A field added to TextFormat must be compared here too, or a change to it alone would count as
  // no answer.
  const bool same = given.text == working.text && given.rect.x0 == working.rect.x0 &&
                    given.rect.y0 == working.rect.y0 && given.rect.x1 == working.rect.x1 &&
                    given.rect.y1 == working.rect.y1 && given.size == working.size && given.color == working.color &&
                    given.bold == working.bold && given.italic == working.italic && given.family == working.family &&
                    given.align == working.align;
  if (same) return std::nullopt;
  return working;
}

TextFormat new_box_format_from(const TextFormat& format) {
  TextFormat next = format;
  next.text.clear();
  next.rect = {};
  return next;
}

std::optional<engine::EditOperation> text_box_format_operation(std::span<const edit::AddedItem> items,
                                                               std::uint64_t page, std::size_t index,
                                                               const TextFormat& answer) {
  const auto on_page = page_added_items(items, page);
  // The index counts the items of this page only and can outlive its item, so it is checked on
  // each call.
  if (index >= on_page.size()) return std::nullopt;
  const edit::AddedItem& item = *on_page[index];
  const auto* own = std::get_if<edit::AddedItemKind::Text>(&item.kind);
  if (own == nullptr) return std::nullopt;
  TextFormat changed = answer;
  changed.text = own->text;
  changed.rect = own->rect;
  return engine::EditOperation(
      engine::EditOperation::EditAddedItem{std::move(changed), engine::AddedItemRef{page, item.stream_id.number}});
}

TextFormat paragraph_panel_format(const ParagraphEdit& edit) {
  TextFormat shown = edit.format;
  shown.text.clear();
  shown.rect = {};
  return shown;
}

void take_panel_format(ParagraphEdit& edit, const TextFormat& answer) {
  // The panel sets the look; the paragraph keeps its own text and place.
  TextFormat look = answer;
  // The text is moved out before the last line overwrites the whole format; after that assignment
  // it would be lost.
  look.text = std::move(edit.format.text);
  look.rect = edit.format.rect;
  edit.format = std::move(look);
}

double held_char_spacing(double points) {
  // NaN compares false with both bounds and would pass through the clamp, so it becomes 0 first;
  // 60 becomes 50.
  return std::isnan(points) ? 0.0 : std::clamp(points, -5.0, 50.0);
}

double held_horizontal_scale(double percent) {
  return std::isnan(percent) ? 100.0 : std::clamp(percent, 10.0, 400.0);
}

}  // namespace quirelet::gui
