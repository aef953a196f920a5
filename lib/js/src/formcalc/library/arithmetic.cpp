/*
 * Computes FormCalc's remainder, rounding and aggregates on plain doubles, and turns a step count
 * into a hex identifier. The functions keep no state. Empty input gives an empty optional for the
 * average and the extremes.
 */
#include "arithmetic.hpp"

#include <algorithm>
#include <cmath>

namespace quirelet::js::formcalc {

std::expected<double, std::string> modulo(double a, double b) {
  // Catches -0.0 too.
  if (b == 0) return std::unexpected("division by zero");
  // For -7 and 3 the quotient truncates to -2, leaving -1.
  return a - b * std::trunc(a / b);
}

double round_to_places(double value, std::optional<double> places) noexcept {
  double factor = 1;
  if (places) {
    // NaN passes through clamp, so it is replaced first; 2.9 places count as 2.
    const double p = std::isnan(*places) ? 0 : std::trunc(std::clamp(*places, 0.0, 12.0));
    factor = std::pow(10.0, p);
  }
  // 1.25 at one place: 12.5 rounds to 13, giving 1.3.
  return std::round(value * factor) / factor;
}

double sum_of(std::span<const double> values) noexcept {
  double sum = -0.0;
  for (const double v : values) sum += v;
  return sum;
}

std::optional<double> average_of(std::span<const double> values) noexcept {
  if (values.empty()) return std::nullopt;
  return sum_of(values) / static_cast<double>(values.size());
}

std::optional<double> maximum_of(std::span<const double> values) noexcept {
  if (values.empty()) return std::nullopt;
  double best = values.front();
  for (const double v : values.subspan(1)) best = std::fmax(best, v);
  return best;
}

std::optional<double> minimum_of(std::span<const double> values) noexcept {
  if (values.empty()) return std::nullopt;
  double best = values.front();
  for (const double v : values.subspan(1)) best = std::fmin(best, v);
  return best;
}

std::string uuid_text(std::uint64_t steps) {
  __extension__ using Uint128 = unsigned __int128;
  // The factor is odd, so multiplying modulo 2^128 maps different step counts to different texts.
  const Uint128 factor = (static_cast<Uint128>(0x9E3779B97F4A7C15ULL) << 64) | 0xF39CC0605CEDC835ULL;
  Uint128 product = static_cast<Uint128>(steps) * factor;
  std::string out(32, '0');
  // Fills from the right, keeping leading zeros.
  for (std::size_t i = 32; i-- > 0;) {
    out[i] = "0123456789abcdef"[static_cast<unsigned>(product & 0xF)];
    product >>= 4;
  }
  return out;
}

}  // namespace quirelet::js::formcalc
