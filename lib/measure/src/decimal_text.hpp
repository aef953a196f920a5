#pragma once
// Number texts of measurements: the shortest decimal that reads back as the same double, and a
// value with a fixed number of decimals; both positional, never with an exponent.
#include <string>

namespace quirelet::measure::detail {

// 1 for 1.0, 0.1 for the double nearest one tenth, 0.0000001 for 1e-7.
[[nodiscard]] std::string shortest_decimal(double value);
// Correctly rounded, no decimal point for 0 places.
[[nodiscard]] std::string fixed_decimal(double value, int places);

}  // namespace quirelet::measure::detail
