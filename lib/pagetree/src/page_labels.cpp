/*
 * Writes page numbers as lowercase roman numerals or repeated letters. Both grow with the number,
 * so each format checks the length against the capped budget before it builds text, and gives none
 * when it does not fit.
 */
#include "quirelet/pagetree/page_labels.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace quirelet::pagetree {
namespace {

struct RomanStep {
  std::uint64_t value;
  std::string_view letters;
};

// Must stay in descending order with the subtractive pairs in place, as the loop takes each value
// greedily: 1994 gives m, cm, xc, iv.
constexpr std::array<RomanStep, 13> kRomanSteps{{
    {1000, "m"},
    {900, "cm"},
    {500, "d"},
    {400, "cd"},
    {100, "c"},
    {90, "xc"},
    {50, "l"},
    {40, "xl"},
    {10, "x"},
    {9, "ix"},
    {5, "v"},
    {4, "iv"},
    {1, "i"},
}};

std::uint64_t effective_budget(std::uint64_t budget) {
  return std::min(budget, kMaxLabelNumberBytes);
}

}  // namespace

std::optional<std::string> format_roman(std::uint64_t number, std::uint64_t budget) {
  const std::uint64_t limit = effective_budget(budget);
  std::string text;
  for (const RomanStep& step : kRomanSteps) {
    const std::uint64_t count = number / step.value;
    number %= step.value;
    // count is at most 2^64 / 1000, so the product cannot overflow. Checking before appending
    // keeps a huge number from allocating anything.
    const std::uint64_t length = count * step.letters.size();
    // The text never outgrows the limit, so the subtraction cannot wrap.
    if (length > limit - text.size()) return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) text += step.letters;
  }
  return text;
}

std::optional<std::string> format_letters(std::uint64_t number, std::uint64_t budget) {
  // Zero is treated as 1 and gives "a". 26 gives "z", 27 "aa" and 28 "bb": the letter repeats
  // instead of counting on to "ab".
  const std::uint64_t k = number == 0 ? 0 : number - 1;
  const std::uint64_t extra_copies = k / 26;
  if (extra_copies >= effective_budget(budget)) return std::nullopt;
  return repeat_byte(extra_copies + 1, static_cast<char>('a' + k % 26));
}

std::string repeat_byte(std::uint64_t count, char byte) {
  std::string text;
  text.reserve(count);
  text.append(count, byte);
  return text;
}

}  // namespace quirelet::pagetree
