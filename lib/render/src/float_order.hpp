#pragma once
// The IEEE 754 total order of 32-bit floats, used wherever a user-visible list is sorted on a
// coordinate: -NaN < -inf < negatives < -0 < +0 < positives < +inf < +NaN, and two keys are
// equal only when their bits are. Every sort on such a key is stable.
#include <bit>
#include <cstdint>

namespace quirelet::render {

// An integer whose ordinary order is the total order of the floats: negative values have their
// magnitude bits flipped so that larger magnitudes come first.
[[nodiscard]] constexpr std::int32_t float_total_order_key(float value) noexcept {
  const auto bits = std::bit_cast<std::int32_t>(value);
  return bits < 0 ? bits ^ 0x7fffffff : bits;
}

// The same order as an unsigned integer, for sorts by digits.
[[nodiscard]] constexpr std::uint32_t float_total_order_bits(float value) noexcept {
  return static_cast<std::uint32_t>(float_total_order_key(value)) ^ 0x80000000U;
}

[[nodiscard]] constexpr bool float_total_less(float a, float b) noexcept {
  return float_total_order_key(a) < float_total_order_key(b);
}

}  // namespace quirelet::render
