#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quirelet::base {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Appends the UTF-8 form of `code_point`; surrogates and values past U+10FFFF become U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

// True when `bytes` is well-formed UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept;

// Decodes UTF-8, replacing every maximal invalid sequence with U+FFFD; the result is valid UTF-8.
[[nodiscard]] std::string utf8_lossy(std::span<const std::uint8_t> bytes);

// Calls `visit(code_point)` for each character of valid UTF-8 text (invalid bytes as U+FFFD).
template <typename Visit>
void for_each_code_point(std::string_view text, Visit&& visit);

// Decodes one character at `pos`, advancing it; invalid sequences give U+FFFD and advance by
// the length of the maximal invalid prefix (at least one byte).
char32_t next_code_point(std::span<const std::uint8_t> bytes, std::size_t& pos) noexcept;

// The Unicode White_Space property.
[[nodiscard]] bool is_unicode_white_space(char32_t code_point) noexcept;

// `text` without the White_Space characters at either end (invalid bytes count as U+FFFD, which
// is kept).
[[nodiscard]] std::string_view trim_unicode_white_space(std::string_view text) noexcept;
// `text` without the White_Space characters at its end; what it begins with stays.
[[nodiscard]] std::string_view trim_unicode_white_space_end(std::string_view text) noexcept;

template <typename Visit>
void for_each_code_point(std::string_view text, Visit&& visit) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) visit(next_code_point(bytes, pos));
}

}  // namespace quirelet::base
