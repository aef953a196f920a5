// Table entries of the logical functions.
#include <algorithm>
#include <array>
#include <cmath>

#include "counts.hpp"
#include "entry_args.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::js::formcalc {
namespace {

// The run's own limits end the run even inside exists; any other failure only means "no".
bool is_limit_error(std::string_view error) noexcept {
  // Errors are told apart by their exact text, so these must stay identical to the texts raised
  // elsewhere, such as "a string is too long" in call_concat. A text that no longer matches would
  // make exists answer 0 and let the run go on.
  constexpr std::array<std::string_view, 6> kLimits = {"a list is too long",
                                                       "a string is too long",
                                                       "the script ran too long",
                                                       "the script is nested too deeply",
                                                       "functions are nested too deeply",
                                                       "the script looped too many times"};
  return std::find(kLimits.begin(), kLimits.end(), error) != kLimits.end();
}

// A comparison that fails counts as false.
bool holds(FormCalcContext& context, std::string_view op, const FormCalcValue& left, const FormCalcValue& right) {
  const auto result = formcalc_binary(context, op, left, right);
  // The result is tested before it is read, so a failed comparison never reaches formcalc_truth.
  return result && formcalc_truth(context, *result);
}

}  // namespace

Entry call_choose(FormCalcContext& context, Arguments arguments) {
  const auto n = formcalc_number_arg(context, arguments, 0);
  if (!n) return std::unexpected(n.error());
  // Written as a negated comparison so that NaN gives null as well: NaN >= 1 is false. Infinity is
  // turned away here too, before the conversion to a count.
  if (!(*n >= 1) || std::isinf(*n)) return FormCalcValue::null();
  const std::uint64_t choice = to_count(*n);
  // Argument 0 is the selector, so choice 1 is argument 1. With three choices the size is 4: 3
  // picks the last one and 4 gives null.
  if (choice >= arguments.size()) return FormCalcValue::null();
  // Only the chosen argument is evaluated; the others have no effect and cost nothing.
  return formcalc_eval_arg(context, arguments, static_cast<std::size_t>(choice));
}

Entry call_exists(FormCalcContext& context, Arguments arguments) {
  if (arguments.empty()) return FormCalcValue::of_number(0);
  // Works on the expression and not on its value, since the question is whether it leads to
  // anything.
  const auto candidates = index_candidates(context, arguments[0]);
  if (!candidates) {
    if (is_limit_error(candidates.error())) return std::unexpected(candidates.error());
    return FormCalcValue::of_number(0);
  }
  return FormCalcValue::of_number(candidates->empty() ? 0 : 1);
}

Entry call_hasvalue(FormCalcContext& context, Arguments arguments) {
  if (arguments.empty()) return FormCalcValue::of_number(0);
  const auto value = formcalc_eval_arg(context, arguments, 0);
  if (!value) return std::unexpected(value.error());
  // Kinds not tested below keep this answer, so the number 0 has a value.
  bool has = true;
  if (value->is(FormCalcValueKind::Null)) has = false;
  // Text made up only of white space is treated as no value.
  if (value->is(FormCalcValueKind::Text)) has = !base::trim_unicode_white_space(value->text).empty();
  if (value->is(FormCalcValueKind::List)) has = !value->list.empty();
  return FormCalcValue::of_number(has ? 1 : 0);
}

Entry call_oneof(FormCalcContext& context, Arguments arguments) {
  const auto value = formcalc_eval_arg(context, arguments, 0);
  if (!value) return std::unexpected(value.error());
  // All candidates are evaluated before the first comparison, so an error in a late one fails the
  // call even if an earlier one would match.
  const auto candidates = formcalc_eval_items(context, arguments_from(arguments, 1), false);
  if (!candidates) return std::unexpected(candidates.error());
  const std::uint64_t value_weight = formcalc_weight(context, *value);
  for (const FormCalcValue& candidate : *candidates) {
    // Comparing large values costs more steps: weights of 3 and 5 cost 9. The added 1 keeps
    // weightless pairs from being free, and the saturating sums keep a huge weight from wrapping
    // round to a small cost.
    const std::uint64_t cost = saturating_add(saturating_add(value_weight, formcalc_weight(context, candidate)), 1);
    if (const auto charged = formcalc_step(context, cost); !charged) return std::unexpected(charged.error());
    // The first match ends the loop, so later candidates are not charged.
    if (holds(context, "==", *value, candidate)) return FormCalcValue::of_number(1);
  }
  return FormCalcValue::of_number(0);
}

Entry call_within(FormCalcContext& context, Arguments arguments) {
  // All three values are evaluated before any comparison, so an error in the upper bound is
  // reported even when the lower bound already rules the value out.
  std::array<FormCalcValue, 3> values;
  for (std::size_t i = 0; i < values.size(); ++i) {
    auto value = formcalc_eval_arg(context, arguments, i);
    if (!value) return std::unexpected(value.error());
    values[i] = std::move(*value);
  }
  // Both bounds are inclusive: 5 is within 5 and 10. For numbers, bounds written in the wrong
  // order, such as 10 and 1, contain nothing.
  const bool inside = holds(context, ">=", values[0], values[1]) && holds(context, "<=", values[0], values[2]);
  return FormCalcValue::of_number(inside ? 1 : 0);
}

}  // namespace quirelet::js::formcalc
