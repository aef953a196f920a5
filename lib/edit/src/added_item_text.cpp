// How the text of a text box is measured, broken into lines and checked before it is drawn.
#include <cmath>

#include "quirelet/base/utf.hpp"
#include "quirelet/edit/added_items.hpp"
#include "quirelet/edit/arabic_text.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::edit {
namespace {

// Counts code points rather than bytes, so a two-byte UTF-8 letter counts once in the Courier
// width.
std::size_t character_count(std::string_view text) {
  std::size_t n = 0;
  base::for_each_code_point(text, [&](char32_t) { ++n; });
  return n;
}

}  // namespace

// Estimates a width by scaling: Times takes 0.9 of the common measure, Courier 0.6 of the size per
// character, and bold adds 5% to any family. Ten Courier characters at size 12 give 72, or 75.6 in
// bold.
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
  std::vector<std::string> texts;
  for (WrappedLine& line : wrap_text_box(item)) texts.push_back(std::move(line.text));
  return texts;
}

// Newline and tab pass although they are not looked up in WinAnsi. The callback runs for every
// code point, so the test of `refused` is what keeps the first hit.
std::optional<char32_t> first_undrawable_char(std::string_view text) {
  std::optional<char32_t> refused;
  base::for_each_code_point(text, [&](char32_t c) {
    if (refused || c == U'\n' || c == U'\t' || is_arabic_letter(c) || fonts::winansi_code_for_char(c)) return;
    refused = c;
  });
  return refused;
}

}  // namespace quirelet::edit
