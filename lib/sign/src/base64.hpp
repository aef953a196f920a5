/*
 * Turns bytes into padded Base64 text without line breaks, and single symbols back into their
 * 6-bit values.
 */
#pragma once
// Base64 with the standard alphabet, shared by the PEM readers and writers.
#include <cstdint>
#include <string>
#include <string_view>

#include "quirelet/sign/der.hpp"

namespace quirelet::sign::detail {

// The 6-bit value of a Base64 symbol, or -1.
inline int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // Padding '=' and line breaks also end here, so -1 alone does not mean corrupt text.
  return -1;
}

inline std::string base64_encode(ByteView data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounded up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters.
  out.reserve((data.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < data.size(); i += 3) {
    // Bytes past the end count as zero: a lone 0x4D gives 0x4D0000, symbols 19 and 16, then
    // padding, so "TQ==".
    const std::uint32_t n = (static_cast<std::uint32_t>(data[i]) << 16) |
                            (i + 1 < data.size() ? static_cast<std::uint32_t>(data[i + 1]) << 8 : 0) |
                            (i + 2 < data.size() ? data[i + 2] : 0);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < data.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < data.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

}  // namespace quirelet::sign::detail
