#pragma once
// Field values shown under their number, percent, date, time, special and mask formats, the
// one reader of typed numbers and the one writer of computed numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/forms/field_model.hpp"

namespace quirelet::forms {

// The display text; a value the format cannot read is shown unchanged.
[[nodiscard]] std::string format_field_value(const FieldFormat& format, std::string_view value);
// A finite number from typed text: currency signs, separators of either style, parentheses.
[[nodiscard]] std::optional<double> parse_number_text(std::string_view text);
// An integral value below 1e15 as an integer, anything else in the shortest exact decimal form.
[[nodiscard]] std::string plain_number_text(double value);
// The shortest decimal text that reads back as the value, never with an exponent.
[[nodiscard]] std::string shortest_number_text(double value);
// Digits of a magnitude rounded to `decimals`, grouped under the separator style.
[[nodiscard]] std::string format_grouped_number(double magnitude, std::uint8_t decimals, std::uint8_t separator_style);
// The mask filled from the value's letters and digits; none when they do not fit.
[[nodiscard]] std::optional<std::string> apply_special_mask(std::string_view mask, std::string_view value);
// "99999", "99999-9999", "(999) 999-9999", "999-99-9999" (kinds above 3 as 3).
[[nodiscard]] std::string_view special_mask(std::uint8_t kind) noexcept;

// The text a committed value keeps, or the rejection message.
struct KeystrokeResult {
  std::optional<std::string> kept;
  std::string message;  // when nothing is kept
};
[[nodiscard]] KeystrokeResult check_field_keystroke(const FieldFormat& format, std::string_view name,
                                                    std::string_view text);
// A rejection message when a number falls outside the range.
[[nodiscard]] std::optional<std::string> check_field_range(const std::optional<FieldRange>& range,
                                                           std::string_view text);

}  // namespace quirelet::forms
