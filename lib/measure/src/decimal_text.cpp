#include "decimal_text.hpp"

#include <charconv>
#include <cmath>
#include <vector>

namespace quirelet::measure::detail {
namespace {

// A double in positional form needs at most 309 digits before the point and 1074 after it.
constexpr std::size_t kBufferSize = 1500;

}  // namespace

std::string shortest_decimal(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-inf" : "inf");
  std::vector<char> buffer(kBufferSize);
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return {buffer.data(), written.ptr};
}

std::string fixed_decimal(double value, int places) {
  if (!std::isfinite(value)) return shortest_decimal(value);
  std::vector<char> buffer(kBufferSize);
  const auto written =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, places);
  return {buffer.data(), written.ptr};
}

}  // namespace quirelet::measure::detail
