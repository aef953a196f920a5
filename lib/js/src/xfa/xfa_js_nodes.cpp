// Node objects: proxies that carry a node index and turn every read and assignment into the
// host's property vocabulary; node lists, stand-in objects and the resolve functions.
#include <algorithm>
#include <array>
#include <cmath>

#include "../host_access.hpp"
#include "quirelet/js/script_text.hpp"
#include "xfa_js.hpp"

namespace quirelet::js::detail {
namespace {

// The key exists on a node proxy's target and is also answered by the proxy's get trap, so an
// index can be read from either of them.
constexpr const char* kNodeKey = "__xfaNode";
// A hidden symbol keeps the captured value out of the property names that ordinary script code can
// enumerate or write.
constexpr const char* kCaptureKey = DUK_HIDDEN_SYMBOL("capture");
constexpr duk_uint_t kFixed =
    DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE | DUK_DEFPROP_HAVE_CONFIGURABLE;

// Reading one of these names gives a function that does nothing and returns undefined, so a script
// calling it goes on running.
constexpr std::array<std::string_view, 12> kInertMethods{
    "clone",        "loadXML",    "saveXML",    "execEvent",    "execInitialize", "execCalculate",
    "execValidate", "getElement", "setElement", "getAttribute", "setAttribute",   "isPropertySpecified"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

// Sifts out what cannot be an index before index_of_number sees it; undefined has become NaN by
// then and is refused as well.
bool refused_number(double number) {
  return std::isnan(number) || std::isinf(number) || number < 0;
}

// What a read needs of a node, copied so that nothing is created while the host is held.
struct NodeCopy {
  std::string name;
  std::string som;
  std::string value;
  std::string presence;
  std::string access;
  std::vector<XfaNodeIndex> children;
  std::optional<XfaNodeIndex> parent;
  std::uint64_t instance_index = 0;
  XfaNodeClass node_class = XfaNodeClass::Subform;
  bool numeric = false;
};

// A value that is neither number nor text reaches the script as null.
void push_script_value(duk_context* ctx, const ScriptNodeValue& value) {
  if (const auto* number = std::get_if<double>(&value))
    duk_push_number(ctx, *number);
  else if (const auto* text = std::get_if<std::string>(&value))
    push_text(ctx, *text);
  else
    duk_push_null(ctx);
}

// Builds the handler above the target; duk_push_proxy then replaces the two with the proxy. With a
// null `has`, the handler gets no such trap and the `in` operator looks at the target itself.
void push_trap_proxy(duk_context* ctx, duk_c_function get, duk_c_function has, duk_c_function set) {
  // [... target]
  duk_push_object(ctx);
  duk_push_c_function(ctx, get, 3);
  duk_put_prop_string(ctx, -2, "get");
  if (has != nullptr) {
    duk_push_c_function(ctx, has, DUK_VARARGS);
    duk_put_prop_string(ctx, -2, "has");
  }
  duk_push_c_function(ctx, set, DUK_VARARGS);
  duk_put_prop_string(ctx, -2, "set");
  duk_push_proxy(ctx, 0);
}

// The reads of the vocabulary that need the host again: lists, children and managers.
bool answer_with_host(duk_context* ctx, XfaNodeIndex index, const NodeCopy& node, std::string_view name) {
  if (name == "nodes") {
    std::vector<XfaNodeIndex> shown;
    {
      // The borrow covers only the copying of indexes, and the list is built after it ends.
      const XfaHostBorrow borrow(ctx, false);
      shown = visible_children(borrow.host().nodes, node.children);
    }
    make_node_list(ctx, shown);
    return true;
  }
  if (name == "all") {
    // A node without a parent has no siblings to search, so its list holds just itself.
    std::vector<XfaNodeIndex> same{index};
    if (node.parent) {
      const XfaHostBorrow borrow(ctx, false);
      same = children_named(borrow.host().nodes, *node.parent, node.name);
    }
    make_node_list(ctx, same);
    return true;
  }
  if (name == "instanceManager") {
    // A manager is addressed by parent and name, so a node without a parent has none and the read
    // gives undefined.
    if (!node.parent) return false;
    make_instance_manager(ctx, *node.parent, node.name);
    return true;
  }
  // A leading underscore asks for the manager of the children so named: reading _row on a node
  // looks for a child row and, if one exists, makes a manager with this node as parent. Without
  // the underscore, the first match of som_children_named is returned as a node object.
  const bool manager = name.starts_with('_');
  const std::string_view child_name = manager ? name.substr(1) : name;
  std::optional<XfaNodeIndex> child;
  {
    const XfaHostBorrow borrow(ctx, false);
    if (manager) {
      child = first_child_named(borrow.host().nodes, index, child_name);
    } else if (const auto found = som_children_named(borrow.host().nodes, index, child_name); !found.empty()) {
      child = found.front();
    }
  }
  if (!child) return false;
  // Both calls stay outside the borrow above; make_instance_manager takes a read borrow of its
  // own.
  if (manager)
    make_instance_manager(ctx, index, child_name);
  else
    make_node_object(ctx, *child);
  return true;
}

// Pushes the answer to a read of `name`; false for undefined.
bool answer_read(duk_context* ctx, XfaNodeIndex index, const NodeCopy& node, std::string_view name) {
  // The comma expressions push the answer and then yield true. Fixed names are tested before
  // children, so a child called name or parent is not reached through a plain property read.
  if (name == "name") return push_text(ctx, node.name), true;
  if (name == "somExpression") return push_text(ctx, node.som), true;
  if (name == "presence") return push_text(ctx, node.presence), true;
  if (name == "access") return push_text(ctx, node.access), true;
  // These two give a numeric node's content as a converted script value, whereas formattedValue
  // hands out the stored text unchanged.
  if (name == "value" || name == "rawValue")
    return push_script_value(ctx, node_value_to_script_value(&node.value, node.numeric)), true;
  if (name == "formattedValue") return push_text(ctx, node.value), true;
  if (name == "isNull") return duk_push_boolean(ctx, node.value.empty()), true;
  if (name == "index" || name == "instanceIndex")
    return duk_push_number(ctx, static_cast<double>(node.instance_index)), true;
  // Answers the key that node_index_if_any asks for, which is how a proxy passed as an argument is
  // recognized as a node. The answer must equal the target's fixed property, as the proxy rules
  // demand for a property that can neither be written nor redefined.
  if (name == kNodeKey) return duk_push_number(ctx, static_cast<double>(index)), true;
  if (name == "className") return push_text(ctx, xfa_class_name(node.node_class)), true;
  if (name == "mandatory") return duk_push_string(ctx, "disabled"), true;
  // Length is undefined on a node, and the early return also keeps the lookup of children from
  // being asked for it.
  if (name == "length") return false;
  if (name == "parent") {
    if (node.parent)
      make_node_object(ctx, *node.parent);
    else
      duk_push_null(ctx);
    return true;
  }
  // The resolver starts its search at this node, not at the node the running script belongs to.
  if (name == "resolveNode" || name == "resolveNodes")
    return make_resolve_function(ctx, index, name == "resolveNodes"), true;
  if (name == "toString" || name == "valueOf" || name == "toJSON")
    return push_plain_function(ctx, node_text_method), true;
  if (name == "recalculate") return push_plain_function(ctx, request_recalculate), true;
  if (name == "remerge") return push_plain_function(ctx, request_relayout), true;
  if (one_of(kInertMethods, name)) return push_plain_function(ctx, do_nothing), true;
  if (one_of(kUnmodelledProperties, name)) return make_template_proxy(ctx), true;
  // What is left is looked up among lists, managers and children, and a name unknown there too
  // reads as undefined.
  return answer_with_host(ctx, index, node, name);
}

duk_ret_t node_get(duk_context* ctx) {
  // Argument 0 is the proxy's target, a plain object, so reading its index does not enter this
  // trap again.
  const XfaNodeIndex index = node_index_of(ctx, 0);
  if (duk_is_symbol(ctx, 1)) return 0;
  const std::string name = js_value_to_text(ctx, 1);
  // The node is copied and the host released before answering, because the answer may borrow the
  // host again and creates engine objects.
  NodeCopy copy;
  {
    const XfaHostBorrow borrow(ctx, false);
    const auto& nodes = borrow.host().nodes;
    if (index >= nodes.size()) return 0;
    const XfaHostNode& node = nodes[index];
    copy = NodeCopy{node.name,     node.som,    node.value,          node.presence,   node.access,
                    node.children, node.parent, node.instance_index, node.node_class, node.numeric};
  }
  return answer_read(ctx, index, copy, name) ? 1 : 0;
}

duk_ret_t node_set(duk_context* ctx) {
  // The trap is declared with variable arguments, so the stack is brought to its four: target,
  // key, value and receiver.
  duk_set_top(ctx, 4);
  const XfaNodeIndex index = node_index_of(ctx, 0);
  if (!duk_is_symbol(ctx, 1)) {
    const std::string name = js_value_to_text(ctx, 1);
    // Name and value are turned into text before the write borrow. Assigning one node object to
    // another's rawValue may read the first node through the host, which the writer would refuse.
    std::string text = js_value_to_text(ctx, 2);
    const XfaHostBorrow borrow(ctx, true);
    XfaScriptHost& host = borrow.host();
    if (index < host.nodes.size()) {
      if (name == "value" || name == "rawValue" || name == "formattedValue")
        (void)set_field_value(host, index, std::move(text));
      else
        (void)set_presence_or_access(host, index, name, std::move(text));
    }
  }
  // The trap reports success even for a symbol, an index beyond the array or a refused change; a
  // false answer would raise a TypeError in strict code.
  duk_push_true(ctx);
  return 1;
}

duk_ret_t node_list_item(duk_context* ctx) {
  duk_set_top(ctx, 1);
  const double position = duk_to_number(ctx, 0);
  // Refused positions give null, as do positions past the end.
  if (refused_number(position)) return duk_push_null(ctx), 1;
  push_own_capture(ctx);
  if (!duk_is_array(ctx, -1)) throw_type_error(ctx, "object is not an Array");
  const std::uint64_t at = index_of_number(position);
  // The bound is tested before the narrowing cast: position 4294967296 would otherwise become 0
  // and return the first node.
  if (at > 0xFFFFFFFEu || !duk_has_prop_index(ctx, -1, static_cast<duk_uarridx_t>(at))) return duk_push_null(ctx), 1;
  duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(at));
  // The captured array holds node indexes, not objects: in a list made from indexes 4 and 9,
  // item(1) reads 9 and makes a new node object for it.
  const double element = duk_to_number(ctx, -1);
  make_node_object(ctx, index_of_number(element));
  return 1;
}

duk_ret_t placeholder_get(duk_context* ctx) {
  if (duk_is_symbol(ctx, 1)) return 0;
  const std::string name = js_value_to_text(ctx, 1);
  if (name == "toString" || name == "valueOf" || name == "value")
    duk_push_string(ctx, "");
  else
    make_template_proxy(ctx);
  return 1;
}

duk_ret_t resolve_native(duk_context* ctx) {
  duk_set_top(ctx, 1);
  // The capture is pushed at index 1, above the single argument, which therefore stays at index 0
  // for the conversion below.
  push_own_capture(ctx);
  duk_get_prop_string(ctx, -1, "from");
  const XfaNodeIndex from = index_of_number(duk_to_number(ctx, -1));
  duk_get_prop_string(ctx, -2, "many");
  const bool many = duk_to_boolean(ctx, -1) != 0;
  const std::string som = js_value_to_text(ctx, 0);
  std::vector<XfaNodeIndex> found;
  {
    const XfaHostBorrow borrow(ctx, false);
    found = resolve_som(borrow.host(), from, som);
  }
  // With many set the script gets a list even when nothing matched; otherwise it gets the first
  // match or null.
  if (many)
    make_node_list(ctx, found);
  else if (found.empty())
    duk_push_null(ctx);
  else
    make_node_object(ctx, found.front());
  return 1;
}

}  // namespace

XfaScriptHost& xfa_host_of(duk_context* ctx) {
  RunContext& run = run_context_of(ctx);
  if (!run.xfa_host) throw_type_error(ctx, "the XFA script host is not set up");
  return *run.xfa_host;
}

// The counter in the run holds 0 when the host is free, the number of readers when positive, and
// -1 for a writer. With two readers it is 2 and a writer is refused; at -1 readers and writers are
// both refused.
XfaHostBorrow::XfaHostBorrow(duk_context* ctx, bool write) : write_(write) {
  XfaScriptHost& host = xfa_host_of(ctx);
  RunContext& run = run_context_of(ctx);
  if (run.borrows < 0 || (write && run.borrows > 0)) {
    // The flag outlives the TypeError: even if the script catches it, xfa_script_host reports the
    // run as an internal error.
    run.internal_failure = true;
    throw_type_error(ctx, "the XFA script host is in use");
  }
  // Set only after the checks. A constructor that throws has no destructor run, so a refused
  // borrow leaves the counter as it was.
  run_ = &run;
  host_ = &host;
  run.borrows = write ? -1 : run.borrows + 1;
}

XfaHostBorrow::~XfaHostBorrow() {
  if (run_ == nullptr) return;
  // A writer was alone and goes back to 0, while a reader takes off just its own share.
  run_->borrows = write_ ? 0 : run_->borrows - 1;
}

std::optional<XfaNodeIndex> node_index_if_any(duk_context* ctx, duk_idx_t index) {
  index = duk_normalize_index(ctx, index);
  // An index outside the stack normalizes to a negative number, so a missing value is answered as
  // none.
  if (index < 0 || !duk_is_object(ctx, index)) return std::nullopt;
  duk_get_prop_string(ctx, index, kNodeKey);
  // An object without the key yields undefined, which becomes NaN and is refused below.
  const double number = duk_to_number(ctx, -1);
  duk_pop(ctx);
  if (refused_number(number)) return std::nullopt;
  return index_of_number(number);
}

XfaNodeIndex node_index_of(duk_context* ctx, duk_idx_t index) {
  const auto found = node_index_if_any(ctx, index);
  if (!found) throw_type_error(ctx, "not an XFA node");
  return *found;
}

// The target holds only the index, so two objects for one node share all state through the host,
// yet they are different objects to a script comparing them with ===.
void make_node_object(duk_context* ctx, XfaNodeIndex index) {
  duk_push_object(ctx);
  duk_push_string(ctx, kNodeKey);
  duk_push_number(ctx, static_cast<double>(index));
  duk_def_prop(ctx, -3, kFixed);
  // The always-true trap makes every name count as present under the `in` operator, whatever
  // node_get would answer.
  push_trap_proxy(ctx, node_get, always_true_trap, node_set);
}

// The list is a snapshot: its length and indexes are fixed here, and nodes added or removed later
// do not alter it.
void make_node_list(duk_context* ctx, const std::vector<XfaNodeIndex>& indexes) {
  duk_push_object(ctx);
  duk_push_string(ctx, "length");
  duk_push_number(ctx, static_cast<double>(indexes.size()));
  duk_def_prop(ctx, -3, kFixed);
  duk_push_array(ctx);
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    duk_push_number(ctx, static_cast<double>(indexes[i]));
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
  }
  // Takes the index array off the stack and leaves the function there, ready to be stored as item.
  push_capturing_function(ctx, node_list_item);
  duk_put_prop_string(ctx, -2, "item");
}

void make_template_proxy(duk_context* ctx) {
  duk_push_object(ctx);
  push_trap_proxy(ctx, placeholder_get, nullptr, always_true_trap);
}

void make_resolve_function(duk_context* ctx, XfaNodeIndex from, bool many) {
  // The capture keeps the start node and the wanted form of answer together, so resolve_native can
  // serve both resolveNode and resolveNodes.
  duk_push_object(ctx);
  duk_push_string(ctx, "from");
  duk_push_number(ctx, static_cast<double>(from));
  duk_def_prop(ctx, -3, kFixed);
  duk_push_string(ctx, "many");
  duk_push_boolean(ctx, many);
  duk_def_prop(ctx, -3, kFixed);
  push_capturing_function(ctx, resolve_native);
}

void push_capturing_function(duk_context* ctx, duk_c_function function) {
  duk_push_c_function(ctx, function, DUK_VARARGS);
  // The swap puts the function below the value, so the store consumes the value and leaves only
  // the function.
  duk_swap_top(ctx, -2);
  duk_put_prop_string(ctx, -2, kCaptureKey);
}

// Works only from inside a running native, since it asks the engine for the current function; that
// function is then removed from under the value.
void push_own_capture(duk_context* ctx) {
  duk_push_current_function(ctx);
  duk_get_prop_string(ctx, -1, kCaptureKey);
  duk_remove(ctx, -2);
}

void push_plain_function(duk_context* ctx, duk_c_function function) {
  duk_push_c_function(ctx, function, DUK_VARARGS);
}

duk_ret_t always_true_trap(duk_context* ctx) {
  duk_push_true(ctx);
  return 1;
}

duk_ret_t do_nothing(duk_context*) {
  return 0;
}

duk_ret_t return_zero(duk_context* ctx) {
  duk_push_int(ctx, 0);
  return 1;
}

duk_ret_t return_null(duk_context* ctx) {
  duk_push_null(ctx);
  return 1;
}

duk_ret_t node_text_method(duk_context* ctx) {
  duk_push_this(ctx);
  // The method carries no capture and finds its node through `this`, so calling it detached from a
  // node object throws the TypeError of node_index_of.
  const XfaNodeIndex index = node_index_of(ctx, -1);
  std::string text;
  {
    const XfaHostBorrow borrow(ctx, false);
    const auto& nodes = borrow.host().nodes;
    if (index < nodes.size()) text = nodes[index].value;
  }
  push_text(ctx, text);
  return 1;
}

std::optional<XfaNodeIndex> first_child_named(const std::vector<XfaHostNode>& nodes, XfaNodeIndex index,
                                              std::string_view name) {
  if (index >= nodes.size()) return std::nullopt;
  // Removed nodes keep their place in the array, so the mark has to be tested as well as the
  // range.
  for (const XfaNodeIndex child : nodes[index].children)
    if (child < nodes.size() && !nodes[child].removed && nodes[child].name == name) return child;
  return std::nullopt;
}

std::vector<XfaNodeIndex> visible_children(const std::vector<XfaHostNode>& nodes,
                                           const std::vector<XfaNodeIndex>& children) {
  std::vector<XfaNodeIndex> shown;
  for (const XfaNodeIndex child : children)
    if (child < nodes.size() && !nodes[child].removed) shown.push_back(child);
  return shown;
}

}  // namespace quirelet::js::detail
