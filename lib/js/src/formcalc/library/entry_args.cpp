/*
 * Evaluates the arguments from a given position on and turns the resulting items into doubles in
 * order; an evaluation error is returned unchanged, before any number is read.
 */
#include "entry_args.hpp"

namespace quirelet::js::formcalc {

FormCalcResult<std::vector<double>> collected_numbers(FormCalcContext& context, Arguments arguments,
                                                      std::size_t first) {
  const auto values = formcalc_eval_items(context, arguments_from(arguments, first), false);
  if (!values) return std::unexpected(values.error());
  std::vector<double> numbers;
  numbers.reserve(values->size());
  for (const FormCalcValue& value : *values) numbers.push_back(formcalc_to_number(context, value));
  return numbers;
}

}  // namespace quirelet::js::formcalc
