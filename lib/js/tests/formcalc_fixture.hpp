#pragma once
// Small script node trees and one-call script runs for the FormCalc and XFA host tests.
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/js/formcalc.hpp"
#include "quirelet/xfa/script_nodes.hpp"

namespace quirelet::js::testing {

inline xfa::ScriptNode node(std::string name, std::string som, xfa::ScriptNodeClass node_class,
                            std::vector<xfa::ScriptNode> children = {}, std::string value = {}) {
  xfa::ScriptNode n;
  n.name = std::move(name);
  n.som = std::move(som);
  n.node_class = node_class;
  n.children = std::move(children);
  n.value = std::move(value);
  return n;
}

inline xfa::ScriptNode field(std::string name, std::string som, std::string value = {}, bool numeric = false) {
  xfa::ScriptNode n = node(std::move(name), std::move(som), xfa::ScriptNodeClass::Field, {}, std::move(value));
  n.numeric = numeric;
  return n;
}

inline xfa::ScriptNode subform(std::string name, std::string som, std::vector<xfa::ScriptNode> children,
                               std::uint64_t index = 0) {
  xfa::ScriptNode n = node(std::move(name), std::move(som), xfa::ScriptNodeClass::Subform, std::move(children));
  n.index = index;
  return n;
}

// form1[0] holding page1[0] (fields a, b (numeric), total), three rows Row[0..2] of a repeatable
// subform each with a field Item, and a subform Address with a field City.
inline xfa::ScriptNode sample_tree() {
  std::vector<xfa::ScriptNode> rows;
  for (int i = 0; i < 3; ++i) {
    const std::string som = "form1[0].Table[0].Row[" + std::to_string(i) + "]";
    xfa::ScriptNode row = subform("Row", som, {field("Item", som + ".Item[0]", "item" + std::to_string(i))},
                                  static_cast<std::uint64_t>(i));
    row.repeatable = true;
    row.occur_max = std::nullopt;
    row.occur_min = 1;
    rows.push_back(std::move(row));
  }
  return subform(
      "form1", "form1[0]",
      {subform("page1", "form1[0].page1[0]",
               {field("a", "form1[0].page1[0].a[0]", "hello"), field("b", "form1[0].page1[0].b[0]", " 12.50 ", true),
                field("total", "form1[0].page1[0].total[0]")}),
       subform("Table", "form1[0].Table[0]", std::move(rows)),
       subform("Address", "form1[0].Address[0]", {field("City", "form1[0].Address[0].City[0]", "Paris")})});
}

struct Run {
  XfaScriptHost host;
  FormCalcResult<FormCalcFlow> flow = FormCalcFlow{};
  std::uint64_t steps = 0;
};

struct RunOptions {
  std::string node_som = "form1[0].page1[0].a[0]";
  std::uint64_t loop_limit = 1'000'000;
  std::uint64_t nesting_limit = 128;
};

// Parses and runs `source` over the sample tree; a parse error comes back as the flow's error.
inline Run run_script(std::string_view source, const RunOptions& options = {}, xfa::ScriptNode tree = sample_tree()) {
  Run run{new_xfa_script_host(std::move(tree), options.node_som, XfaPageInfo{"Doc", 0, 3})};
  auto script = parse_formcalc(source);
  if (!script) {
    run.flow = std::unexpected(script.error());
    return run;
  }
  XfaEventTexts event{"click", options.node_som, "new", "old"};
  FormCalcContext context =
      new_formcalc_context(run.host, event, options.loop_limit, options.nesting_limit, std::nullopt);
  run.flow = formcalc_eval(context, script->statements);
  run.steps = context.steps;
  return run;
}

// The final value as text, or "error: ..." for a failed run.
inline std::string result_text(std::string_view source, const RunOptions& options = {}) {
  Run run = run_script(source, options);
  if (!run.flow) return "error: " + run.flow.error();
  FormCalcContext context = new_formcalc_context(run.host, {}, 0, 8, std::nullopt);
  return formcalc_to_text(context, formcalc_resolve(context, run.flow->last));
}

}  // namespace quirelet::js::testing
