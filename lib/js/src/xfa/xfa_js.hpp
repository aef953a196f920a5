#pragma once
// The engine objects of an XFA JavaScript run: node objects, node lists, stand-in objects for
// XFA objects the model does not hold, resolve functions, instance managers and the natives of
// the host objects. They carry node indexes only; every access goes to the run's host.
#include <optional>
#include <string_view>
#include <vector>

#include "../run_context.hpp"
#include "duktape.h"
#include "quirelet/js/xfa_host.hpp"

namespace quirelet::js::detail {

// The run's XFA host; a context without one throws the TypeError "the XFA script host is not set up".
[[nodiscard]] XfaScriptHost& xfa_host_of(duk_context* ctx);

// Holds the run's XFA host (found with xfa_host_of) for reading or for writing while it lives.
class XfaHostBorrow {
 public:
  XfaHostBorrow(duk_context* ctx, bool write);
  XfaHostBorrow(const XfaHostBorrow&) = delete;
  XfaHostBorrow& operator=(const XfaHostBorrow&) = delete;
  ~XfaHostBorrow();
  [[nodiscard]] XfaScriptHost& host() const noexcept { return *host_; }

 private:
  RunContext* run_ = nullptr;
  XfaScriptHost* host_ = nullptr;
  bool write_ = false;
};

// The node index an object carries in "__xfaNode"; none when the value is not such an object
// (errors of reading the property are thrown).
[[nodiscard]] std::optional<XfaNodeIndex> node_index_if_any(duk_context* ctx, duk_idx_t index);
// As above, but the refusal is the TypeError "not an XFA node".
[[nodiscard]] XfaNodeIndex node_index_of(duk_context* ctx, duk_idx_t index);

// The make_ functions leave what they make on top of the stack.
void make_node_object(duk_context* ctx, XfaNodeIndex index);
void make_node_list(duk_context* ctx, const std::vector<XfaNodeIndex>& indexes);
void make_template_proxy(duk_context* ctx);
void make_resolve_function(duk_context* ctx, XfaNodeIndex from, bool many);
void make_instance_manager(duk_context* ctx, XfaNodeIndex parent, std::string_view name);

// An anonymous native of length 0 carrying the value on top of the stack, which it replaces.
void push_capturing_function(duk_context* ctx, duk_c_function function);
// Pushes the value the running native carries.
void push_own_capture(duk_context* ctx);
// An anonymous native of length 0.
void push_plain_function(duk_context* ctx, duk_c_function function);

duk_ret_t always_true_trap(duk_context* ctx);
duk_ret_t do_nothing(duk_context* ctx);
duk_ret_t return_zero(duk_context* ctx);
duk_ret_t return_null(duk_context* ctx);
duk_ret_t node_text_method(duk_context* ctx);

// Natives of xfa, host, layout, app and console.
duk_ret_t host_message_box(duk_context* ctx);
duk_ret_t host_reset_data(duk_context* ctx);
duk_ret_t host_print(duk_context* ctx);
duk_ret_t host_beep(duk_context* ctx);
duk_ret_t host_goto_url(duk_context* ctx);
duk_ret_t host_set_focus(duk_context* ctx);
duk_ret_t layout_page(duk_context* ctx);
duk_ret_t layout_abs_page(duk_context* ctx);
duk_ret_t layout_page_count(duk_context* ctx);
duk_ret_t request_relayout(duk_context* ctx);
duk_ret_t request_recalculate(duk_context* ctx);
duk_ret_t app_exec_menu_item(duk_context* ctx);
duk_ret_t console_println(duk_context* ctx);

// The first child, in child order, that is not removed and bears exactly this name.
[[nodiscard]] std::optional<XfaNodeIndex> first_child_named(const std::vector<XfaHostNode>& nodes, XfaNodeIndex index,
                                                            std::string_view name);
// The children that lie inside the array and are not removed.
[[nodiscard]] std::vector<XfaNodeIndex> visible_children(const std::vector<XfaHostNode>& nodes,
                                                         const std::vector<XfaNodeIndex>& children);

}  // namespace quirelet::js::detail
