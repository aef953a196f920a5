#pragma once
// Number-to-text conversions of the page-label styles that are not plain decimal. Both produce
// lower-case ASCII; callers upper-case the text for the upper-case styles and put the prefix in
// front. A budget caps the length of the result at min(budget, 1024) bytes, so a label can never
// grow without bound however large its number is.
#include <cstdint>
#include <optional>
#include <string>

namespace quirelet::pagetree {

// The longest number text either conversion produces, whatever budget is passed.
inline constexpr std::uint64_t kMaxLabelNumberBytes = 1024;

// Roman numerals without overline notation: 4000 and above repeat "m". 0 gives the empty text.
// Nothing when the numeral would not fit the budget.
[[nodiscard]] std::optional<std::string> format_roman(std::uint64_t number, std::uint64_t budget);

// a..z, then aa..zz, aaa..: the letter cycles and the number of copies grows by one every 26.
// 0 counts as 1. Nothing when the copies would not fit the budget.
[[nodiscard]] std::optional<std::string> format_letters(std::uint64_t number, std::uint64_t budget);

// `count` copies of `byte`. Callers pass at least 1; 0 gives the empty text.
[[nodiscard]] std::string repeat_byte(std::uint64_t count, char byte);

}  // namespace quirelet::pagetree
