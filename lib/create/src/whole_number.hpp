#pragma once
// The reading of an image dictionary's integer entries that export shares: an integer, or a
// real with no fractional part saturated to 64 bits; anything else is none.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "quirelet/cos/object.hpp"

namespace quirelet::create::detail {

inline std::optional<std::int64_t> whole_number(const cos::CosObject* value) {
  if (value == nullptr) return std::nullopt;
  if (const std::int64_t* integer = value->as_integer()) return *integer;
  const double* real = value->as_real();
  if (real == nullptr || !std::isfinite(*real) || std::trunc(*real) != *real) return std::nullopt;
  if (*real >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (*real <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(*real);
}

// /Width or /Height; anything but a whole number counts as 0.
inline std::int64_t image_side(const cos::CosDictionary& dict, std::string_view key) {
  return whole_number(dict.get(key)).value_or(0);
}

}  // namespace quirelet::create::detail
