#pragma once
// Character classes the text layout needs: right-to-left scripts, CJK, scripts whose glyphs
// touch, and whitespace-only texts.
#include <string_view>

namespace quirelet::render {

[[nodiscard]] bool holds_right_to_left(std::string_view text) noexcept;
// Han, kana, CJK symbols and full-width forms: scripts without spaces between words.
[[nodiscard]] bool holds_cjk(std::string_view text) noexcept;
// Combining marks, Indic scripts, Thai, Lao, Myanmar and Khmer.
[[nodiscard]] bool holds_touching_script(std::string_view text) noexcept;
// Every character has the Unicode White_Space property (true for an empty text).
[[nodiscard]] bool is_whitespace_only(std::string_view text) noexcept;

}  // namespace quirelet::render
