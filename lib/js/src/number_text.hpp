#pragma once
// Reading numbers out of field texts the way the field objects do.
#include <optional>
#include <string_view>

namespace quirelet::js::detail {

// A decimal floating-point text: optional sign, digits with an optional fraction (or a fraction
// alone), an optional exponent; the words inf, infinity and nan in any letter case.
[[nodiscard]] std::optional<double> parse_decimal_number(std::string_view text);
// The number a field value reads as: trimmed, not starting with "+" or a leading zero before
// another digit, decimal and finite.
[[nodiscard]] std::optional<double> field_value_number(std::string_view value);

}  // namespace quirelet::js::detail
