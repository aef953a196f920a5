// Literal strings, hexadecimal strings and names: the tokens whose bytes carry escapes.
#include <algorithm>
#include <string>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/chars.hpp"
#include "syntax.hpp"

namespace quirelet::cos::syntax {
namespace {

[[nodiscard]] constexpr bool is_octal(std::uint8_t b) noexcept {
  return b >= '0' && b <= '7';
}

// Bytes that a literal string copies unchanged; runs of them are appended at once.
[[nodiscard]] constexpr bool is_plain_string_byte(std::uint8_t b) noexcept {
  return b != '(' && b != ')' && b != '\\' && b != '\r';
}

// Reads the escape after a backslash at `pos` (already past the backslash) and appends its byte,
// if any. Returns false when the data ends right after the backslash.
bool read_escape(std::span<const std::uint8_t> data, std::size_t& pos, Bytes& out) {
  if (pos >= data.size()) return false;
  const std::uint8_t b = data[pos++];
  switch (b) {
    case 'n': out.push_back('\n'); return true;
    case 'r': out.push_back('\r'); return true;
    case 't': out.push_back('\t'); return true;
    case 'b': out.push_back(0x08); return true;
    case 'f': out.push_back(0x0C); return true;
    case '\n': return true;  // a line continuation adds nothing
    case '\r':
      if (pos < data.size() && data[pos] == '\n') ++pos;
      return true;
    default: break;
  }
  if (!is_octal(b)) {
    out.push_back(b);  // ( ) and backslash give themselves, and so does every unknown escape
    return true;
  }
  unsigned value = b - '0';
  for (int digits = 1; digits < 3 && pos < data.size() && is_octal(data[pos]); ++digits) {
    value = value * 8 + (data[pos++] - '0');
  }
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));  // \777 wraps to 0xFF
  return true;
}

}  // namespace

std::expected<CosObject, CosError> parse_literal_string(CosCursor& cursor) {
  const std::span<const std::uint8_t> data = cursor.data();
  std::size_t pos = cursor.position() + 1;  // past the opening parenthesis
  CosString string;
  int open = 1;
  while (true) {
    const std::size_t run_start = pos;
    while (pos < data.size() && is_plain_string_byte(data[pos])) ++pos;
    string.bytes.insert(string.bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(run_start),
                        data.begin() + static_cast<std::ptrdiff_t>(pos));
    if (pos >= data.size()) break;
    const std::uint8_t b = data[pos++];
    if (b == '(') {
      ++open;
      string.bytes.push_back(b);
    } else if (b == ')') {
      if (--open == 0) {
        cursor.set_position(pos);
        return CosObject(std::move(string));
      }
      string.bytes.push_back(b);
    } else if (b == '\r') {
      if (pos < data.size() && data[pos] == '\n') ++pos;
      string.bytes.push_back('\n');
    } else if (!read_escape(data, pos, string.bytes)) {
      break;
    }
  }
  cursor.set_position(data.size());
  return std::unexpected(CosError::syntax("unterminated string", data.size()));
}

std::expected<CosObject, CosError> parse_hex_string(CosCursor& cursor) {
  const std::span<const std::uint8_t> data = cursor.data();
  std::size_t pos = cursor.position();
  CosString string{{}, true};
  int high = -1;  // the first digit of a pair still waiting for its second
  while (pos < data.size()) {
    const std::uint8_t b = data[pos++];
    if (is_whitespace(b)) continue;
    if (b == '>') {
      if (high >= 0) string.bytes.push_back(static_cast<std::uint8_t>(high << 4));
      cursor.set_position(pos);
      return CosObject(std::move(string));
    }
    const int nibble = base::hex_digit_value(b);
    if (nibble < 0) {
      cursor.set_position(pos);
      return std::unexpected(CosError::syntax("invalid hex digit", pos));
    }
    if (high < 0) {
      high = nibble;
    } else {
      string.bytes.push_back(static_cast<std::uint8_t>((high << 4) | nibble));
      high = -1;
    }
  }
  cursor.set_position(data.size());
  return std::unexpected(CosError::syntax("unterminated hex string", data.size()));
}

}  // namespace quirelet::cos::syntax

namespace quirelet::cos {

std::string parse_name(CosCursor& cursor) {
  const std::span<const std::uint8_t> token = cursor.read_regular();
  const auto as_chars = [](std::span<const std::uint8_t> bytes) { return std::string(base::text_view(bytes)); };
  if (std::find(token.begin(), token.end(), '#') == token.end()) return as_chars(token);
  std::string name;
  name.reserve(token.size());
  for (std::size_t i = 0; i < token.size(); ++i) {
    const bool escape = token[i] == '#' && i + 2 < token.size();
    const int high = escape ? base::hex_digit_value(token[i + 1]) : -1;
    const int low = high >= 0 ? base::hex_digit_value(token[i + 2]) : -1;
    if (low >= 0) {
      name.push_back(static_cast<char>((high << 4) | low));
      i += 2;
    } else {
      // A '#' without two digits after it is kept as an ordinary byte.
      name.push_back(static_cast<char>(token[i]));
    }
  }
  return name;
}

}  // namespace quirelet::cos
