#pragma once
#include <array>
#include <cstdint>

namespace quirelet::pdf_syntax {

// Character classes of PDF syntax as 256-entry tables.
enum class CharClass : std::uint8_t { Regular, WhiteSpace, Delimiter };

namespace detail {
constexpr std::array<CharClass, 256> make_char_classes() noexcept {
  std::array<CharClass, 256> table{};
  for (const unsigned char c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20}) table[c] = CharClass::WhiteSpace;
  for (const unsigned char c : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) table[c] = CharClass::Delimiter;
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
// The value of a hexadecimal digit (either case), or -1.
[[nodiscard]] constexpr int hex_digit_value(std::uint8_t byte) noexcept {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

}  // namespace quirelet::pdf_syntax
