#pragma once
// How form scripts turn numbers into texts and texts into numbers.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace quirelet::js {

// "NaN", "Infinity", "-Infinity"; integers below 10^15 without a point; otherwise twelve digits
// after the point with trailing zeros and the point removed.
[[nodiscard]] std::string number_to_text(double number);
// The finite number at the start of the trimmed text, up to its last digit; none without one.
[[nodiscard]] std::optional<double> parse_leading_number(std::string_view text);
// Whether the whole trimmed text is one finite decimal literal.
[[nodiscard]] bool is_number_text(std::string_view text);

// A node value as a script sees it: null (monostate), a number or the text as written.
using ScriptNodeValue = std::variant<std::monostate, double, std::string>;
// `value` is none for no node.
[[nodiscard]] ScriptNodeValue node_value_to_script_value(const std::string* value, bool numeric);

}  // namespace quirelet::js
