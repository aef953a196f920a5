// The number and text conversions shared by the form-script languages.
#include "quirelet/js/script_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "../number_text.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::js {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal text already checked for its form, correctly rounded; none when it is not finite.
std::optional<double> finite_decimal(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    const std::size_t e = text.find_first_of("eE");
    const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
    if (!tiny) return std::nullopt;
    return text.front() == '-' ? -0.0 : 0.0;
  }
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// from_chars takes no leading "+".
std::optional<double> signed_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return finite_decimal(text);
}

}  // namespace

std::string number_to_text(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  if (number == std::trunc(number) && std::fabs(number) < 1e15)
    return std::to_string(static_cast<std::int64_t>(number));
  // Twelve places after the point, but never more than the 15 significant digits a double carries
  // faithfully: past them the places show the binary value's noise, so a sum such as 0.5 + 5 + 1e5 + 0.2
  // would read 100005.699999999997 where the form means 100005.7 (0.1 + 0.2 reads 0.3 for the same reason).
  const double magnitude = std::fabs(number);
  const int whole_digits = magnitude < 1 ? 0 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  const int places = std::clamp(15 - whole_digits, 0, 12);
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, places);
  std::string text(buffer, result.ptr);
  if (places > 0) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    while (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text.empty() || text == "-0") return "0";
  return text;
}

std::optional<double> parse_leading_number(std::string_view text) {
  const std::string_view t = base::trim_unicode_white_space(text);
  if (t.empty()) return std::nullopt;
  std::size_t pos = 0;
  if (t[0] == '+' || t[0] == '-') {
    pos = 1;
    if (t.size() == 1) return std::nullopt;
  }
  std::size_t end = 0;  // just after the last digit taken
  bool any_digit = false;
  bool seen_point = false;
  bool in_exponent = false;
  for (; pos < t.size(); ++pos) {
    const char c = t[pos];
    if (is_digit(c)) {
      any_digit = true;
      end = pos + 1;
    } else if (c == '.' && !seen_point && !in_exponent) {
      seen_point = true;
    } else if ((c == 'e' || c == 'E') && any_digit && !in_exponent) {
      in_exponent = true;
      if (pos + 1 < t.size() && (t[pos + 1] == '+' || t[pos + 1] == '-')) ++pos;
    } else {
      break;
    }
  }
  if (!any_digit) return std::nullopt;
  std::string_view number = t.substr(0, end);
  // An exponent letter whose digits never came is dropped with its sign.
  if (const std::size_t e = number.find_first_of("eE"); e != std::string_view::npos) {
    const std::size_t digits_from =
        e + 1 + ((e + 1 < number.size() && (number[e + 1] == '+' || number[e + 1] == '-')) ? 1 : 0);
    if (digits_from >= number.size()) number = number.substr(0, e);
  }
  return signed_decimal(number);
}

bool is_number_text(std::string_view text) {
  const std::string_view t = base::trim_unicode_white_space(text);
  std::size_t pos = 0;
  if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) ++pos;
  std::size_t digits = 0;
  while (pos < t.size() && is_digit(t[pos])) ++pos, ++digits;
  if (pos < t.size() && t[pos] == '.') {
    ++pos;
    while (pos < t.size() && is_digit(t[pos])) ++pos, ++digits;
  }
  if (digits == 0) return false;
  if (pos < t.size() && (t[pos] == 'e' || t[pos] == 'E')) {
    ++pos;
    if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) ++pos;
    std::size_t exponent_digits = 0;
    while (pos < t.size() && is_digit(t[pos])) ++pos, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return pos == t.size() && signed_decimal(t).has_value();
}

ScriptNodeValue node_value_to_script_value(const std::string* value, bool numeric) {
  if (value == nullptr || value->empty()) return std::monostate{};
  if (numeric)
    if (const auto number = detail::field_value_number(*value)) return *number;
  return *value;
}

}  // namespace quirelet::js
