/*
 * Turns field text into display text and judges typed text, following the rules held in a
 * FieldFormat variant. format_field_value does the first and check_field_keystroke the second;
 * both dispatch with std::visit and use the same parsers, so text refused at entry is text that
 * display would leave unformatted. Numbers pass through parse_number_text to a double and come
 * back out through format_grouped_number or plain_number_text, while apply_special_mask fills
 * masks. check_field_range is a separate numeric test on the same parser. No state is kept between
 * calls.
 */
#include "quirelet/forms/af_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/forms/date_time.hpp"
#include "quirelet/forms/text_rules.hpp"

namespace quirelet::forms {

namespace {

// Both views point at string literals, so a returned copy stays valid. An empty group means
// thousands are run together.
struct Separators {
  std::string_view group;
  std::string_view decimal;
};

Separators separators_of(std::uint8_t style) {
  switch (style) {
    case 1: return {"", "."};
    case 2: return {".", ","};
    case 3: return {"", ","};
    case 4: return {"'", "."};
    // Style 0 and values above 4 share this pair.
    default: return {",", "."};
  }
}

// These are removed wherever they stand, not just at the ends, so "1 234" and "1'234" both read as
// 1234. A percent sign is dropped without scaling.
bool is_dropped_in_numbers(char32_t c) {
  return detail::is_unicode_white_space(c) || c == '$' || c == '%' || c == '\'' || c == 0xA3 || c == 0xA5 ||
         c == 0x20AC;
}

std::string number_with_sign(const NumberFormat& f, double value) {
  // The sign is added last so that it stays outside the currency: -5 with two decimals and a
  // prepended "$" gives "-$5.00", or "($5.00)" for negative styles 2 and 3.
  std::string text = format_grouped_number(std::fabs(value), f.decimals, f.separator_style);
  if (!f.currency.empty()) text = f.currency_prepend ? f.currency + text : text + f.currency;
  if (value < 0) return f.negative_style == 2 || f.negative_style == 3 ? "(" + text + ")" : "-" + text;
  return text;
}

std::string mismatch_message(std::string_view name) {
  return "The value entered does not match the format of the field [ " + std::string(name) + " ]";
}

}  // namespace

std::string shortest_number_text(double value) {
  char buffer[512];
  // Fixed notation keeps exponents out, and without a precision to_chars writes the fewest digits
  // that read back as the same double. The longest such text is a few hundred characters, which
  // 512 bytes can hold.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc{}) return "0";
  return std::string(buffer, result.ptr);
}

std::string plain_number_text(double value) {
  // The bound keeps the cast to a 64-bit integer in range, and going through an integer turns -0.0
  // into "0". Fractions, huge values, infinities and NaN take the other path.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    const auto whole = static_cast<std::int64_t>(value);
    return std::to_string(whole);
  }
  return shortest_number_text(value);
}

std::string format_grouped_number(double magnitude, std::uint8_t decimals, std::uint8_t separator_style) {
  const double scale = std::pow(10.0, decimals);
  double rounded = magnitude;
  // Rounds halves away from zero before printing: 2.5 with no decimals gives 3. With many decimals
  // the scaled value can overflow to infinity, and the magnitude is then printed without this
  // step.
  if (std::isfinite(magnitude * scale)) rounded = std::round(magnitude * scale) / scale;
  // This call only measures. The buffer gets one extra byte for the terminating null, which
  // pop_back removes again.
  const int size = std::snprintf(nullptr, 0, "%.*f", static_cast<int>(decimals), rounded);
  std::string fixed(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
  std::snprintf(fixed.data(), fixed.size(), "%.*f", static_cast<int>(decimals), rounded);
  fixed.pop_back();
  const std::size_t point = fixed.find('.');
  const std::string_view integer = std::string_view(fixed).substr(0, point);
  const std::string_view fraction =
      point == std::string::npos ? std::string_view{} : std::string_view(fixed).substr(point + 1);
  const Separators separators = separators_of(separator_style);
  std::string out;
  for (std::size_t i = 0; i < integer.size(); ++i) {
    // Counting from the right puts marks before the 2 and the 5 of 1234567. The magnitude must not
    // be negative, since a minus sign would count as a digit; callers pass std::fabs.
    const std::size_t remaining = integer.size() - i;
    if (i > 0 && remaining % 3 == 0) out += separators.group;
    out += integer[i];
  }
  if (!fraction.empty()) {
    out += separators.decimal;
    out += fraction;
  }
  return out;
}

std::optional<double> parse_number_text(std::string_view text) {
  std::string kept;
  base::for_each_code_point(detail::trim_white_space(text), [&](char32_t c) {
    if (!is_dropped_in_numbers(c)) base::append_utf8(kept, c);
  });
  if (kept.empty()) return std::nullopt;
  // "(5)" means -5. Brackets are stripped from both ends below even when unpaired, so "(5" is
  // plain 5.
  const bool parenthesised = kept.front() == '(' && kept.back() == ')';
  std::size_t begin = 0;
  std::size_t end = kept.size();
  while (begin < end && kept[begin] == '(') ++begin;
  while (end > begin && kept[end - 1] == ')') --end;
  std::string body = kept.substr(begin, end - begin);
  const std::size_t last_comma = body.rfind(',');
  const std::size_t last_period = body.rfind('.');
  std::string digits;
  // With both marks present, the later one is the decimal mark: "1.234,56" becomes 1234.56.
  if (last_comma != std::string::npos && last_period != std::string::npos && last_comma > last_period) {
    for (const char c : body)
      if (c != '.') digits += c == ',' ? '.' : c;
  } else if (last_comma != std::string::npos && last_period == std::string::npos &&
             detail::code_point_count(std::string_view(body).substr(last_comma + 1)) != 3) {
    // Commas alone are decimal marks unless exactly three characters follow the last one: "12,5"
    // is 12.5, but "1,234" takes the next branch and is 1234.
    for (const char c : body) digits += c == ',' ? '.' : c;
  } else {
    for (const char c : body)
      if (c != ',') digits += c;
  }
  auto value = detail::read_decimal(digits);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return parenthesised ? -*value : *value;
}

std::string_view special_mask(std::uint8_t kind) noexcept {
  switch (kind) {
    case 0: return "99999";
    case 1: return "99999-9999";
    case 2: return "(999) 999-9999";
    default: return "999-99-9999";
  }
}

// Fills the placeholders 9, A, O and X from the value and copies other mask characters as
// literals, which use up nothing of the value. Since punctuation in the value is skipped,
// "5551234567" and "555-123-4567" both give "(555) 123-4567" under special kind 2.
std::optional<std::string> apply_special_mask(std::string_view mask, std::string_view value) {
  const std::span<const std::uint8_t> bytes = base::byte_view(value);
  std::size_t pos = 0;
  // The next letter or digit of the value, punctuation and spaces passed over.
  auto next_taken = [&]() -> std::optional<char32_t> {
    while (pos < bytes.size()) {
      const char32_t c = base::next_code_point(bytes, pos);
      if (detail::is_alphanumeric(c)) return c;
    }
    return std::nullopt;
  };
  std::string out;
  bool fits = true;
  base::for_each_code_point(mask, [&](char32_t m) {
    if (!fits) return;
    if (m != '9' && m != 'A' && m != 'O' && m != 'X') {
      base::append_utf8(out, m);
      return;
    }
    const auto c = next_taken();
    if (!c || (m == '9' && !(*c >= '0' && *c <= '9')) || (m == 'A' && !detail::is_alphabetic(*c))) {
      fits = false;
      return;
    }
    base::append_utf8(out, *c);
  });
  // A letter or digit left over means the value is too long: for 99999, "123456" fails while
  // "12345-" passes.
  if (!fits || next_taken()) return std::nullopt;
  return out;
}

std::string format_field_value(const FieldFormat& format, std::string_view value) {
  if (value.empty()) return {};
  // The fallback for text that does not parse or fit the mask, so display never loses what was
  // entered.
  const std::string unchanged(value);
  return std::visit(
      [&](const auto& f) -> std::string {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, NoFormat>) {
          return unchanged;
        } else if constexpr (std::is_same_v<T, NumberFormat>) {
          const auto number = parse_number_text(value);
          return number ? number_with_sign(f, *number) : unchanged;
        } else if constexpr (std::is_same_v<T, PercentFormat>) {
          const auto number = parse_number_text(value);
          if (!number) return unchanged;
          // The value is taken as a fraction: 0.25 with no decimals gives "25%".
          const std::string digits = format_grouped_number(std::fabs(*number * 100), f.decimals, f.separator_style);
          return (*number < 0 ? "-" : "") + digits + "%";
        } else if constexpr (std::is_same_v<T, DateFormat> || std::is_same_v<T, TimeFormat>) {
          const auto parsed = parse_date_time(value, f.picture);
          return parsed ? format_date_time(*parsed, f.picture) : unchanged;
        } else if constexpr (std::is_same_v<T, SpecialFormat>) {
          return apply_special_mask(special_mask(f.kind), value).value_or(unchanged);
        } else {
          return apply_special_mask(f.mask, value).value_or(unchanged);
        }
      },
      format);
}

KeystrokeResult check_field_keystroke(const FieldFormat& format, std::string_view name, std::string_view text) {
  const std::string_view trimmed = detail::trim_white_space(text);
  // Blank input is accepted as an empty value, whatever the format.
  if (trimmed.empty()) return {std::string{}, {}};
  auto kept = [](std::string_view t) { return KeystrokeResult{std::string(t), {}}; };
  auto rejected = [](std::string message) { return KeystrokeResult{std::nullopt, std::move(message)}; };
  return std::visit(
      [&](const auto& f) -> KeystrokeResult {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, NoFormat>) {
          return kept(text);
        } else if constexpr (std::is_same_v<T, NumberFormat> || std::is_same_v<T, PercentFormat>) {
          const auto number = parse_number_text(text);
          if (!number) return rejected(mismatch_message(name));
          // Keeps the bare number, so "$1,234.50" becomes "1234.5"; format_field_value puts
          // separators and currency back for display.
          return kept(plain_number_text(*number));
        } else if constexpr (std::is_same_v<T, DateFormat> || std::is_same_v<T, TimeFormat>) {
          if (!parse_date_time(text, f.picture))
            return rejected("Invalid date/time: please ensure that the date/time exists. Field [ " + std::string(name) +
                            " ] should match format " + f.picture);
          // The parse above is only a test; the user's own text is kept, without outer white
          // space.
          return kept(trimmed);
        } else if constexpr (std::is_same_v<T, SpecialFormat>) {
          if (!apply_special_mask(special_mask(f.kind), text)) return rejected(mismatch_message(name));
          return kept(trimmed);
        } else {
          if (!apply_special_mask(f.mask, text)) return rejected(mismatch_message(name));
          return kept(trimmed);
        }
      },
      format);
}

// A returned string is the message for a failed test, and no value means the text passes. Blank or
// non-numeric text passes too, as there is nothing to compare.
std::optional<std::string> check_field_range(const std::optional<FieldRange>& range, std::string_view text) {
  if (!range || detail::is_blank(text)) return std::nullopt;
  const auto number = parse_number_text(text);
  if (!number) return std::nullopt;
  const double v = *number;
  if (range->min && range->max) {
    // Both bounds are inclusive: with 0 and 100, 100 passes and 100.5 is refused.
    if (v < *range->min || v > *range->max)
      return "Invalid value: must be greater than or equal to " + plain_number_text(*range->min) +
             " and less than or equal to " + plain_number_text(*range->max) + ".";
  } else if (range->max) {
    if (v > *range->max) return "Invalid value: must be less than or equal to " + plain_number_text(*range->max) + ".";
  } else if (range->min) {
    if (v < *range->min)
      return "Invalid value: must be greater than or equal to " + plain_number_text(*range->min) + ".";
  }
  return std::nullopt;
}

}  // namespace quirelet::forms
