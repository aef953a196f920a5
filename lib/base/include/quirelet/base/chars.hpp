#pragma once
// The byte classes of PDF syntax and hexadecimal digits, shared by every reader of the format
// (the object layer, the renderer's reader and the tolerant reader) and by the text decoders.
#include <cstdint>

namespace quirelet::base {

// NUL, TAB, LF, FF, CR and SPACE.
[[nodiscard]] constexpr bool is_pdf_white_space(std::uint8_t byte) noexcept {
  return byte == 0x00 || byte == 0x09 || byte == 0x0A || byte == 0x0C || byte == 0x0D || byte == 0x20;
}

// ( ) < > [ ] { } / %
[[nodiscard]] constexpr bool is_pdf_delimiter(std::uint8_t byte) noexcept {
  switch (byte) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%': return true;
    default: return false;
  }
}

// The value of a hexadecimal digit of either case, or -1.
[[nodiscard]] constexpr int hex_digit_value(std::uint8_t byte) noexcept {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}
[[nodiscard]] constexpr int hex_digit_value(char c) noexcept {
  return hex_digit_value(static_cast<std::uint8_t>(c));
}

}  // namespace quirelet::base
