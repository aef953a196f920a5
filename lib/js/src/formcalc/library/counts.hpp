#pragma once
// How the library turns script numbers into counts, lengths and positions: truncated toward zero
// after clamping, so a negative number or NaN is 0 and anything past the top of the type is its
// largest value.
#include <cmath>
#include <cstdint>
#include <limits>

namespace quirelet::js::formcalc {

// The longest text the library builds.
inline constexpr std::uint64_t kMaxTextBytes = 1'048'576;

[[nodiscard]] inline std::uint64_t to_count(double value) noexcept {
  if (!(value > 0)) return 0;
  // 2^64 is the first double past the unsigned range.
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

// The same rule inside [low, high].
[[nodiscard]] inline std::uint64_t to_count(double value, std::uint64_t low, std::uint64_t high) noexcept {
  const std::uint64_t count = to_count(value);
  return count < low ? low : count > high ? high : count;
}

[[nodiscard]] inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

[[nodiscard]] inline std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) noexcept {
  if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
  return a * b;
}

}  // namespace quirelet::js::formcalc
