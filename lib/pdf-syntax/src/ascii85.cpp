/*
 * Turns base-85 text back into bytes by gathering characters into a group of five and flushing it
 * as four bytes. The same flush runs before each z and at the end, where a partial group of n
 * characters gives n - 1 bytes.
 */
#include "quirelet/pdf-syntax/byte_filters.hpp"
#include "quirelet/pdf-syntax/chars.hpp"

namespace quirelet::pdf_syntax {

bool flush_ascii85_group(Ascii85Group& group, std::vector<std::uint8_t>& out) {
  const unsigned n = group.count;
  if (n == 0) return true;
  if (n == 1) return false;  // one character cannot stand for a byte
  std::uint64_t value = 0;
  // Missing places count as 84, the highest digit, so the padding cannot lower the bytes that are
  // kept: "5l" gives 1090685999, whose top byte is 0x41.
  for (unsigned i = 0; i < 5; ++i) value = value * 85 + (i < n ? group.chars[i] - '!' : 84);
  if (value > 0xFFFFFFFFu) return false;
  for (unsigned i = 0; i + 1 < n; ++i) out.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * i)));
  group.count = 0;
  return true;
}

std::optional<std::vector<std::uint8_t>> decode_ascii85(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  out.reserve(data.size() / 5 * 4 + 4);
  Ascii85Group group;
  for (const std::uint8_t b : data) {
    if (is_white_space(b)) continue;
    if (b >= '!' && b <= 'u') {
      group.chars[group.count++] = b;
      if (group.count == 5 && !flush_ascii85_group(group, out)) return std::nullopt;
    } else if (b == 'z') {
      if (!flush_ascii85_group(group, out)) return std::nullopt;
      out.insert(out.end(), 4, 0);
    } else if (b == '~') {
      break;  // the ">" that normally follows is not looked at
    } else {
      return std::nullopt;
    }
  }
  if (!flush_ascii85_group(group, out)) return std::nullopt;
  return out;
}

}  // namespace quirelet::pdf_syntax
