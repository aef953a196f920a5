#pragma once
// The arithmetic and aggregate functions of FormCalc over plain doubles.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

namespace quirelet::js::formcalc {

// a - b * trunc(a / b): the result takes the sign of a; a zero divisor is an error, a NaN one not.
[[nodiscard]] std::expected<double, std::string> modulo(double a, double b);
// Rounds half away from zero at `places` decimals (clamped to 0..12); no places means 0.
[[nodiscard]] double round_to_places(double value, std::optional<double> places) noexcept;

// Added in order from negative zero, so no values give a zero that prints as 0.
[[nodiscard]] double sum_of(std::span<const double> values) noexcept;
// Nothing for no values.
[[nodiscard]] std::optional<double> average_of(std::span<const double> values) noexcept;
// NaN never replaces a number and a number always replaces NaN; nothing for no values.
[[nodiscard]] std::optional<double> maximum_of(std::span<const double> values) noexcept;
[[nodiscard]] std::optional<double> minimum_of(std::span<const double> values) noexcept;

// The unit a measurement names ("in", "mm", "cm", "pt" or "pc"); inches when it names none.
[[nodiscard]] std::string_view unit_type(std::string_view measurement);
// The measurement's leading number (0 without one) converted from its own unit to `target`
// (its own unit when absent).
[[nodiscard]] double unit_value(std::string_view measurement, std::optional<std::string_view> target);

// 32 lower-case hex digits that change whenever the step count changes.
[[nodiscard]] std::string uuid_text(std::uint64_t steps);

}  // namespace quirelet::js::formcalc
