#include "on_page/format_text_choices.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "on_page/added_items_logic.hpp"

namespace quirelet::gui {
namespace {

constexpr std::array<double, 14> kSizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72};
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

std::optional<TextBoxFormat> format_answer(const TextBoxFormat& given, const TextBoxFormat& working) {
  const bool same = given.text == working.text && given.rect.x0 == working.rect.x0 &&
                    given.rect.y0 == working.rect.y0 && given.rect.x1 == working.rect.x1 &&
                    given.rect.y1 == working.rect.y1 && given.size == working.size && given.color == working.color &&
                    given.bold == working.bold && given.italic == working.italic && given.family == working.family &&
                    given.align == working.align;
  if (same) return std::nullopt;
  return working;
}

TextBoxFormat new_box_format_from(const TextBoxFormat& format) {
  TextBoxFormat next = format;
  next.text.clear();
  next.rect = {};
  return next;
}

std::optional<engine::EditOperation> text_box_format_operation(std::span<const edit::AddedItem> items,
                                                               std::uint64_t page, std::size_t index,
                                                               const TextBoxFormat& answer) {
  const auto on_page = page_added_items(items, page);
  if (index >= on_page.size()) return std::nullopt;
  const edit::AddedItem& item = *on_page[index];
  const auto* own = std::get_if<edit::AddedItemKind::Text>(&item.kind);
  if (own == nullptr) return std::nullopt;
  TextBoxFormat changed = answer;
  changed.text = own->text;
  changed.rect = own->rect;
  return engine::EditOperation(
      engine::EditOperation::EditAddedItem{std::move(changed), engine::AddedItemRef{page, item.stream_id.number}});
}

TextBoxFormat paragraph_panel_format(const ParagraphEdit& edit) {
  TextBoxFormat shown;
  shown.size = edit.format.size;
  shown.color = edit.format.color;
  shown.bold = edit.format.bold;
  shown.italic = edit.format.italic;
  shown.family = static_cast<edit::StandardFamily>(edit.format.family);
  shown.align = static_cast<edit::TextAlign>(edit.format.align);
  return shown;
}

void take_panel_format(ParagraphEdit& edit, const TextBoxFormat& answer) {
  edit.format.size = answer.size;
  edit.format.color = answer.color;
  edit.format.bold = answer.bold;
  edit.format.italic = answer.italic;
  edit.format.family = static_cast<StandardFamily>(answer.family);
  edit.format.align = static_cast<edit::ParagraphAlign>(answer.align);
}

double held_char_spacing(double points) {
  return std::isnan(points) ? 0.0 : std::clamp(points, -5.0, 50.0);
}

double held_horizontal_scale(double percent) {
  return std::isnan(percent) ? 100.0 : std::clamp(percent, 10.0, 400.0);
}

}  // namespace quirelet::gui
