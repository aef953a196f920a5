#pragma once
// Small pieces shared by the table entries: collected numbers and results that may be null.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "entries.hpp"

namespace quirelet::js::formcalc {

// The arguments from `first` on (none when there are fewer).
[[nodiscard]] inline Arguments arguments_from(Arguments arguments, std::size_t first) noexcept {
  return first < arguments.size() ? arguments.subspan(first) : Arguments{};
}

// The collected values of the arguments from `first` on, resolved, each as a number.
[[nodiscard]] FormCalcResult<std::vector<double>> collected_numbers(FormCalcContext& context, Arguments arguments,
                                                                    std::size_t first);

// The numbers of arguments 0 to N - 1, read in order; the first error ends the reading.
template <std::size_t N>
[[nodiscard]] FormCalcResult<std::array<double, N>> leading_numbers(FormCalcContext& context, Arguments arguments) {
  std::array<double, N> numbers{};
  for (std::size_t i = 0; i < N; ++i) {
    const auto number = formcalc_number_arg(context, arguments, i);
    if (!number) return std::unexpected(number.error());
    numbers[i] = *number;
  }
  return numbers;
}

[[nodiscard]] inline FormCalcValue number_or_null(std::optional<double> number) {
  return number ? FormCalcValue::of_number(*number) : FormCalcValue::null();
}

[[nodiscard]] inline FormCalcValue text_or_null(std::optional<std::string> text) {
  return text ? FormCalcValue::of_text(std::move(*text)) : FormCalcValue::null();
}

}  // namespace quirelet::js::formcalc
