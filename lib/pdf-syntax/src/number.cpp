#include "quirelet/pdf-syntax/number.hpp"

#include <cmath>
#include <limits>

namespace quirelet::pdf_syntax {

std::int64_t SyntaxNumber::as_i64() const noexcept {
  if (is_integer()) return integer_value();
  const double value = real_value();
  if (std::isnan(value)) return 0;
  // 2^63 is exact as a double; anything at or beyond it saturates (and so does its negation,
  // where -2^63 itself is representable).
  constexpr double kTwoPow63 = 9223372036854775808.0;
  if (value >= kTwoPow63) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kTwoPow63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);  // truncates toward zero
}

}  // namespace quirelet::pdf_syntax
