#pragma once
// Conversions from the model's doubles to the integers the formats write.
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

namespace quirelet::export_ {

// Nearest integer, halves away from zero, saturating at the int64 range; NaN gives 0.
[[nodiscard]] inline std::int64_t round_saturated(double value) noexcept {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (rounded <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

// Truncation toward zero with the same saturation.
[[nodiscard]] inline std::int64_t truncate_saturated(double value) noexcept {
  if (std::isnan(value)) return 0;
  return round_saturated(std::trunc(value));
}

// The IEEE 754 total order, so that sorting on coordinates never trips on NaN or signed zero.
[[nodiscard]] inline bool total_less(double a, double b) noexcept {
  return std::strong_order(a, b) == std::strong_ordering::less;
}
[[nodiscard]] inline bool total_equal(double a, double b) noexcept {
  return std::strong_order(a, b) == std::strong_ordering::equal;
}

}  // namespace quirelet::export_
