/*
 * Cuts a stamp text into lines and finds the first character in them that cannot be drawn.
 * check_drawable tests the output of stamp_lines, so a line feed, and a carriage return dropped
 * with it, is never tested.
 */
#include "stamp_text.hpp"

#include "quirelet/base/utf.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::edit::detail {

std::vector<std::string> stamp_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    // A last line without a feed keeps its carriage return: "a\r\nb\r" gives "a" and "b\r".
    if (feed != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return lines;
}

std::optional<EditError> check_drawable(std::string_view text) {
  for (const std::string& line : stamp_lines(text)) {
    std::optional<char32_t> refused;
    base::for_each_code_point(line, [&](char32_t c) {
      // The callback still runs for the rest of the line, so a set refused skips those characters
      // and the first one is reported.
      if (refused || c == U'\t' || fonts::winansi_code_for_char(c)) return;
      refused = c;
    });
    if (refused) return undrawable_char_error(*refused);
  }
  return std::nullopt;
}

}  // namespace quirelet::edit::detail
