// Calls of names that no function of the script declares.
#include "library/entries.hpp"
#include "quirelet/js/formcalc.hpp"

namespace quirelet::js {

// Changes only A to Z, whatever the locale, so the bytes of other UTF-8 characters pass through
// unaltered.
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

FormCalcResult<FormCalcValue> formcalc_builtins(FormCalcContext& context, std::string_view name,
                                                std::span<const FormCalcExpr> arguments) {
  if (auto refusal = formcalc::network_refusal(name)) return std::unexpected(std::move(*refusal));
  const FormCalcBuiltin run = find_formcalc_builtin(ascii_lower(name));
  if (run == nullptr) return std::unexpected("unknown function " + std::string(name));
  // The arguments go on unevaluated, so a refused or unknown name has caused none of their
  // effects.
  return run(context, arguments);
}

}  // namespace quirelet::js
