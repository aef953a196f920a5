/*
 * Decides four yes-or-no questions about a text by walking its code points and testing each
 * against small tables of inclusive ranges. Three of them ask whether some character falls in a
 * table, the last whether none falls outside one, so an empty text gives false for the first three
 * and true for the last.
 */
#include "text_scripts.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "quirelet/base/utf.hpp"

namespace quirelet::render {
namespace {

using Range = std::pair<char32_t, char32_t>;  // inclusive

constexpr Range kRightToLeft[] = {
    {0x0590, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF}};
// Scripts written without spaces between words. Hangul (Jamo U+1100..U+11FF, syllables
// U+AC00..U+D7AF) is left out on purpose: Korean separates words with spaces narrower than half
// an em, which the close-CJK rule would swallow.
constexpr Range kCjk[] = {{0x2E80, 0x9FFF}, {0xF900, 0xFAFF}, {0xFF00, 0xFFEF}, {0x20000, 0x3134F}};
constexpr Range kTouching[] = {
    {0x0300, 0x036F}, {0x0900, 0x0DFF}, {0x0E00, 0x0EFF}, {0x1000, 0x109F}, {0x1780, 0x17FF}};
// U+200B, the zero width space, lies just past the range that ends at 0x200A, so a text holding it
// is not whitespace only.
constexpr Range kWhiteSpace[] = {{0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0},
                                 {0x1680, 0x1680}, {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F},
                                 {0x205F, 0x205F}, {0x3000, 0x3000}};

template <std::size_t N>
bool in_ranges(char32_t c, const Range (&ranges)[N]) noexcept {
  return std::ranges::any_of(ranges, [c](const Range& r) { return c >= r.first && c <= r.second; });
}

template <std::size_t N>
bool any_in(std::string_view text, const Range (&ranges)[N]) noexcept {
  bool found = false;
  // The callback has no way to stop the walk, so it runs to the end of the text even after a hit;
  // the short circuit saves only the table lookups.
  base::for_each_code_point(text, [&](char32_t c) { found = found || in_ranges(c, ranges); });
  return found;
}

}  // namespace

bool holds_right_to_left(std::string_view text) noexcept {
  return any_in(text, kRightToLeft);
}
bool holds_cjk(std::string_view text) noexcept {
  return any_in(text, kCjk);
}
bool holds_touching_script(std::string_view text) noexcept {
  return any_in(text, kTouching);
}
bool is_whitespace_only(std::string_view text) noexcept {
  bool all = true;
  base::for_each_code_point(text, [&](char32_t c) { all = all && in_ranges(c, kWhiteSpace); });
  return all;
}

}  // namespace quirelet::render
