// Table entries of the arithmetic and aggregate functions.
#include <cmath>

#include "arithmetic.hpp"
#include "entry_args.hpp"

namespace quirelet::js::formcalc {
namespace {

// Adapter for functions of one number: a failed read of argument 0 returns its error before
// Operation runs. Operation is a template argument, so it must be a function of exactly this type,
// which the three small wrappers below provide.
template <double (*Operation)(double)>
Entry unary(FormCalcContext& context, Arguments arguments) {
  const auto number = formcalc_number_arg(context, arguments, 0);
  if (!number) return std::unexpected(number.error());
  return FormCalcValue::of_number(Operation(*number));
}

double magnitude(double x) {
  return std::fabs(x);
}
double ceiling(double x) {
  return std::ceil(x);
}
double flooring(double x) {
  return std::floor(x);
}

// Collects numbers from argument 0 onwards. Aggregate answers with an optional, and number_or_null
// turns that into the entry's value, so an aggregate without a result is not an error.
template <std::optional<double> (*Aggregate)(std::span<const double>) noexcept>
Entry aggregate(FormCalcContext& context, Arguments arguments) {
  const auto numbers = collected_numbers(context, arguments, 0);
  if (!numbers) return std::unexpected(numbers.error());
  return number_or_null(Aggregate(*numbers));
}

// Nodes count when they hold something: fields and exclusion groups by their value, other
// nodes by being there at all.
bool counts(const FormCalcContext& context, const FormCalcValue& value) {
  // A list counts once at most, however many members it has.
  if (value.is(FormCalcValueKind::List)) return !value.list.empty();
  // Content does not matter for the remaining kinds: the number 0 and an empty text both count.
  if (!value.is(FormCalcValueKind::Node)) return true;
  // The node is an index into host.nodes, so this test has to stay ahead of the lookup below.
  if (!is_live_node(context.host, value.node)) return false;
  const XfaHostNode& node = context.host.nodes[value.node];
  if (node.node_class == XfaNodeClass::Field || node.node_class == XfaNodeClass::ExclGroup) return !node.value.empty();
  return true;
}

}  // namespace

Entry call_abs(FormCalcContext& context, Arguments arguments) {
  return unary<magnitude>(context, arguments);
}
Entry call_ceil(FormCalcContext& context, Arguments arguments) {
  return unary<ceiling>(context, arguments);
}
// Rounds towards negative infinity: -1.5 gives -2, where ceil gives -1.
Entry call_floor(FormCalcContext& context, Arguments arguments) {
  return unary<flooring>(context, arguments);
}
Entry call_avg(FormCalcContext& context, Arguments arguments) {
  return aggregate<average_of>(context, arguments);
}
Entry call_max(FormCalcContext& context, Arguments arguments) {
  return aggregate<maximum_of>(context, arguments);
}
Entry call_min(FormCalcContext& context, Arguments arguments) {
  return aggregate<minimum_of>(context, arguments);
}

// Does not go through aggregate, because sum_of returns a plain double and there is no null case
// to map.
Entry call_sum(FormCalcContext& context, Arguments arguments) {
  const auto numbers = collected_numbers(context, arguments, 0);
  if (!numbers) return std::unexpected(numbers.error());
  return FormCalcValue::of_number(sum_of(*numbers));
}

// For the items 7, an empty list and a live field with a value, the count is 2: the empty list is
// passed over.
Entry call_count(FormCalcContext& context, Arguments arguments) {
  const auto values = formcalc_eval_items(context, arguments, true);
  if (!values) return std::unexpected(values.error());
  double count = 0;
  for (const FormCalcValue& value : *values)
    if (counts(context, value)) ++count;
  return FormCalcValue::of_number(count);
}

// Both numbers are read before modulo sees them, and a pair it refuses becomes the error of the
// call.
Entry call_mod(FormCalcContext& context, Arguments arguments) {
  const auto numbers = leading_numbers<2>(context, arguments);
  if (!numbers) return std::unexpected(numbers.error());
  const auto result = modulo((*numbers)[0], (*numbers)[1]);
  if (!result) return std::unexpected(result.error());
  return FormCalcValue::of_number(*result);
}

// The places stay an empty optional when only one argument is written, so round_to_places can tell
// an omitted count from a written 0.
Entry call_round(FormCalcContext& context, Arguments arguments) {
  const auto value = formcalc_number_arg(context, arguments, 0);
  if (!value) return std::unexpected(value.error());
  std::optional<double> places;
  if (arguments.size() >= 2) {
    const auto written = formcalc_number_arg(context, arguments, 1);
    if (!written) return std::unexpected(written.error());
    places = *written;
  }
  return FormCalcValue::of_number(round_to_places(*value, places));
}

}  // namespace quirelet::js::formcalc
