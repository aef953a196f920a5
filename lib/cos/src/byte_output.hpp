#pragma once
// Appending text and numbers to an output byte array, shared by the writers of this library.
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quirelet::cos::output {

inline void append(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Decimal digits of any integer type, a minus sign before negative values.
template <typename Integer>
void append_decimal(std::vector<std::uint8_t>& out, Integer value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.insert(out.end(), buffer.data(), result.ptr);
}

// At least `width` digits, zero-padded on the left.
inline void append_padded(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  const auto digits = static_cast<std::size_t>(result.ptr - buffer.data());
  if (digits < width) out.insert(out.end(), width - digits, '0');
  out.insert(out.end(), buffer.data(), result.ptr);
}

}  // namespace quirelet::cos::output
