// How the text of a text box is measured, broken into lines and checked before it is drawn in
// one of the standard fonts.
#include <cmath>

#include "quirelet/base/utf.hpp"
#include "quirelet/edit/added_items.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::edit {
namespace {

std::size_t character_count(std::string_view text) {
  std::size_t n = 0;
  base::for_each_code_point(text, [&](char32_t) { ++n; });
  return n;
}

bool in_arabic_ranges(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x0870 && c <= 0x08FF) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

std::vector<std::string> split_at(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  while (true) {
    const std::size_t at = text.find(separator);
    pieces.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

}  // namespace

double standard_family_width(const AddedItemKind::Text& item, std::string_view text) {
  double width = 0;
  switch (item.family) {
    case StandardFamily::Times: width = fonts::standard_font_text_width(text, item.size) * 0.9; break;
    case StandardFamily::Courier: width = static_cast<double>(character_count(text)) * 0.6 * item.size; break;
    case StandardFamily::Helvetica: width = fonts::standard_font_text_width(text, item.size); break;
  }
  return item.bold ? width * 1.05 : width;
}

std::vector<std::string> wrapped_line_texts(const AddedItemKind::Text& item) {
  const double box_width = std::fabs(item.rect.x1 - item.rect.x0);
  const double limit = std::isnan(item.size) ? box_width : std::max(box_width, item.size);
  std::vector<std::string> lines;
  for (const std::string& paragraph : split_at(item.text, '\n')) {
    std::string line;
    for (const std::string& word : split_at(paragraph, ' ')) {
      if (line.empty()) {
        line = word;
        continue;
      }
      std::string candidate = line + ' ' + word;
      if (standard_family_width(item, candidate) > limit) {
        lines.push_back(std::move(line));
        line = word;
      } else {
        line = std::move(candidate);
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::optional<char32_t> first_undrawable_char(const AddedItemKind::Text& item) {
  std::optional<char32_t> refused;
  // Arabic letters first: without an Arabic face none of them can be drawn.
  base::for_each_code_point(item.text, [&](char32_t c) {
    if (!refused && in_arabic_ranges(c) && c != 0x061C) refused = c;
  });
  if (refused) return refused;
  base::for_each_code_point(item.text, [&](char32_t c) {
    if (refused || c == U'\n' || c == U'\t' || fonts::winansi_code_for_char(c)) return;
    refused = c;
  });
  return refused;
}

}  // namespace quirelet::edit
