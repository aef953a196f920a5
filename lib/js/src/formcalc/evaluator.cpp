// Running FormCalc statements and expressions within the run's step, loop and nesting limits.
#include <cmath>
#include <limits>

#include "quirelet/js/formcalc.hpp"

namespace quirelet::js {
namespace {

using Unexpected = std::unexpected<std::string>;

Unexpected fail(std::string_view message) {
  return Unexpected(std::string(message));
}

// Raises the depth on entry and lowers it on every way out.
class Nesting {
 public:
  // A refused entry takes its own increment back at once, as the destructor lowers the depth only
  // when ok_ is set. With a limit of 3, a fourth level raises the depth to 4, puts it back to 3
  // and reports false.
  explicit Nesting(FormCalcContext& context) : context_(context) {
    ok_ = ++context_.depth <= context_.max_depth;
    if (!ok_) --context_.depth;
  }
  ~Nesting() {
    if (ok_) --context_.depth;
  }
  // A copy would lower the depth a second time when destroyed.
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  FormCalcContext& context_;
  bool ok_ = true;
};

// What one statement gave: how the block goes on and, maybe, its value.
struct StmtOutcome {
  // Anything but Normal makes the enclosing block stop after this statement.
  FormCalcFlowKind flow = FormCalcFlowKind::Normal;
  // Empty means the statement has no value and the block keeps its last one. A null value is not
  // empty and does replace it.
  std::optional<FormCalcValue> value;
  // Carries the value of a Return outward through blocks and loops, apart from the statement's own
  // value.
  FormCalcValue returned;
};

// Used where a value is stored, returned or becomes a statement's result. Conditions and loop
// bounds call formcalc_eval_expr directly instead.
FormCalcResult<FormCalcValue> eval_and_charge(FormCalcContext& context, const FormCalcExpr& expr) {
  auto value = formcalc_eval_expr(context, expr);
  if (!value) return value;
  return charge_and_resolve(context, std::move(*value));
}

// One budget serves the loops of the whole run, nested ones included: 10 passes that each run an
// inner loop of 10 take 10 + 100 = 110 units. It also bounds a loop with an empty body, whose
// block has no statements to charge.
FormCalcResult<void> take_loop_unit(FormCalcContext& context) {
  if (context.loop_budget == 0) return fail("the script looped too many times");
  --context.loop_budget;
  return {};
}

// How a loop goes on after one body run: true to stop with `stop` as the statement's outcome.
bool loop_stops(const FormCalcFlow& flow, StmtOutcome& stop) {
  switch (flow.kind) {
    case FormCalcFlowKind::Normal:
    // Continue has already cut the body short, so the loop simply starts its next pass.
    case FormCalcFlowKind::Continue: return false;
    // The innermost loop uses the Break up: its own outcome is Normal, so an outer loop goes on.
    case FormCalcFlowKind::Break: stop = StmtOutcome{}; return true;
    case FormCalcFlowKind::Return:
    // Return and Exit reach beyond the loop, so the kind and the returned value are handed to the
    // enclosing block.
    case FormCalcFlowKind::Exit: stop = StmtOutcome{flow.kind, std::nullopt, flow.returned}; return true;
  }
  return false;
}

// Reads start, end and step once, in that order, before the first pass. Changes the body makes to
// variables used in them do not move the bounds.
FormCalcResult<StmtOutcome> run_for(FormCalcContext& context, const FormCalcStmt& stmt) {
  auto start = formcalc_eval_expr(context, *stmt.expr);
  if (!start) return Unexpected(std::move(start.error()));
  const double first = formcalc_to_number(context, *start);
  auto end_value = formcalc_eval_expr(context, *stmt.value);
  if (!end_value) return Unexpected(std::move(end_value.error()));
  const double last = formcalc_to_number(context, *end_value);
  double step = 1;
  if (stmt.step) {
    auto step_value = formcalc_eval_expr(context, *stmt.step);
    if (!step_value) return Unexpected(std::move(step_value.error()));
    step = formcalc_to_number(context, *step_value);
  }
  // A zero step would never reach the end, and neither would a finite count towards infinity. NaN
  // makes comparisons false, which would end the loop silently instead of reporting the bad bound.
  if (step == 0 || std::isnan(step) || !std::isfinite(first) || !std::isfinite(last))
    return fail("bad for loop bounds");
  // The direction comes from the statement and not from the sign of the step: counting down from 5
  // to 1 by 2 or by -2 visits 5, 3 and 1.
  const double increment = stmt.upward ? std::fabs(step) : -std::fabs(step);
  // Declared before the first test, so the variable exists with the start value even when no pass
  // runs.
  declare_variable(context, stmt.name, FormCalcValue::of_number(first));
  // The counter is kept apart from the script's variable, so a body that assigns to the variable
  // does not change the number of passes. Where a counter is so large that adding the step no
  // longer changes it, the loop budget ends the loop.
  for (double counter = first; stmt.upward ? counter <= last : counter >= last; counter += increment) {
    if (auto unit = take_loop_unit(context); !unit) return Unexpected(std::move(unit.error()));
    assign_variable(context, stmt.name, FormCalcValue::of_number(counter));
    auto flow = formcalc_eval(context, stmt.body);
    if (!flow) return Unexpected(std::move(flow.error()));
    StmtOutcome stop;
    if (loop_stops(*flow, stop)) return stop;
  }
  return StmtOutcome{};
}

// Stores a value that the caller has already computed, so the right side of an assignment runs
// before the target is evaluated.
FormCalcResult<void> assign(FormCalcContext& context, const FormCalcExpr& target, FormCalcValue value) {
  switch (target.kind) {
    case FormCalcExprKind::Identifier: {
      // Variables come before nodes. Only when no variable takes the value is the name evaluated
      // as an object and its rawValue set.
      if (assign_variable(context, target.text, value)) return {};
      auto node = formcalc_eval_expr(context, target);
      if (!node) return Unexpected(std::move(node.error()));
      return formcalc_set_property(context, *node, "rawValue", value);
    }
    case FormCalcExprKind::Member: {
      // Only the part left of the dot is evaluated. Evaluating the whole target would read the
      // property, while the write needs the object that owns it.
      auto object = formcalc_eval_expr(context, *target.left);
      if (!object) return Unexpected(std::move(object.error()));
      return formcalc_set_property(context, *object, target.text, value);
    }
    case FormCalcExprKind::Index:
    // An index or descendant access names a node and no property, so the write goes to rawValue as
    // it does for a plain name.
    case FormCalcExprKind::Descendant: {
      auto node = formcalc_eval_expr(context, target);
      if (!node) return Unexpected(std::move(node.error()));
      return formcalc_set_property(context, *node, "rawValue", value);
    }
    default: return fail("cannot assign to that");
  }
}

// Runs one statement and reports both its value and how the block goes on. Errors travel
// separately, in the result type, and end each enclosing block.
FormCalcResult<StmtOutcome> run_statement(FormCalcContext& context, const FormCalcStmt& stmt) {
  switch (stmt.kind) {
    case FormCalcStmtKind::Var: {
      FormCalcValue value;
      if (stmt.expr) {
        // Evaluated before the name is declared, so an initialiser that mentions the same name
        // still sees the earlier variable.
        auto evaluated = eval_and_charge(context, *stmt.expr);
        if (!evaluated) return Unexpected(std::move(evaluated.error()));
        value = std::move(*evaluated);
      }
      declare_variable(context, stmt.name, value);
      return StmtOutcome{FormCalcFlowKind::Normal, std::move(value), {}};
    }
    case FormCalcStmtKind::Assign: {
      auto value = eval_and_charge(context, *stmt.value);
      if (!value) return Unexpected(std::move(value.error()));
      // Passed as a copy, because the same value is also the result of the statement.
      if (auto stored = assign(context, *stmt.expr, *value); !stored) return Unexpected(std::move(stored.error()));
      return StmtOutcome{FormCalcFlowKind::Normal, std::move(*value), {}};
    }
    case FormCalcStmtKind::Expr: {
      auto value = eval_and_charge(context, *stmt.expr);
      if (!value) return Unexpected(std::move(value.error()));
      return StmtOutcome{FormCalcFlowKind::Normal, std::move(*value), {}};
    }
    case FormCalcStmtKind::If: {
      const FormCalcBlock* body = nullptr;
      for (const FormCalcBranch& branch : stmt.branches) {
        auto condition = formcalc_eval_expr(context, branch.condition);
        if (!condition) return Unexpected(std::move(condition.error()));
        // The first true branch wins. Conditions after it are not evaluated, so their effects do
        // not happen.
        if (formcalc_truth(context, *condition)) {
          body = &branch.body;
          break;
        }
      }
      if (body == nullptr && stmt.else_body) body = stmt.else_body.get();
      if (body == nullptr) return StmtOutcome{};
      auto flow = formcalc_eval(context, *body);
      if (!flow) return Unexpected(std::move(flow.error()));
      // The kind is passed on unchanged, so a Break inside an If reaches the loop around it.
      return StmtOutcome{flow->kind, std::move(flow->last), std::move(flow->returned)};
    }
    case FormCalcStmtKind::While:
      while (true) {
        auto condition = formcalc_eval_expr(context, *stmt.expr);
        if (!condition) return Unexpected(std::move(condition.error()));
        if (!formcalc_truth(context, *condition)) return StmtOutcome{};
        // Taken only after the condition held: three passes cost three units, and the final false
        // test costs none.
        if (auto unit = take_loop_unit(context); !unit) return Unexpected(std::move(unit.error()));
        auto flow = formcalc_eval(context, stmt.body);
        if (!flow) return Unexpected(std::move(flow.error()));
        StmtOutcome stop;
        if (loop_stops(*flow, stop)) return stop;
      }
    case FormCalcStmtKind::For: return run_for(context, stmt);
    case FormCalcStmtKind::Foreach: {
      // Passing true keeps nodes as nodes, so the body can set their properties. The list is
      // complete before the first pass, so later assignments to variables named in it have no
      // effect on the passes.
      auto items = formcalc_eval_items(context, stmt.items, true);
      if (!items) return Unexpected(std::move(items.error()));
      // Makes the variable exist, as null, even when the list is empty.
      declare_variable(context, stmt.name, FormCalcValue::null());
      for (FormCalcValue& item : *items) {
        if (auto unit = take_loop_unit(context); !unit) return Unexpected(std::move(unit.error()));
        assign_variable(context, stmt.name, std::move(item));
        auto flow = formcalc_eval(context, stmt.body);
        if (!flow) return Unexpected(std::move(flow.error()));
        StmtOutcome stop;
        if (loop_stops(*flow, stop)) return stop;
      }
      return StmtOutcome{};
    }
    case FormCalcStmtKind::Func:
      // The table belongs to the context and not to a scope, so a function declared inside another
      // one remains after that call ends. Declaring a name again replaces the earlier function.
      context.functions.insert_or_assign(ascii_lower(stmt.name), stmt.function);
      return StmtOutcome{};
    case FormCalcStmtKind::Return: {
      FormCalcValue value;
      if (stmt.expr) {
        auto evaluated = eval_and_charge(context, *stmt.expr);
        if (!evaluated) return Unexpected(std::move(evaluated.error()));
        value = std::move(*evaluated);
      }
      // The value goes into returned and the statement's own value stays empty, as a Return ends
      // the block before that value would be used.
      return StmtOutcome{FormCalcFlowKind::Return, std::nullopt, std::move(value)};
    }
    case FormCalcStmtKind::Break: return StmtOutcome{FormCalcFlowKind::Break, std::nullopt, {}};
    case FormCalcStmtKind::Continue: return StmtOutcome{FormCalcFlowKind::Continue, std::nullopt, {}};
    case FormCalcStmtKind::Exit: return StmtOutcome{FormCalcFlowKind::Exit, std::nullopt, {}};
    case FormCalcStmtKind::Throw: {
      auto value = formcalc_eval_expr(context, *stmt.expr);
      if (!value) return Unexpected(std::move(value.error()));
      // Charged before the conversion, so a run short of steps fails here without building the
      // text.
      if (auto charged = formcalc_step(context, formcalc_weight(context, *value)); !charged)
        return Unexpected(std::move(charged.error()));
      // A thrown value becomes an ordinary error message, so it unwinds blocks, loops and calls
      // the way any failure does.
      return Unexpected(cut_message_text(formcalc_to_text(context, *value)));
    }
  }
  return StmtOutcome{};
}

// Evaluates a chain of operators from left to right in a loop instead of recursing into the left
// side. A long sum such as a + b + c and so on therefore takes one nesting level for the whole
// chain.
FormCalcResult<FormCalcValue> eval_infix(FormCalcContext& context, const FormCalcExpr& expr) {
  std::vector<const FormCalcExpr*> chain;
  const FormCalcExpr* leftmost = &expr;
  // Walks down the left sides and collects the operators from last to first: for a + b - c the
  // chain holds the minus, then the plus, and leftmost ends at a. The loop below reads it
  // backwards to apply the plus first.
  while (leftmost->kind == FormCalcExprKind::Infix) {
    chain.push_back(leftmost);
    leftmost = leftmost->left.get();
  }
  auto accumulated = formcalc_eval_expr(context, *leftmost);
  if (!accumulated) return accumulated;
  for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
    const FormCalcExpr& op = **link;
    if (op.text == "|" || op.text == "&") {
      // Both logical operators give 1 or 0 and not an operand, and skip the right side once the
      // left decides: 5 | x gives 1 without evaluating x.
      const bool left_true = formcalc_truth(context, *accumulated);
      if (op.text == "|" ? left_true : !left_true) {
        *accumulated = FormCalcValue::of_number(left_true ? 1 : 0);
        // Only this operator is settled. Later ones still apply, so in 0 & x | y the x is skipped
        // and y is evaluated.
        continue;
      }
      auto right = formcalc_eval_expr(context, *op.right);
      if (!right) return right;
      *accumulated = FormCalcValue::of_number(formcalc_truth(context, *right) ? 1 : 0);
      continue;
    }
    auto right = formcalc_eval_expr(context, *op.right);
    if (!right) return right;
    const std::uint64_t weight = formcalc_weight(context, *accumulated);
    const std::uint64_t right_weight = formcalc_weight(context, *right);
    // Adds without wrapping round: if the sum would pass the largest value, that value is charged.
    // A wrapped sum would turn a huge cost into a small one.
    const std::uint64_t both = weight > std::numeric_limits<std::uint64_t>::max() - right_weight
                                   ? std::numeric_limits<std::uint64_t>::max()
                                   : weight + right_weight;
    // Charged by the size of both operands before the work is done, so repeated joining of long
    // texts uses up steps.
    if (auto charged = formcalc_step(context, both); !charged) return Unexpected(std::move(charged.error()));
    accumulated = formcalc_binary(context, op.text, std::move(*accumulated), std::move(*right));
    if (!accumulated) return accumulated;
  }
  return accumulated;
}

// The node list a descendant access gives.
FormCalcResult<std::vector<XfaNodeIndex>> descendant_nodes(FormCalcContext& context, const FormCalcExpr& expr) {
  auto object = formcalc_eval_expr(context, *expr.left);
  if (!object) return Unexpected(std::move(object.error()));
  // Shared by the whole search, because one starting node may lie inside another and both would
  // then find the same descendants. Each is kept once.
  UniqueNodeList result;
  for (const XfaNodeIndex node : unique_node_indexes(*object)) {
    const auto found = descendants_named(context.host, node, expr.text, 0);
    if (auto added = append_unique_nodes(context, result, found); !added) return Unexpected(std::move(added.error()));
  }
  return std::move(result.nodes);
}

// Tells whether the candidate is the current node or one of its ancestors, which is how a relative
// index finds its own place among the candidates.
bool is_current_or_ancestor(const XfaScriptHost& host, XfaNodeIndex candidate) {
  std::optional<XfaNodeIndex> node = host.current_node;
  // Tests the current node and at most 63 ancestors, so the walk ends even if the parent links
  // form a circle.
  for (std::size_t up = 0; node && up <= 63; ++up) {
    if (*node == candidate) return true;
    // An index outside the node table ends the walk instead of being read.
    node = *node < host.nodes.size() ? host.nodes[*node].parent : std::nullopt;
  }
  return false;
}

// Picks from the nodes that index_candidates gives for the left side. A position outside them
// yields null and not an error.
FormCalcResult<FormCalcValue> eval_index(FormCalcContext& context, const FormCalcExpr& expr) {
  auto candidates = index_candidates(context, *expr.left);
  if (!candidates) return Unexpected(std::move(candidates.error()));
  const std::vector<XfaNodeIndex>& nodes = *candidates;
  switch (expr.selector.kind) {
    case FormCalcSelectorKind::All: {
      // Always a list, also for one candidate or none, unlike the other selectors, which give a
      // single node or null.
      std::vector<FormCalcValue> values;
      values.reserve(nodes.size());
      for (const XfaNodeIndex node : nodes) values.push_back(FormCalcValue::of_node(node));
      return FormCalcValue::of_list(std::move(values));
    }
    case FormCalcSelectorKind::Expr: {
      auto selector = formcalc_eval_expr(context, *expr.selector.expr);
      if (!selector) return selector;
      const double n = formcalc_to_number(context, *selector);
      // This must come before the conversion to an integer, which is undefined for NaN, infinity
      // and negative values. It also refuses -0.5, which truncation would turn into position 0.
      if (!std::isfinite(n) || n < 0) return FormCalcValue::null();
      // Positions count from zero and fractions are cut off: 1.9 picks the second candidate.
      const double position = std::trunc(n);
      if (position >= static_cast<double>(nodes.size())) return FormCalcValue::null();
      return FormCalcValue::of_node(nodes[static_cast<std::size_t>(position)]);
    }
    case FormCalcSelectorKind::Relative: {
      // The offset counts from the first candidate that holds the current node, or from the first
      // of all when none does. With four candidates and the current node in the third, base is 2:
      // an offset of 1 gives position 3, an offset of 2 gives null.
      std::int64_t base = 0;
      for (std::size_t i = 0; i < nodes.size(); ++i)
        if (is_current_or_ancestor(context.host, nodes[i])) {
          base = static_cast<std::int64_t>(i);
          break;
        }
      const std::int64_t position = base + expr.selector.offset;  // both are far below the range
      if (position < 0 || position >= static_cast<std::int64_t>(nodes.size())) return FormCalcValue::null();
      return FormCalcValue::of_node(nodes[static_cast<std::size_t>(position)]);
    }
  }
  return FormCalcValue::null();
}

}  // namespace

// The charge is taken on the unresolved value and comes first, so a run that is out of steps fails
// without resolving anything.
FormCalcResult<FormCalcValue> charge_and_resolve(FormCalcContext& context, FormCalcValue value) {
  if (auto charged = formcalc_step(context, formcalc_weight(context, value)); !charged)
    return Unexpected(std::move(charged.error()));
  return formcalc_resolve(context, std::move(value));
}

// Runs the statements of a block in order until one fails or changes the flow. The result holds
// the last value produced, or the kind and returned value that an outer loop, call or block must
// act on.
FormCalcResult<FormCalcFlow> formcalc_eval(FormCalcContext& context, const FormCalcBlock& statements) {
  // Held for the whole block, so blocks inside blocks and the expressions within them count
  // towards one depth. It is lowered again on early returns and errors too.
  const Nesting nesting(context);
  if (!nesting.ok()) return fail("the script is nested too deeply");
  FormCalcFlow result;
  for (const FormCalcStmt& stmt : statements) {
    if (auto charged = formcalc_step(context, 1); !charged) return Unexpected(std::move(charged.error()));
    auto outcome = run_statement(context, stmt);
    if (!outcome) return Unexpected(std::move(outcome.error()));
    if (outcome->flow != FormCalcFlowKind::Normal) {
      result.kind = outcome->flow;
      result.returned = std::move(outcome->returned);
      return result;
    }
    // Statements without a value, such as loops and Func, leave the previous value in place.
    if (outcome->value) result.last = std::move(*outcome->value);
    // Set when a function called within the statement ran Exit. That statement has finished and
    // its value is kept; the block stops here, and each block around it stops in the same way.
    if (context.exit_flag) {
      result.kind = FormCalcFlowKind::Exit;
      return result;
    }
  }
  return result;
}

// Finds the nodes an index chooses from. It cannot simply evaluate the base, because a name has to
// be widened to its whole set of same-named nodes before a position in it means anything.
FormCalcResult<std::vector<XfaNodeIndex>> index_candidates(FormCalcContext& context, const FormCalcExpr& base) {
  if (base.kind == FormCalcExprKind::Identifier) {
    // A variable hides form nodes of the same name, whatever it holds.
    if (auto variable = lookup_variable(context.scopes, base.text)) return unique_node_indexes(*variable);
    // These names stand for objects and not for form nodes, so they are evaluated and not widened
    // to siblings.
    if (base.text.starts_with('$') || ascii_lower(base.text) == "xfa") {
      auto value = formcalc_eval_expr(context, base);
      if (!value) return Unexpected(std::move(value.error()));
      return unique_node_indexes(*value);
    }
    UniqueNodeList result;
    for (const XfaNodeIndex found : resolve_som(context.host, context.host.current_node, base.text)) {
      if (auto charged = formcalc_step(context, 1); !charged) return Unexpected(std::move(charged.error()));
      const XfaHostNode* node = is_live_node(context.host, found) ? &context.host.nodes[found] : nullptr;
      if (node != nullptr && node->parent) {
        // The match may be one of several instances, so the same-named children of its parent are
        // taken together. If the path finds the second of three rows, an index still chooses among
        // all three.
        const auto instances = children_named(context.host.nodes, *node->parent, node->name);
        if (auto added = append_unique_nodes(context, result, instances); !added)
          return Unexpected(std::move(added.error()));
      } else {
        // The bitmap is grown to reach this node before it is read. It makes the duplicate test a
        // single lookup instead of a search through the list.
        if (found >= result.seen.size()) result.seen.resize(found + 1, false);
        if (result.seen[found]) continue;
        if (result.nodes.size() >= kMaxFormCalcListLength) return fail("a list is too long");
        result.seen[found] = true;
        result.nodes.push_back(found);
      }
    }
    return std::move(result.nodes);
  }
  if (base.kind == FormCalcExprKind::Member) {
    auto object = formcalc_eval_expr(context, *base.left);
    if (!object) return Unexpected(std::move(object.error()));
    // Collects matching children across the objects on the left, so an index counts through the
    // combined list and does not restart for each object.
    UniqueNodeList result;
    for (const XfaNodeIndex node : unique_node_indexes(*object)) {
      const auto children = som_children_named(context.host.nodes, node, base.text);
      if (auto added = append_unique_nodes(context, result, children); !added)
        return Unexpected(std::move(added.error()));
    }
    // Children come before properties: a property of that name is read only when no object has
    // such a child.
    if (!result.nodes.empty()) return std::move(result.nodes);
    auto property = formcalc_get_property(context, *object, base.text);
    if (!property) return Unexpected(std::move(property.error()));
    return unique_node_indexes(*property);
  }
  // Uses the raw node list, as formcalc_eval_expr would pass it through node_result first.
  if (base.kind == FormCalcExprKind::Descendant) return descendant_nodes(context, base);
  auto value = formcalc_eval_expr(context, base);
  if (!value) return Unexpected(std::move(value.error()));
  return unique_node_indexes(*value);
}

// Evaluates any expression and is the one place where its basic costs are taken: one step and one
// nesting level each. Node references may come back as they are; callers that need the resolved
// value use charge_and_resolve.
FormCalcResult<FormCalcValue> formcalc_eval_expr(FormCalcContext& context, const FormCalcExpr& expr) {
  if (auto charged = formcalc_step(context, 1); !charged) return Unexpected(std::move(charged.error()));
  // Evaluation recurses through here, so this level limits how deep the native call stack can
  // grow.
  const Nesting nesting(context);
  if (!nesting.ok()) return fail("the script is nested too deeply");
  switch (expr.kind) {
    case FormCalcExprKind::Number: return FormCalcValue::of_number(expr.number);
    case FormCalcExprKind::Null: return FormCalcValue::null();
    case FormCalcExprKind::String:
      // The text is copied at each evaluation, so a long literal in a loop costs steps on each
      // pass: 1024 bytes add 4, fewer than 256 add none.
      if (auto charged = formcalc_step(context, expr.text.size() / 256); !charged)
        return Unexpected(std::move(charged.error()));
      return FormCalcValue::of_text(expr.text);
    case FormCalcExprKind::Identifier: {
      auto value = resolve_identifier(context, expr.text);
      if (!value) return value;
      // A variable may hold a long text or list, so reading it costs by weight and not just the
      // one step above.
      if (auto charged = formcalc_step(context, formcalc_weight(context, *value)); !charged)
        return Unexpected(std::move(charged.error()));
      return value;
    }
    case FormCalcExprKind::Member: {
      auto object = formcalc_eval_expr(context, *expr.left);
      if (!object) return object;
      return formcalc_get_property(context, *object, expr.text);
    }
    case FormCalcExprKind::Index: return eval_index(context, expr);
    case FormCalcExprKind::Descendant: {
      auto nodes = descendant_nodes(context, expr);
      if (!nodes) return Unexpected(std::move(nodes.error()));
      return node_result(*nodes);
    }
    case FormCalcExprKind::Call: return formcalc_call(context, *expr.left, expr.arguments);
    case FormCalcExprKind::Negate: {
      auto operand = formcalc_eval_expr(context, *expr.left);
      if (!operand) return operand;
      // Tested first so that the negative of null stays null instead of becoming a number.
      if (formcalc_is_null(context, *operand)) return FormCalcValue::null();
      return FormCalcValue::of_number(-formcalc_to_number(context, *operand));
    }
    case FormCalcExprKind::Not: {
      auto operand = formcalc_eval_expr(context, *expr.left);
      if (!operand) return operand;
      // Gives a number and not null even for a null operand, unlike the negation above.
      return FormCalcValue::of_number(formcalc_truth(context, *operand) ? 0 : 1);
    }
    case FormCalcExprKind::Infix: return eval_infix(context, expr);
  }
  return FormCalcValue::null();
}

}  // namespace quirelet::js
