#pragma once
// Small text helpers for messages: this standard library has no std::format.
#include <cstdint>
#include <cstdio>
#include <string>

namespace quirelet::sign::detail {

// "0x" and two lower-case hex digits, as messages show tag bytes.
inline std::string tag_text(std::uint8_t tag) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02x", tag);
  return buffer;
}

// An unsigned number padded with zeros to at least `width` digits.
inline std::string padded(std::uint64_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*llu", width, static_cast<unsigned long long>(value));
  return buffer;
}

}  // namespace quirelet::sign::detail
