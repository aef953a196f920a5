/*
 * Pairs hex digits into bytes until ">" or the end of the data, skipping white space and failing
 * on any other character.
 */
#include "quirelet/pdf-syntax/byte_filters.hpp"
#include "quirelet/pdf-syntax/chars.hpp"

namespace quirelet::pdf_syntax {

std::optional<std::vector<std::uint8_t>> decode_ascii_hex(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  out.reserve(data.size() / 2 + 1);
  int high = -1;  // the first digit of a pair still waiting for its second
  for (const std::uint8_t b : data) {
    if (b == '>') break;
    if (is_white_space(b)) continue;
    const int digit = hex_digit_value(b);
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  // An odd last digit becomes the high half of a byte whose low half is zero: "7>" gives 0x70.
  if (high >= 0) out.push_back(static_cast<std::uint8_t>(high * 16));
  return out;
}

}  // namespace quirelet::pdf_syntax
