#pragma once
// Running FormCalc: the values, the state of one run, the evaluator with its limits and the
// readers through which calls and the built-in functions take their arguments.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quirelet/js/formcalc_syntax.hpp"
#include "quirelet/js/xfa_host.hpp"

namespace quirelet::js {

// Limits of one run.
inline constexpr std::uint64_t kMaxFormCalcSteps = 5'000'000;
inline constexpr std::size_t kMaxFormCalcListLength = 100'000;

enum class FormCalcValueKind : std::uint8_t {
  Null = 0,
  Number = 1,
  Text = 2,
  Node = 3,
  List = 4,
  Host = 5,
  Layout = 6,
  Event = 7,
  Xfa = 8,
  InstanceManager = 9,
  Opaque = 10,
};

struct FormCalcValue {
  FormCalcValueKind kind = FormCalcValueKind::Null;
  double number = 0;
  std::string text;                 // Text; InstanceManager: the name
  XfaNodeIndex node = 0;            // Node; InstanceManager: the parent
  std::vector<FormCalcValue> list;  // List

  [[nodiscard]] static FormCalcValue null() { return {}; }
  [[nodiscard]] static FormCalcValue of_number(double value);
  [[nodiscard]] static FormCalcValue of_text(std::string value);
  [[nodiscard]] static FormCalcValue of_node(XfaNodeIndex index);
  [[nodiscard]] static FormCalcValue of_list(std::vector<FormCalcValue> values);
  [[nodiscard]] static FormCalcValue of_kind(FormCalcValueKind kind);
  [[nodiscard]] static FormCalcValue instance_manager(std::string name, XfaNodeIndex parent);
  [[nodiscard]] bool is(FormCalcValueKind k) const noexcept { return kind == k; }
  friend bool operator==(const FormCalcValue&, const FormCalcValue&) = default;
};

enum class FormCalcFlowKind : std::uint8_t { Normal = 0, Break = 1, Continue = 2, Return = 3, Exit = 4 };

struct FormCalcFlow {
  FormCalcFlowKind kind = FormCalcFlowKind::Normal;
  FormCalcValue returned;  // Return
  FormCalcValue last;      // the value of the last statement that produced one
};

using FormCalcScope = std::unordered_map<std::string, FormCalcValue>;

struct FormCalcContext {
  std::vector<FormCalcScope> scopes;
  XfaEventTexts event;
  XfaScriptHost& host;
  std::unordered_map<std::string, std::shared_ptr<const FormCalcFunctionDef>> functions;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::uint64_t steps = 0;
  std::uint64_t loop_budget = 0;
  std::uint64_t depth = 0;
  std::uint64_t max_depth = 64;
  bool exit_flag = false;
};

// A context with one empty scope; the nesting limit clamped to 8..128.
[[nodiscard]] FormCalcContext new_formcalc_context(XfaScriptHost& host, XfaEventTexts event, std::uint64_t loop_limit,
                                                   std::uint64_t nesting_limit,
                                                   std::optional<std::chrono::steady_clock::time_point> deadline);

// Evaluation.
[[nodiscard]] FormCalcResult<FormCalcFlow> formcalc_eval(FormCalcContext& context, const FormCalcBlock& statements);
[[nodiscard]] FormCalcResult<FormCalcValue> formcalc_eval_expr(FormCalcContext& context, const FormCalcExpr& expr);
[[nodiscard]] FormCalcResult<FormCalcValue> formcalc_call(FormCalcContext& context, const FormCalcExpr& callee,
                                                          std::span<const FormCalcExpr> arguments);
[[nodiscard]] FormCalcResult<FormCalcValue> formcalc_binary(FormCalcContext& context, std::string_view op,
                                                            FormCalcValue left, FormCalcValue right);

// Conversions; a node reads as its plain value.
[[nodiscard]] FormCalcValue formcalc_resolve(const FormCalcContext& context, FormCalcValue value);
[[nodiscard]] FormCalcValue node_plain_value(const XfaScriptHost& host, XfaNodeIndex index);
[[nodiscard]] double formcalc_to_number(const FormCalcContext& context, const FormCalcValue& value);
[[nodiscard]] std::string formcalc_to_text(const FormCalcContext& context, const FormCalcValue& value);
[[nodiscard]] bool formcalc_truth(const FormCalcContext& context, const FormCalcValue& value);
[[nodiscard]] bool formcalc_is_null(const FormCalcContext& context, const FormCalcValue& value);

// Limits: the bytes a value carries divided by 256; adding steps (with the time limit).
[[nodiscard]] std::uint64_t formcalc_weight(const FormCalcContext& context, const FormCalcValue& value);
[[nodiscard]] FormCalcResult<void> formcalc_step(FormCalcContext& context, std::uint64_t amount);

// Variables.
void declare_variable(FormCalcContext& context, const std::string& name, FormCalcValue value);
bool assign_variable(FormCalcContext& context, const std::string& name, FormCalcValue value);
[[nodiscard]] std::optional<FormCalcValue> lookup_variable(const std::vector<FormCalcScope>& scopes,
                                                           const std::string& name);

// Argument readers: argument `i` is evaluated only when asked; a missing one is null.
[[nodiscard]] FormCalcResult<FormCalcValue> formcalc_eval_arg(FormCalcContext& context,
                                                              std::span<const FormCalcExpr> arguments, std::size_t i);
[[nodiscard]] FormCalcResult<double> formcalc_number_arg(FormCalcContext& context,
                                                         std::span<const FormCalcExpr> arguments, std::size_t i);
[[nodiscard]] FormCalcResult<std::string> formcalc_text_arg(FormCalcContext& context,
                                                            std::span<const FormCalcExpr> arguments, std::size_t i);
// Every expression evaluated in order into one flat list: nulls left out, lists opened one level.
// With `keep_nodes` off each value is weighed and resolved first.
[[nodiscard]] FormCalcResult<std::vector<FormCalcValue>> formcalc_eval_items(FormCalcContext& context,
                                                                             std::span<const FormCalcExpr> items,
                                                                             bool keep_nodes);
[[nodiscard]] FormCalcResult<FormCalcValue> charge_and_resolve(FormCalcContext& context, FormCalcValue value);

// Node lists.
[[nodiscard]] FormCalcResult<std::vector<XfaNodeIndex>> index_candidates(FormCalcContext& context,
                                                                         const FormCalcExpr& base);
[[nodiscard]] std::vector<XfaNodeIndex> node_indexes_of(const FormCalcValue& value);
[[nodiscard]] std::vector<XfaNodeIndex> unique_node_indexes(const FormCalcValue& value);

struct UniqueNodeList {
  std::vector<XfaNodeIndex> nodes;
  std::vector<bool> seen;  // by node index
};
[[nodiscard]] FormCalcResult<void> append_unique_nodes(FormCalcContext& context, UniqueNodeList& result,
                                                       std::span<const XfaNodeIndex> indexes);
[[nodiscard]] FormCalcResult<void> push_unique_value(FormCalcContext& context, std::vector<FormCalcValue>& result,
                                                     std::vector<bool>& seen_nodes, FormCalcValue value);
[[nodiscard]] FormCalcValue live_node_values(const XfaScriptHost& host, std::span<const XfaNodeIndex> indexes);
// Null for none, a node for one, a list of nodes for several.
[[nodiscard]] FormCalcValue node_result(std::span<const XfaNodeIndex> indexes);

// Pieces between commas, trimmed, empty ones left out, in order.
[[nodiscard]] std::vector<std::string> split_comma_list(std::string_view text);

// Names and properties.
[[nodiscard]] FormCalcResult<FormCalcValue> resolve_identifier(FormCalcContext& context, const std::string& name);
[[nodiscard]] FormCalcResult<FormCalcValue> formcalc_get_property(FormCalcContext& context, const FormCalcValue& target,
                                                                  std::string_view name);
[[nodiscard]] FormCalcResult<void> formcalc_set_property(FormCalcContext& context, const FormCalcValue& target,
                                                         std::string_view name, const FormCalcValue& value);

// The built-in function library. An entry reads its own arguments through the readers above.
using FormCalcBuiltin = FormCalcResult<FormCalcValue> (*)(FormCalcContext& context,
                                                          std::span<const FormCalcExpr> arguments);
// The entry for a name already folded to lower case (ASCII letters only); null when none.
[[nodiscard]] FormCalcBuiltin find_formcalc_builtin(std::string_view lower_name) noexcept;
// Looks the name as written up and runs it; "unknown function {}" when there is none.
[[nodiscard]] FormCalcResult<FormCalcValue> formcalc_builtins(FormCalcContext& context, std::string_view name,
                                                              std::span<const FormCalcExpr> arguments);

// ASCII letters folded to lower case, everything else kept.
[[nodiscard]] std::string ascii_lower(std::string_view text);

}  // namespace quirelet::js
