// How calls and the built-in functions read their arguments: each only when asked.
#include "quirelet/js/formcalc.hpp"

namespace quirelet::js {

// Evaluates argument i at the moment of the call, so an argument that is not asked for causes no
// effects and no errors. Asking twice for the same index evaluates it and charges for it twice.
FormCalcResult<FormCalcValue> formcalc_eval_arg(FormCalcContext& context, std::span<const FormCalcExpr> arguments,
                                                std::size_t i) {
  // A missing argument reads as null, not as an error, so a function that must tell the two apart
  // has to look at arguments.size().
  if (i >= arguments.size()) return FormCalcValue::null();
  auto value = formcalc_eval_expr(context, arguments[i]);
  if (!value) return value;
  return charge_and_resolve(context, std::move(*value));
}

FormCalcResult<double> formcalc_number_arg(FormCalcContext& context, std::span<const FormCalcExpr> arguments,
                                           std::size_t i) {
  auto value = formcalc_eval_arg(context, arguments, i);
  if (!value) return std::unexpected(std::move(value.error()));
  return formcalc_to_number(context, *value);
}

FormCalcResult<std::string> formcalc_text_arg(FormCalcContext& context, std::span<const FormCalcExpr> arguments,
                                              std::size_t i) {
  auto value = formcalc_eval_arg(context, arguments, i);
  if (!value) return std::unexpected(std::move(value.error()));
  return formcalc_to_text(context, *value);
}

// Gathers the values of the items into one list and fails as a whole on the first error. Lists are
// opened one level deep: 1, then a list of 2, null and 3, then 4 give 1, 2, 3, 4.
FormCalcResult<std::vector<FormCalcValue>> formcalc_eval_items(FormCalcContext& context,
                                                               std::span<const FormCalcExpr> items, bool keep_nodes) {
  std::vector<FormCalcValue> flat;
  auto add = [&](FormCalcValue value) -> FormCalcResult<void> {
    // Tested before the length, so nulls take up no room and cannot make a full list fail.
    if (value.kind == FormCalcValueKind::Null) return {};
    if (flat.size() >= kMaxFormCalcListLength) return std::unexpected(std::string("a list is too long"));
    flat.push_back(std::move(value));
    return {};
  };
  for (const FormCalcExpr& item : items) {
    auto value = formcalc_eval_expr(context, item);
    if (!value) return std::unexpected(std::move(value.error()));
    // With keep_nodes the value stays as evaluated, which lets Foreach hand nodes to its body.
    if (!keep_nodes) {
      value = charge_and_resolve(context, std::move(*value));
      if (!value) return std::unexpected(std::move(value.error()));
    }
    if (value->kind == FormCalcValueKind::List) {
      for (FormCalcValue& element : value->list)
        if (auto added = add(std::move(element)); !added) return std::unexpected(std::move(added.error()));
    } else if (auto added = add(std::move(*value)); !added) {
      return std::unexpected(std::move(added.error()));
    }
  }
  return flat;
}

}  // namespace quirelet::js
