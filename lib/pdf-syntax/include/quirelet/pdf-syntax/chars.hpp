#pragma once
#include <array>
#include <cstdint>

#include "quirelet/base/chars.hpp"

namespace quirelet::pdf_syntax {

// Character classes of PDF syntax as one 256-entry table, for the lexer's inner loops.
enum class CharClass : std::uint8_t { Regular, WhiteSpace, Delimiter };

namespace detail {
constexpr std::array<CharClass, 256> make_char_classes() noexcept {
  std::array<CharClass, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    if (base::is_pdf_white_space(b)) table[byte] = CharClass::WhiteSpace;
    if (base::is_pdf_delimiter(b)) table[byte] = CharClass::Delimiter;
  }
  return table;
}
inline constexpr std::array<CharClass, 256> kCharClasses = make_char_classes();
}  // namespace detail

// NUL, TAB, LF, FF, CR and SPACE.
[[nodiscard]] constexpr bool is_white_space(std::uint8_t byte) noexcept {
  return detail::kCharClasses[byte] == CharClass::WhiteSpace;
}
// ( ) < > [ ] { } / %
[[nodiscard]] constexpr bool is_delimiter(std::uint8_t byte) noexcept {
  return detail::kCharClasses[byte] == CharClass::Delimiter;
}
// Every other byte, 0x80 to 0xFF included.
[[nodiscard]] constexpr bool is_regular(std::uint8_t byte) noexcept {
  return detail::kCharClasses[byte] == CharClass::Regular;
}
[[nodiscard]] constexpr bool is_line_end(std::uint8_t byte) noexcept {
  return byte == '\n' || byte == '\r';
}
[[nodiscard]] constexpr bool is_digit(std::uint8_t byte) noexcept {
  return byte >= '0' && byte <= '9';
}
using base::hex_digit_value;

}  // namespace quirelet::pdf_syntax
