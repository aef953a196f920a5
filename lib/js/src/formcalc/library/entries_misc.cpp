// Table entries of eval, ref, uuid, the unit functions and the refused network functions.
#include "arithmetic.hpp"
#include "entry_args.hpp"

namespace quirelet::js::formcalc {

// Runs a text as a script and gives the value of its last statement. The charge for parsing is one
// step per 16 whole bytes: 160 bytes cost 10 steps, and fewer than 16 cost none at this point.
Entry call_eval(FormCalcContext& context, Arguments arguments) {
  const auto source = formcalc_text_arg(context, arguments, 0);
  if (!source) return std::unexpected(source.error());
  // Parsing is paid for up front, by the size of the text.
  if (const auto charged = formcalc_step(context, source->size() / 16); !charged)
    return std::unexpected(charged.error());
  const auto script = parse_formcalc(*source);
  if (!script) return std::unexpected(script.error());
  // The statements run in the caller's context, so the steps they take count towards the same run.
  auto flow = formcalc_eval(context, script->statements);
  if (!flow) return std::unexpected(flow.error());
  return std::move(flow->last);
}

// Evaluates the first argument and returns the outcome as it is, value or error; further arguments
// are ignored.
Entry call_ref(FormCalcContext& context, Arguments arguments) {
  if (arguments.empty()) return FormCalcValue::null();
  return formcalc_eval_expr(context, arguments[0]);
}

// The current step count is the only input handed to uuid_text.
Entry call_uuid(FormCalcContext& context, Arguments /*arguments*/) {
  return FormCalcValue::of_text(uuid_text(context.steps));
}

Entry call_unittype(FormCalcContext& context, Arguments arguments) {
  const auto measurement = formcalc_text_arg(context, arguments, 0);
  if (!measurement) return std::unexpected(measurement.error());
  return FormCalcValue::of_text(std::string(unit_type(*measurement)));
}

Entry call_unitvalue(FormCalcContext& context, Arguments arguments) {
  const auto measurement = formcalc_text_arg(context, arguments, 0);
  if (!measurement) return std::unexpected(measurement.error());
  // Stays empty when no unit is written, which unit_value receives as nullopt and not as an empty
  // unit name.
  std::optional<std::string> target;
  if (arguments.size() >= 2) {
    auto written = formcalc_text_arg(context, arguments, 1);
    if (!written) return std::unexpected(written.error());
    target = std::move(*written);
  }
  return FormCalcValue::of_number(
      unit_value(*measurement, target ? std::optional<std::string_view>(*target) : std::nullopt));
}

// Matches in any mix of cases but repeats the script's spelling: "Post" is refused with a text
// that starts "Post:". The length test comes first, so longer names are passed without building a
// lowercase copy.
std::optional<std::string> network_refusal(std::string_view name_as_written) {
  // Every call of a built-in passes here; most names are longer.
  if (name_as_written.size() != 3 && name_as_written.size() != 4) return std::nullopt;
  const std::string lower = ascii_lower(name_as_written);
  if (lower != "get" && lower != "post" && lower != "put") return std::nullopt;
  return std::string(name_as_written) + ": network access is not available to form scripts";
}

}  // namespace quirelet::js::formcalc
