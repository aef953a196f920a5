// Fuzz target for FormCalc: the input is a script, tokenized, parsed and run over a small fixed
// node tree with a small share of the step allowance, a small loop budget and a deadline.
// Invariants: a run ends (with a value or an error text), leaves the nesting depth at 0, keeps
// the effect list within its limit, and the same script run again gives the same outcome.
#include "quirelet/js/formcalc.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formcalc_tree.hpp"

namespace {

using namespace quirelet::js;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Scripts longer than this add nothing new and only slow each input down.
constexpr std::size_t kMaxInput = 4096;
constexpr std::uint64_t kStepAllowance = 20'000;

struct Outcome {
  std::string text;
  std::vector<XfaScriptEffect> effects;
};

Outcome run(const FormCalcScript& script) {
  XfaScriptHost host = new_xfa_script_host(quirelet::fuzzing::fuzz_tree(), "form1[0].page1[0].a[0]", {"t", 0, 2});
  FormCalcContext context = new_formcalc_context(host, {"click", "form1[0].page1[0].a[0]", "n", "p"}, 2000, 32,
                                                 std::chrono::steady_clock::now() + std::chrono::seconds(2));
  context.steps = kMaxFormCalcSteps - kStepAllowance;
  auto flow = formcalc_eval(context, script.statements);
  check(context.depth == 0);
  check(host.effects.size() <= kMaxEffects);
  Outcome outcome;
  if (flow)
    outcome.text = "ok:" + formcalc_to_text(context, formcalc_resolve(context, flow->last));
  else
    outcome.text = "error:" + flow.error();
  outcome.effects = std::move(host.effects);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  auto script = parse_formcalc(source);
  if (!script) {
    check(!script.error().empty());
    return 0;
  }
  const Outcome first = run(*script);
  // The deadline may end one run and not the other; only runs that ended by themselves compare.
  if (first.text == "error:the script ran too long") return 0;
  const Outcome second = run(*script);
  if (second.text == "error:the script ran too long") return 0;
  check(first.text == second.text);
  check(first.effects == second.effects);
  return 0;
}
