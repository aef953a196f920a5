/*
 * Turns option text into page indices, a scale factor or a rotation, and answers malformed text
 * with a reason instead of throwing. The list and comment parsers split their text, trim each
 * piece and pass it to parse_page_number, replacing its reason with the expected form. The
 * percentage and rotation parsers do not trim, so white space around their numbers is refused.
 */
#include "app/document_options.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace quirelet::gui {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::expected<std::uint64_t, std::string> parse_page_number(std::string_view text) {
  if (text.empty()) return std::unexpected(std::string("cannot parse integer from empty string"));
  std::string_view digits = text;
  // Only one plus is dropped: "+5" gives 4, while "++5" fails at the second sign.
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::unexpected(std::string("invalid digit found in string"));
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::unexpected(std::string("invalid digit found in string"));
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned arithmetic would wrap silently.
    // 18446744073709551615 still passes; a final 6 instead of the 5 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      return std::unexpected(std::string("number too large to fit in target type"));
    }
    value = value * 10 + digit;
  }
  // Subtracting from 0 would wrap to the largest index, so "0" and "1" both give 0.
  return value == 0 ? 0 : value - 1;
}

std::expected<std::vector<std::uint64_t>, std::string> parse_page_selection(std::string_view text) {
  std::vector<std::uint64_t> pages;
  std::size_t start = 0;
  while (true) {
    // "3, 1,3" gives 2, 0, 2: order and duplicates are kept. An empty item, as in "1,,3", "1," or
    // an empty text, refuses the whole list.
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    auto page = parse_page_number(trimmed(item));
    if (!page) return std::unexpected(std::string("select: comma-separated page numbers"));
    pages.push_back(*page);
    if (comma == std::string_view::npos) return pages;
    start = comma + 1;
  }
}

std::expected<float, std::string> parse_percentage(std::string_view text) {
  while (text.ends_with('%')) text.remove_suffix(1);
  if (text.empty()) return std::unexpected(std::string("cannot parse float from empty string"));
  std::string_view digits = text;
  // std::from_chars takes no leading plus, so it is removed here. It stays before another sign,
  // otherwise "+-5" would be read as -5.
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-' && digits[1] != '+') digits.remove_prefix(1);
  float number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Not-a-number would get past every clamp of the view.
  if (error != std::errc() || end != digits.data() + digits.size() || std::isnan(number)) {
    return std::unexpected(std::string("invalid float literal"));
  }
  // "150%" gives 1.5 and "-50" gives -0.5; the range is not limited here.
  return number / 100;
}

std::expected<std::uint16_t, std::string> parse_view_rotation(std::string_view text) {
  const std::string refusal = "rotate: 0, 90, 180 or 270";
  std::uint32_t degrees = 0;
  if (text.starts_with('+')) text.remove_prefix(1);
  // An unsigned target makes std::from_chars refuse "-90", and comparing the end pointer below
  // refuses trailing text such as "90deg".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), degrees);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || degrees > 65535 ||
      degrees % 90 != 0) {
    return std::unexpected(refusal);
  }
  // The remainder fits 16 bits: "450" gives 90 and "360" gives 0.
  return static_cast<std::uint16_t>(degrees % 360);
}

std::expected<std::pair<std::uint64_t, std::uint64_t>, std::string> parse_comment_position(std::string_view text) {
  const std::string refusal = "comment: PAGE:INDEX";
  // Splits at the first colon, so "2:3" gives 1 and 2, while in "1:2:3" the index part "2:3" is no
  // number and is refused.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::unexpected(refusal);
  const auto page = parse_page_number(trimmed(text.substr(0, colon)));
  const auto index = parse_page_number(trimmed(text.substr(colon + 1)));
  if (!page || !index) return std::unexpected(refusal);
  return std::pair{*page, *index};
}

}  // namespace quirelet::gui
