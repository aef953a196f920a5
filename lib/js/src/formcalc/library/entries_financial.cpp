// Table entries of the financial functions: every argument is read, in order, before any test.
#include "entry_args.hpp"
#include "financial.hpp"

namespace quirelet::js::formcalc {
namespace {

// Adapter for formulas that return a number for whatever three numbers they get, so the call can
// fail only while its arguments are read.
template <double (*Formula)(double, double, double) noexcept>
Entry total(FormCalcContext& context, Arguments arguments) {
  const auto n = leading_numbers<3>(context, arguments);
  if (!n) return std::unexpected(n.error());
  return FormCalcValue::of_number(Formula((*n)[0], (*n)[1], (*n)[2]));
}

// Adapter for formulas that can refuse their numbers; the text they refuse with becomes the error
// of the call. The return type of a formula decides which of the two adapters accepts it.
template <std::expected<double, std::string> (*Formula)(double, double, double)>
Entry checked(FormCalcContext& context, Arguments arguments) {
  const auto n = leading_numbers<3>(context, arguments);
  if (!n) return std::unexpected(n.error());
  const auto result = Formula((*n)[0], (*n)[1], (*n)[2]);
  if (!result) return std::unexpected(result.error());
  return FormCalcValue::of_number(*result);
}

// Each month walked is a step of the run.
FormCalcResult<Amortisation> walked_loan(FormCalcContext& context, Arguments arguments) {
  // All five numbers must read before the walk starts, so a bad argument costs no months.
  const auto n = leading_numbers<5>(context, arguments);
  if (!n) return std::unexpected(n.error());
  const Amortisation totals = amortise((*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4]);
  // The number of months is known only from the finished walk, so the charge comes after it. If
  // the charge is refused, the totals are dropped and the call fails.
  if (const auto charged = formcalc_step(context, totals.months_walked); !charged)
    return std::unexpected(charged.error());
  return totals;
}

}  // namespace

// Like pv, cannot fail on the numbers themselves, unlike the five entries that follow them.
Entry call_fv(FormCalcContext& context, Arguments arguments) {
  return total<future_value>(context, arguments);
}
Entry call_pv(FormCalcContext& context, Arguments arguments) {
  return total<present_value>(context, arguments);
}
// This entry and rate, term, cterm and apr share checked and differ only in the formula, so the
// meaning of the three arguments is set by the order of that formula's parameters.
Entry call_pmt(FormCalcContext& context, Arguments arguments) {
  return checked<payment>(context, arguments);
}
Entry call_rate(FormCalcContext& context, Arguments arguments) {
  return checked<growth_rate>(context, arguments);
}
Entry call_term(FormCalcContext& context, Arguments arguments) {
  return checked<payment_term>(context, arguments);
}
Entry call_cterm(FormCalcContext& context, Arguments arguments) {
  return checked<compound_term>(context, arguments);
}
Entry call_apr(FormCalcContext& context, Arguments arguments) {
  return checked<annual_rate>(context, arguments);
}

// The rate is read alone and first; collection then starts at argument 1, so the rate never ends
// up among the values. A rate that fails to read leaves the values unevaluated.
Entry call_npv(FormCalcContext& context, Arguments arguments) {
  const auto rate = formcalc_number_arg(context, arguments, 0);
  if (!rate) return std::unexpected(rate.error());
  const auto values = collected_numbers(context, arguments, 1);
  if (!values) return std::unexpected(values.error());
  return FormCalcValue::of_number(net_present_value(*rate, *values));
}

// Takes the interest side of the totals; the principal from the same walk is discarded.
Entry call_ipmt(FormCalcContext& context, Arguments arguments) {
  const auto totals = walked_loan(context, arguments);
  if (!totals) return std::unexpected(totals.error());
  return FormCalcValue::of_number(totals->interest);
}

// The counterpart of call_ipmt: the same five arguments and the same charge, but the principal
// side of the totals.
Entry call_ppmt(FormCalcContext& context, Arguments arguments) {
  const auto totals = walked_loan(context, arguments);
  if (!totals) return std::unexpected(totals.error());
  return FormCalcValue::of_number(totals->principal);
}

}  // namespace quirelet::js::formcalc
