#pragma once
// The character classes and number reading the forms code applies to typed and script text.
#include <optional>
#include <string>
#include <string_view>

namespace quirelet::forms::detail {

[[nodiscard]] bool is_unicode_white_space(char32_t c) noexcept;
// ASCII letters and the letters of other scripts (symbols and punctuation excluded).
[[nodiscard]] bool is_alphabetic(char32_t c) noexcept;
// ASCII digits and the other decimal digits the forms code meets (full-width, Arabic-Indic).
[[nodiscard]] bool is_numeric(char32_t c) noexcept;
[[nodiscard]] inline bool is_alphanumeric(char32_t c) noexcept {
  return is_alphabetic(c) || is_numeric(c);
}
[[nodiscard]] char32_t to_lower(char32_t c) noexcept;
[[nodiscard]] std::string lower_text(std::string_view text);

// The text without Unicode white space at both ends.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);
// Whether the text holds only Unicode white space.
[[nodiscard]] inline bool is_blank(std::string_view text) {
  return trim_white_space(text).empty();
}
[[nodiscard]] std::size_t code_point_count(std::string_view text);

// Optional sign, digits with an optional point (not both sides empty), optional exponent.
[[nodiscard]] std::optional<double> read_decimal(std::string_view text);
// As read_decimal, also taking "inf", "infinity" and "nan" in any case.
[[nodiscard]] std::optional<double> read_decimal_or_special(std::string_view text);

}  // namespace quirelet::forms::detail
