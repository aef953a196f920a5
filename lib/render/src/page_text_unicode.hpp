#pragma once
// The few Unicode character properties the page text queries need, answered by ICU.
#include <string>
#include <string_view>

#include "quirelet/render/char_properties.hpp"

namespace quirelet::render {

// The White_Space property.
[[nodiscard]] bool is_white_space(char32_t code_point) noexcept;

// True when `text` holds a code point other than white space (it is not empty once trimmed).
[[nodiscard]] bool has_visible_content(std::string_view text) noexcept;

// Replaces `out` with the code points of `text`, each compatibility form that a user cannot type
// (ligatures such as U+FB01, full-width and other width forms, letter-like symbols) replaced by
// its compatibility decomposition, composed again: U+FB01 becomes "fi". Canonical forms stay.
void fold_compatibility_into(std::string_view text, std::u32string& out);

// Replaces `out` with the code points of `text` under the full lower-case mapping (one code point
// may become several; a capital sigma ending a word becomes a final sigma).
void lower_case_into(std::u32string_view text, std::u32string& out);

}  // namespace quirelet::render
