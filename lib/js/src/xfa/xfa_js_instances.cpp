// Instance-manager objects of XFA JavaScript: a parent node and a name captured by every method,
// each change made through the host's instance operations.
#include <cmath>

#include "../host_access.hpp"
#include "xfa_js.hpp"

namespace quirelet::js::detail {
namespace {

// Each attribute is stated and none is switched on, so the property can be neither written,
// enumerated nor redefined by a script.
constexpr duk_uint_t kFixed =
    DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE | DUK_DEFPROP_HAVE_CONFIGURABLE;

struct ManagerTarget {
  XfaNodeIndex parent = 0;
  std::string name;
};

// Reads back the object make_instance_manager stored with the method. The three pops take off the
// capture and its two properties, so the call's own arguments are again all that is on the stack.
ManagerTarget instance_manager_target(duk_context* ctx) {
  push_own_capture(ctx);
  duk_get_prop_string(ctx, -1, "parent");
  const XfaNodeIndex parent = index_of_number(duk_to_number(ctx, -1));
  duk_get_prop_string(ctx, -2, "name");
  ManagerTarget target{parent, js_value_to_text(ctx, -1)};
  duk_pop_3(ctx);
  return target;
}

// The first argument as a count or position; none for NaN, infinite and negative numbers.
std::optional<std::uint64_t> whole_argument(duk_context* ctx) {
  // A missing argument is padded with undefined, which converts to NaN and so ends as none:
  // removeInstance() without a position changes nothing.
  duk_set_top(ctx, std::max<duk_idx_t>(duk_get_top(ctx), 1));
  const double number = duk_to_number(ctx, 0);
  if (std::isnan(number) || std::isinf(number) || number < 0) return std::nullopt;
  return index_of_number(number);
}

duk_ret_t im_count(duk_context* ctx) {
  const ManagerTarget target = instance_manager_target(ctx);
  std::size_t count = 0;
  {
    // The count is copied out and the borrow ended before the engine is used again.
    const XfaHostBorrow borrow(ctx, false);
    count = children_named(borrow.host().nodes, target.parent, target.name).size();
  }
  duk_push_number(ctx, static_cast<double>(count));
  return 1;
}

duk_ret_t im_add_instance(duk_context* ctx) {
  const ManagerTarget target = instance_manager_target(ctx);
  std::optional<XfaNodeIndex> added;
  {
    const XfaHostBorrow borrow(ctx, true);
    added = add_instance(borrow.host(), target.parent, target.name);
  }
  if (added)
    make_node_object(ctx, *added);
  else
    duk_push_null(ctx);
  return 1;
}

duk_ret_t im_remove_instance(duk_context* ctx) {
  const ManagerTarget target = instance_manager_target(ctx);
  // The argument is converted before the write borrow is taken, because converting an object can
  // run script code that reads nodes, and such a read is refused while a writer holds the host.
  if (const auto position = whole_argument(ctx)) {
    const XfaHostBorrow borrow(ctx, true);
    remove_instance(borrow.host(), target.parent, target.name, *position);
  }
  return 0;
}

// Serves both setInstances(n) and an assignment to count, since a setter receives the assigned
// value as its first argument.
duk_ret_t im_set_count(duk_context* ctx) {
  const ManagerTarget target = instance_manager_target(ctx);
  if (const auto count = whole_argument(ctx)) {
    const XfaHostBorrow borrow(ctx, true);
    set_instance_count(borrow.host(), target.parent, target.name, *count);
  }
  return 0;
}

void put_fixed(duk_context* ctx, const char* name) {
  // [... object value]
  duk_push_string(ctx, name);
  // The swap turns object, value, name into object, name, value, the order duk_def_prop expects.
  duk_swap_top(ctx, -2);
  duk_def_prop(ctx, -3, kFixed);
}

// Both indexes must be absolute, as the stack has grown by the time the manager is used.
void put_method(duk_context* ctx, duk_idx_t manager, duk_idx_t capture, const char* name, duk_c_function body) {
  duk_dup(ctx, capture);
  push_capturing_function(ctx, body);
  duk_put_prop_string(ctx, manager, name);
}

}  // namespace

void make_instance_manager(duk_context* ctx, XfaNodeIndex parent, std::string_view name) {
  // These stand when there is no instance to ask; a max of -1 also stands for an instance without
  // an upper bound. With a first instance of minimum 1 and no maximum, the script sees min 1 and
  // max -1. Both are read once here and do not follow later changes.
  double min = 0;
  double max = -1;
  {
    const XfaHostBorrow borrow(ctx, false);
    const auto& nodes = borrow.host().nodes;
    const auto instances = children_named(nodes, parent, name);
    if (!instances.empty() && instances.front() < nodes.size()) {
      const XfaHostNode& first = nodes[instances.front()];
      min = static_cast<double>(first.min_occur);
      if (first.max_occur) max = static_cast<double>(*first.max_occur);
    }
  }
  // One capture object lies below the manager and is shared by its methods; it is removed at the
  // end so that the manager alone stays on top.
  const duk_idx_t capture = duk_push_object(ctx);
  duk_push_number(ctx, static_cast<double>(parent));
  put_fixed(ctx, "parent");
  push_text(ctx, name);
  put_fixed(ctx, "name");

  const duk_idx_t manager = duk_push_object(ctx);
  duk_push_number(ctx, min);
  put_fixed(ctx, "min");
  duk_push_number(ctx, max);
  put_fixed(ctx, "max");
  put_method(ctx, manager, capture, "addInstance", im_add_instance);
  put_method(ctx, manager, capture, "insertInstance", im_add_instance);
  put_method(ctx, manager, capture, "removeInstance", im_remove_instance);
  put_method(ctx, manager, capture, "setInstances", im_set_count);
  push_plain_function(ctx, do_nothing);
  duk_put_prop_string(ctx, manager, "moveInstance");
  duk_push_string(ctx, "instanceManager");
  put_fixed(ctx, "className");

  // An accessor takes key, getter and setter in this order, so count is worked out anew at each
  // read.
  duk_push_string(ctx, "count");
  duk_dup(ctx, capture);
  push_capturing_function(ctx, im_count);
  duk_dup(ctx, capture);
  push_capturing_function(ctx, im_set_count);
  duk_def_prop(ctx, manager, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_CONFIGURABLE);
  duk_remove(ctx, capture);
}

}  // namespace quirelet::js::detail
