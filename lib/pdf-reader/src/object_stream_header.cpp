#include "object_stream_header.hpp"

#include <cstddef>

#include "quirelet/base/utf.hpp"

namespace quirelet::pdf_reader::detail {
namespace {

constexpr bool is_continuation(std::uint8_t byte) noexcept {
  return (byte & 0xC0) == 0x80;
}

// The allowed range of the second byte after a lead byte; it excludes overlong forms,
// surrogates and values past U+10FFFF.
struct SecondByteRange {
  std::uint8_t low;
  std::uint8_t high;
};
constexpr SecondByteRange second_byte_range(std::uint8_t lead) noexcept {
  switch (lead) {
    case 0xE0: return {0xA0, 0xBF};
    case 0xED: return {0x80, 0x9F};
    case 0xF0: return {0x90, 0xBF};
    case 0xF4: return {0x80, 0x8F};
    default: return {0x80, 0xBF};
  }
}
constexpr std::size_t sequence_width(std::uint8_t lead) noexcept {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Unicode's White_Space property.
constexpr bool is_unicode_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::optional<std::uint32_t> parse_u32_token(std::span<const std::uint8_t> token) noexcept {
  if (!token.empty() && token.front() == '+') token = token.subspan(1);
  if (token.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const std::uint8_t byte : token) {
    if (byte < '0' || byte > '9') return std::nullopt;
    value = value * 10 + (byte - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::string> utf8_error_text(std::span<const std::uint8_t> bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::uint8_t lead = bytes[pos];
    const std::size_t width = sequence_width(lead);
    // How many bytes of the sequence are good so far; the error names that many as the
    // invalid sequence, or none when the input ends in the middle of it.
    std::size_t good = 1;
    bool invalid = width == 0;
    for (std::size_t i = 1; !invalid && i < width; ++i) {
      if (pos + i >= bytes.size()) {
        return "incomplete utf-8 byte sequence from index " + std::to_string(pos);
      }
      const std::uint8_t byte = bytes[pos + i];
      const SecondByteRange range = i == 1 ? second_byte_range(lead) : SecondByteRange{0x80, 0xBF};
      if (byte < range.low || byte > range.high || !is_continuation(byte)) {
        invalid = true;
      } else {
        ++good;
      }
    }
    if (invalid) {
      return "invalid utf-8 sequence of " + std::to_string(good) + " bytes from index " + std::to_string(pos);
    }
    pos += width;
  }
  return std::nullopt;
}

std::vector<std::optional<std::uint32_t>> header_tokens(std::span<const std::uint8_t> header) {
  std::vector<std::optional<std::uint32_t>> tokens;
  std::size_t pos = 0;
  std::size_t token_start = 0;
  bool in_token = false;
  while (pos < header.size()) {
    const std::size_t char_start = pos;
    const char32_t c = base::next_code_point(header, pos);
    if (is_unicode_white_space(c)) {
      if (in_token) tokens.push_back(parse_u32_token(header.subspan(token_start, char_start - token_start)));
      in_token = false;
    } else if (!in_token) {
      in_token = true;
      token_start = char_start;
    }
  }
  if (in_token) tokens.push_back(parse_u32_token(header.subspan(token_start)));
  return tokens;
}

}  // namespace quirelet::pdf_reader::detail
