#pragma once
// A script number taken as a count or position: cut toward zero, saturating.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace quirelet::js::detail {

// None for a negative, NaN or infinite number (negative zero counts as zero).
[[nodiscard]] inline std::optional<std::uint64_t> whole_count(double n) {
  if (!std::isfinite(n) || n < 0) return std::nullopt;
  const double whole = std::trunc(n);
  if (whole >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(whole);
}

}  // namespace quirelet::js::detail
