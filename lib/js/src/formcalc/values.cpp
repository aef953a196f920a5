// FormCalc values: how they read as numbers, texts and truths, what they weigh, and the node
// lists built from them.
#include <algorithm>
#include <cmath>
#include <limits>

#include "quirelet/base/utf.hpp"
#include "quirelet/js/formcalc.hpp"
#include "quirelet/js/script_text.hpp"

namespace quirelet::js {
namespace {

// Holds the conversions and bookkeeping that FormCalc evaluation rests on. Values are built by the
// factory functions, and nodes are read through node_plain_value, which turns a dead or empty node
// into null; the number, text and truth readings all go through it. Variables live in a stack of
// scopes searched from the innermost outwards. Work is charged to one step counter in the context,
// which, with the list length limit, stops scripts that grow too large.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// A list costs 16 per element plus the element's own weight: "abc" and "de" together give 16 + 3 +
// 16 + 2 = 37. Numbers and nulls weigh 0 by themselves.
std::uint64_t byte_weight(const FormCalcContext& context, const FormCalcValue& value) {
  switch (value.kind) {
    case FormCalcValueKind::Text: return value.text.size();
    case FormCalcValueKind::Node:
      // The liveness test must come first, because the index is used on host.nodes unchecked.
      return is_live_node(context.host, value.node) ? context.host.nodes[value.node].value.size() : 0;
    case FormCalcValueKind::List: {
      std::uint64_t total = 0;
      for (const FormCalcValue& element : value.list)
        total = saturating_add(saturating_add(total, 16), byte_weight(context, element));
      return total;
    }
    default: return 0;
  }
}

}  // namespace

FormCalcValue FormCalcValue::of_number(double value) {
  FormCalcValue v;
  v.kind = FormCalcValueKind::Number;
  v.number = value;
  return v;
}
FormCalcValue FormCalcValue::of_text(std::string value) {
  FormCalcValue v;
  v.kind = FormCalcValueKind::Text;
  v.text = std::move(value);
  return v;
}
FormCalcValue FormCalcValue::of_node(XfaNodeIndex index) {
  FormCalcValue v;
  v.kind = FormCalcValueKind::Node;
  v.node = index;
  return v;
}
FormCalcValue FormCalcValue::of_list(std::vector<FormCalcValue> values) {
  FormCalcValue v;
  v.kind = FormCalcValueKind::List;
  v.list = std::move(values);
  return v;
}
FormCalcValue FormCalcValue::of_kind(FormCalcValueKind kind) {
  FormCalcValue v;
  v.kind = kind;
  return v;
}
// Borrows the text field for the name and the node field for the parent, so code must test the
// kind before it takes `node` for a node value.
FormCalcValue FormCalcValue::instance_manager(std::string name, XfaNodeIndex parent) {
  FormCalcValue v;
  v.kind = FormCalcValueKind::InstanceManager;
  v.text = std::move(name);
  v.node = parent;
  return v;
}

// Returns Null, Number or Text, never a Node, so callers that convert the result recurse only once
// more. A numeric node holding "12 kg" gives 12; one without a leading number falls back to its
// text.
FormCalcValue node_plain_value(const XfaScriptHost& host, XfaNodeIndex index) {
  if (!is_live_node(host, index) || host.nodes[index].value.empty()) return FormCalcValue::null();
  const XfaHostNode& node = host.nodes[index];
  if (node.numeric)
    if (const auto number = parse_leading_number(node.value)) return FormCalcValue::of_number(*number);
  return FormCalcValue::of_text(node.value);
}

// Lists are resolved element by element, nested ones too, and keep their length: a dead node
// becomes a null element.
FormCalcValue formcalc_resolve(const FormCalcContext& context, FormCalcValue value) {
  if (value.kind == FormCalcValueKind::Node) return node_plain_value(context.host, value.node);
  if (value.kind == FormCalcValueKind::List)
    for (FormCalcValue& element : value.list) element = formcalc_resolve(context, std::move(element));
  return value;
}

// A list stands for its first element, and whatever has no number reads as 0: "12abc" gives 12,
// "abc" gives 0.
double formcalc_to_number(const FormCalcContext& context, const FormCalcValue& value) {
  switch (value.kind) {
    case FormCalcValueKind::Number: return value.number;
    case FormCalcValueKind::Text: return parse_leading_number(value.text).value_or(0.0);
    case FormCalcValueKind::Node: return formcalc_to_number(context, node_plain_value(context.host, value.node));
    case FormCalcValueKind::List: return value.list.empty() ? 0.0 : formcalc_to_number(context, value.list.front());
    default: return 0.0;
  }
}

std::string formcalc_to_text(const FormCalcContext& context, const FormCalcValue& value) {
  switch (value.kind) {
    case FormCalcValueKind::Null:
    case FormCalcValueKind::Opaque: return {};
    case FormCalcValueKind::Number: return number_to_text(value.number);
    case FormCalcValueKind::Text: return value.text;
    case FormCalcValueKind::Node: return formcalc_to_text(context, node_plain_value(context.host, value.node));
    case FormCalcValueKind::List:
      return value.list.empty() ? std::string() : formcalc_to_text(context, value.list.front());
    case FormCalcValueKind::Host: return "host";
    case FormCalcValueKind::Layout: return "layout";
    case FormCalcValueKind::Event: return "event";
    case FormCalcValueKind::Xfa: return "xfa";
    case FormCalcValueKind::InstanceManager: return "instanceManager";
  }
  return {};
}

// A text is true only if it starts with a non-zero number: "3 kg" is true, "0" and "abc" are
// false. A list is judged by its length alone, so a list holding just 0 is true although it
// converts to the number 0.
bool formcalc_truth(const FormCalcContext& context, const FormCalcValue& value) {
  switch (value.kind) {
    case FormCalcValueKind::Null: return false;
    case FormCalcValueKind::Number: return value.number != 0 && !std::isnan(value.number);
    case FormCalcValueKind::Text: {
      const auto number = parse_leading_number(value.text);
      return number && *number != 0;
    }
    case FormCalcValueKind::Node: return formcalc_truth(context, node_plain_value(context.host, value.node));
    case FormCalcValueKind::List: return !value.list.empty();
    default: return true;
  }
}

// An empty text value isn't null, but a node whose value is empty is. A list counts as null only
// when it has no elements, whatever they hold.
bool formcalc_is_null(const FormCalcContext& context, const FormCalcValue& value) {
  switch (value.kind) {
    case FormCalcValueKind::Null: return true;
    case FormCalcValueKind::List: return value.list.empty();
    case FormCalcValueKind::Node:
      return !is_live_node(context.host, value.node) || context.host.nodes[value.node].value.empty();
    default: return false;
  }
}

// Integer division, so 255 bytes weigh 0 and 256 weigh 1.
std::uint64_t formcalc_weight(const FormCalcContext& context, const FormCalcValue& value) {
  return byte_weight(context, value) / 256;
}

// The amount is added before the test, so a script over the limit stays over it and later charges
// fail too. Saturation keeps a huge amount from wrapping the counter back to a small number.
FormCalcResult<void> formcalc_step(FormCalcContext& context, std::uint64_t amount) {
  const std::uint64_t before = context.steps;
  context.steps = saturating_add(context.steps, amount);
  if (context.steps > kMaxFormCalcSteps) return std::unexpected(std::string("the script ran too long"));
  // The clock is read only when the count enters a new group of 256: going from 250 to 260 checks
  // it, from 260 to 270 doesn't.
  if (context.deadline && (before >> 8) != (context.steps >> 8) && std::chrono::steady_clock::now() > *context.deadline)
    return std::unexpected(std::string("the script ran too long"));
  return {};
}

// Writes to the innermost scope, replacing a variable of the same name there and hiding one
// further out. Without a scope the value is dropped.
void declare_variable(FormCalcContext& context, const std::string& name, FormCalcValue value) {
  if (context.scopes.empty()) return;
  context.scopes.back().insert_or_assign(name, std::move(value));
}

// Changes the nearest existing variable and never creates one; false means no scope has the name
// and nothing was changed.
bool assign_variable(FormCalcContext& context, const std::string& name, FormCalcValue value) {
  for (auto scope = context.scopes.rbegin(); scope != context.scopes.rend(); ++scope) {
    if (const auto found = scope->find(name); found != scope->end()) {
      found->second = std::move(value);
      return true;
    }
  }
  return false;
}

// Returns a copy. An empty optional means the name is unknown, which differs from a variable that
// holds null.
std::optional<FormCalcValue> lookup_variable(const std::vector<FormCalcScope>& scopes, const std::string& name) {
  for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope)
    if (const auto found = scope->find(name); found != scope->end()) return found->second;
  return std::nullopt;
}

// Flattens nested lists in order and keeps duplicates and dead nodes; other kinds contribute
// nothing.
std::vector<XfaNodeIndex> node_indexes_of(const FormCalcValue& value) {
  std::vector<XfaNodeIndex> indexes;
  if (value.kind == FormCalcValueKind::Node) indexes.push_back(value.node);
  if (value.kind == FormCalcValueKind::List)
    for (const FormCalcValue& element : value.list) {
      const auto inner = node_indexes_of(element);
      indexes.insert(indexes.end(), inner.begin(), inner.end());
    }
  return indexes;
}

// The first occurrence sets the position: 4, 2, 4 gives 4, 2. The bitmap grows to the highest
// index met.
std::vector<XfaNodeIndex> unique_node_indexes(const FormCalcValue& value) {
  std::vector<XfaNodeIndex> unique;
  std::vector<bool> seen;
  for (const XfaNodeIndex index : node_indexes_of(value)) {
    if (index >= seen.size()) seen.resize(index + 1, false);
    if (seen[index]) continue;
    seen[index] = true;
    unique.push_back(index);
  }
  return unique;
}

// The seen bitmap lives in `result`, so duplicates are caught across calls as well. The charge is
// one step per call, whatever the number of indexes, and nodes added before a length error stay in
// the list.
FormCalcResult<void> append_unique_nodes(FormCalcContext& context, UniqueNodeList& result,
                                         std::span<const XfaNodeIndex> indexes) {
  if (auto charged = formcalc_step(context, 1); !charged) return charged;
  for (const XfaNodeIndex index : indexes) {
    if (index >= result.seen.size()) result.seen.resize(index + 1, false);
    if (result.seen[index]) continue;
    if (result.nodes.size() >= kMaxFormCalcListLength) return std::unexpected(std::string("a list is too long"));
    result.seen[index] = true;
    result.nodes.push_back(index);
  }
  return {};
}

// Only nodes are deduplicated; two equal numbers are both kept. A repeated node returns early, so
// it costs no step and can't hit the length limit.
FormCalcResult<void> push_unique_value(FormCalcContext& context, std::vector<FormCalcValue>& result,
                                       std::vector<bool>& seen_nodes, FormCalcValue value) {
  if (value.kind == FormCalcValueKind::Node) {
    if (value.node >= seen_nodes.size()) seen_nodes.resize(value.node + 1, false);
    if (seen_nodes[value.node]) return {};
    seen_nodes[value.node] = true;
  }
  if (result.size() >= kMaxFormCalcListLength) return std::unexpected(std::string("a list is too long"));
  if (auto charged = formcalc_step(context, 1); !charged) return charged;
  result.push_back(std::move(value));
  return {};
}

// The result is a list even for zero or one live node, unlike that of node_result.
FormCalcValue live_node_values(const XfaScriptHost& host, std::span<const XfaNodeIndex> indexes) {
  std::vector<FormCalcValue> values;
  for (const XfaNodeIndex index : indexes)
    if (is_live_node(host, index)) values.push_back(FormCalcValue::of_node(index));
  return FormCalcValue::of_list(std::move(values));
}

// The shape follows the count: none gives null, one gives the node itself, more give a list.
// Liveness isn't checked here.
FormCalcValue node_result(std::span<const XfaNodeIndex> indexes) {
  if (indexes.empty()) return FormCalcValue::null();
  if (indexes.size() == 1) return FormCalcValue::of_node(indexes.front());
  std::vector<FormCalcValue> values;
  values.reserve(indexes.size());
  for (const XfaNodeIndex index : indexes) values.push_back(FormCalcValue::of_node(index));
  return FormCalcValue::of_list(std::move(values));
}

std::vector<std::string> split_comma_list(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // The bound includes text.size(), so the empty piece after a trailing comma is still visited,
  // then dropped: "a, ,b," gives "a" and "b".
  while (start <= text.size()) {
    // Without another comma, find returns npos and min cuts it to the text size; start then
    // becomes size + 1, which ends the loop.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view piece = base::trim_unicode_white_space(text.substr(start, comma - start));
    if (!piece.empty()) pieces.emplace_back(piece);
    start = comma + 1;
  }
  return pieces;
}

// The nesting limit is forced into 8 to 128, so 0 becomes 8 and 1000 becomes 128; the loop limit
// is taken as given.
FormCalcContext new_formcalc_context(XfaScriptHost& host, XfaEventTexts event, std::uint64_t loop_limit,
                                     std::uint64_t nesting_limit,
                                     std::optional<std::chrono::steady_clock::time_point> deadline) {
  FormCalcContext context{.scopes = {},
                          .event = std::move(event),
                          .host = host,
                          .functions = {},
                          .deadline = deadline,
                          .steps = 0,
                          .loop_budget = loop_limit,
                          .depth = 0,
                          .max_depth = std::clamp<std::uint64_t>(nesting_limit, 8, 128),
                          .exit_flag = false};
  // The outermost scope must exist before a script runs, because declare_variable discards values
  // when there is none.
  context.scopes.emplace_back();
  return context;
}

}  // namespace quirelet::js
