/*
 * Turns text into doubles in two layers. The general reader checks the whole syntax itself and
 * leaves only the conversion to std::from_chars, so what counts as a number is decided here. The
 * field reader trims the text, refuses some spellings up front, and then drops the infinities and
 * NaN that the general reader accepts.
 */
#include "number_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "quirelet/base/utf.hpp"

namespace quirelet::js::detail {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Only `text` is folded, and only its ASCII letters, so `word` has to be given in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<double> parse_decimal_number(std::string_view text) {
  bool negative = false;
  std::string_view rest = text;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (equals_ignoring_case(rest, "nan")) return std::numeric_limits<double>::quiet_NaN();
  std::size_t pos = 0;
  // Counts digits on both sides of the point, so "5." and ".5" pass while "." alone has none and
  // is refused.
  std::size_t digits = 0;
  while (pos < rest.size() && is_digit(rest[pos])) ++pos, ++digits;
  if (pos < rest.size() && rest[pos] == '.') {
    ++pos;
    while (pos < rest.size() && is_digit(rest[pos])) ++pos, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (pos < rest.size() && (rest[pos] == 'e' || rest[pos] == 'E')) {
    ++pos;
    if (pos < rest.size() && (rest[pos] == '+' || rest[pos] == '-')) ++pos;
    std::size_t exponent_digits = 0;
    while (pos < rest.size() && is_digit(rest[pos])) ++pos, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  if (pos != rest.size()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too large gives the infinity, too small zero, as a decimal reader rounds.
    const std::size_t e = rest.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && rest.substr(e + 1).starts_with('-');
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc() || end != rest.data() + rest.size()) {
    return std::nullopt;
  }
  // The sign was removed before the conversion because std::from_chars takes no plus sign.
  // Negating here also keeps the sign of zero: "-0" gives negative zero.
  return negative ? -value : value;
}

std::optional<double> field_value_number(std::string_view value) {
  const std::string_view t = base::trim_unicode_white_space(value);
  if (t.empty() || t.front() == '+') return std::nullopt;
  // "007" is refused here, while "0.5" passes because of its point and "0" because it is a single
  // character.
  if (t.size() >= 2 && t[0] == '0' && t[1] != '.') return std::nullopt;
  const auto number = parse_decimal_number(t);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

}  // namespace quirelet::js::detail
