/*
 * Turns raw text, from data or a template default, into the value a field holds. Text of other
 * fields passes through unchanged, while a choice list has each line mapped from display item to
 * save item. A multi-select list keeps several lines, joined again with newlines.
 */
#include "field_value_text.hpp"

#include <algorithm>
#include <vector>

#include "../text.hpp"

namespace quirelet::xfa::detail {
namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Drops the carriage return of a CRLF pair, which would otherwise stop the line from matching
    // an item.
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

}  // namespace

std::string choice_export_value(const XfaField& field, std::string_view text) {
  if (field.save_items.empty()) return std::string(text);
  // Text that already is a save item stays as it is, even if it also appears among the display
  // items.
  if (std::find(field.save_items.begin(), field.save_items.end(), text) != field.save_items.end())
    return std::string(text);
  const auto display = std::find(field.display_items.begin(), field.display_items.end(), text);
  const auto i = static_cast<std::size_t>(display - field.display_items.begin());
  // With display items Yes, No and the single save item 1, "Yes" gives "1" but "No" has no partner
  // and stays "No".
  if (display != field.display_items.end() && i < field.save_items.size()) return field.save_items[i];
  return std::string(text);
}

std::string field_value_text(const XfaField& field, std::string_view text) {
  if (field.ui_kind != XfaUiKind::ChoiceList) return std::string(text);
  const std::vector<std::string_view> lines = lines_of(text);
  // lines_of returns at least one line even for empty text, so front() is valid.
  if (!field.multi_select) return choice_export_value(field, trim(lines.front()));
  const std::size_t most = std::max<std::size_t>(field.display_items.size(), 1);
  std::vector<std::string> values;
  for (const std::string_view line : lines) {
    const std::string_view trimmed = trim(line);
    if (trimmed.empty()) continue;
    std::string value = choice_export_value(field, trimmed);
    if (std::find(values.begin(), values.end(), value) != values.end()) continue;
    if (values.size() >= most) break;
    values.push_back(std::move(value));
  }
  std::string joined;
  for (std::size_t i = 0; i < values.size(); ++i) joined += (i == 0 ? "" : "\n") + values[i];
  return joined;
}

}  // namespace quirelet::xfa::detail
