#pragma once
// Numbers in XFDF attribute texts.
#include <optional>
#include <string_view>
#include <vector>

namespace quirelet::xfdf {

// A finite decimal number (optional sign, fraction and exponent) filling the whole text.
[[nodiscard]] std::optional<double> parse_plain_number(std::string_view text);
// The numbers of a list split at ",", ";" and spaces; pieces that are no number are skipped.
[[nodiscard]] std::vector<double> parse_number_list(std::string_view text);

}  // namespace quirelet::xfdf
