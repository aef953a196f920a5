#pragma once
// The byte classes of PDF syntax and hexadecimal digits read and written, shared by every reader of the format
// (the object layer, the renderer's reader and the tolerant reader) and by the text decoders.
#include <cstdint>
#include <span>
#include <string>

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

enum class HexCase : std::uint8_t { Lower, Upper };

// The digit of the low four bits of `value`.
[[nodiscard]] constexpr char hex_digit(unsigned value, HexCase letters) noexcept {
  const unsigned v = value & 0xFU;
  if (v < 10) return static_cast<char>('0' + v);
  return static_cast<char>((letters == HexCase::Upper ? 'A' : 'a') + (v - 10));
}

// Two digits, high half first.
inline void append_hex_byte(std::string& out, std::uint8_t byte, HexCase letters) {
  out.push_back(hex_digit(byte >> 4U, letters));
  out.push_back(hex_digit(byte, letters));
}

// Two digits per byte, in order.
[[nodiscard]] inline std::string hex_text(std::span<const std::uint8_t> bytes, HexCase letters) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) append_hex_byte(out, byte, letters);
  return out;
}

}  // namespace quirelet::base
