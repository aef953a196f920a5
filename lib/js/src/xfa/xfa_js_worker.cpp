// One XFA JavaScript run: the source checked on the caller's thread, then a worker thread with a
// fresh engine context holding the run's host, the objects XFA scripts expect, the form's node
// names as globals, and the script evaluated with its node as `this`.
#include <algorithm>

#include "../host_access.hpp"
#include "../host_objects.hpp"
#include "../script_job.hpp"
#include "quirelet/js/script_engine.hpp"
#include "quirelet/js/xfa_javascript.hpp"
#include "quirelet/platform/thread.hpp"
#include "quirelet/xfa/script_node_names.hpp"
#include "worker_channel.hpp"
#include "xfa_js.hpp"

namespace quirelet::js {
namespace {

using detail::define_function;

// Bounds the climb towards the root, also for parent links that would form a loop.
constexpr std::size_t kMaxScopeAncestors = 64;
constexpr duk_uint_t kPlain = DUK_DEFPROP_W | DUK_DEFPROP_E | DUK_DEFPROP_C;
// Configurable alone: a script's assignment does not change the value and enumeration skips it,
// but it may be redefined; kFixedValue rules that out too.
constexpr duk_uint_t kReadOnly = DUK_DEFPROP_C;
constexpr duk_uint_t kFixedValue = 0;
// Methods can be replaced by a script but do not show up when it enumerates the object.
constexpr duk_uint_t kMethod = DUK_DEFPROP_W | DUK_DEFPROP_C;

// The worker's own set of inputs. The source is held as a string because a caller that timed out
// may have returned, and its text with it, while the script still runs.
struct XfaJavaScriptJob {
  xfa::ScriptNode tree;
  std::string source;
  XfaEventTexts event;
  XfaPageInfo page;
  std::uint64_t loop_limit = 0;
  std::uint64_t recursion_limit = 0;
  // Being a member, the sender is destroyed with the job, which closes the channel however the run
  // ended.
  detail::ResultSender sender;
  std::shared_ptr<std::atomic<bool>> abandoned;
};

// Defines the value on top of the stack as `name` of the object at `object`.
void put(duk_context* ctx, duk_idx_t object, const char* name, duk_uint_t attributes) {
  // Made absolute before the name is pushed. The index is counted with the value already on the
  // stack, so a relative one must allow for it.
  object = duk_normalize_index(ctx, object);
  duk_push_string(ctx, name);
  duk_swap_top(ctx, -2);
  duk_def_prop(ctx, object,
               DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE |
                   DUK_DEFPROP_HAVE_CONFIGURABLE | DUK_DEFPROP_FORCE | attributes);
}

void put_text(duk_context* ctx, duk_idx_t object, const char* name, std::string_view text, duk_uint_t attributes) {
  detail::push_text(ctx, text);
  put(ctx, object, name, attributes);
}

void put_number(duk_context* ctx, duk_idx_t object, const char* name, double number, duk_uint_t attributes) {
  duk_push_number(ctx, number);
  put(ctx, object, name, attributes);
}

void put_boolean(duk_context* ctx, duk_idx_t object, const char* name, bool value, duk_uint_t attributes) {
  duk_push_boolean(ctx, value);
  put(ctx, object, name, attributes);
}

// The copy leaves the original on the stack, where later steps can place the same object under a
// second name.
void put_copy(duk_context* ctx, duk_idx_t object, const char* name, duk_idx_t value, duk_uint_t attributes) {
  duk_dup(ctx, value);
  put(ctx, object, name, attributes);
}

struct NamedNative {
  const char* name;
  duk_c_function function;
  duk_int_t length;
};

void define_functions(duk_context* ctx, duk_idx_t object, std::initializer_list<NamedNative> natives) {
  for (const NamedNative& native : natives)
    define_function(ctx, object, native.name, native.function, native.length, kMethod);
}

// Leaves the object on the stack and returns its absolute index. Its page numbers are copied once
// from the page info, whereas the functions of the layout object ask the host at each call.
duk_idx_t push_host_object(duk_context* ctx, const XfaPageInfo& page) {
  using namespace detail;
  const duk_idx_t host = duk_push_object(ctx);
  define_functions(ctx, host,
                   {{"messageBox", host_message_box, 4},
                    {"resetData", host_reset_data, 1},
                    {"print", host_print, 8},
                    {"beep", host_beep, 1},
                    {"gotoURL", host_goto_url, 2},
                    {"setFocus", host_set_focus, 1},
                    {"response", return_null, 4},
                    {"openList", do_nothing, 1},
                    {"exportData", do_nothing, 2},
                    {"importData", do_nothing, 1},
                    {"pageDown", do_nothing, 0},
                    {"pageUp", do_nothing, 0},
                    {"getFocus", do_nothing, 0}});
  put_number(ctx, host, "currentPage", static_cast<double>(page.current_page), kReadOnly);
  put_number(ctx, host, "numPages", static_cast<double>(page.page_count), kReadOnly);
  put_text(ctx, host, "name", "Acrobat", kFixedValue);
  put_text(ctx, host, "appType", "Exchange-Pro", kFixedValue);
  put_text(ctx, host, "version", "11", kFixedValue);
  put_text(ctx, host, "variation", "Full", kFixedValue);
  put_text(ctx, host, "language", "en", kFixedValue);
  put_text(ctx, host, "platform", "WIN", kFixedValue);
  put_boolean(ctx, host, "calculationsEnabled", true, kReadOnly);
  put_boolean(ctx, host, "validationsEnabled", true, kReadOnly);
  put_text(ctx, host, "title", page.title, kReadOnly);
  return host;
}

// Page functions read the host, relayout requests are recorded as effects, and the measuring
// functions answer 0 for any argument.
duk_idx_t push_layout_object(duk_context* ctx) {
  using namespace detail;
  const duk_idx_t layout = duk_push_object(ctx);
  define_functions(ctx, layout,
                   {{"page", layout_page, 1},
                    {"absPage", layout_abs_page, 1},
                    {"pageCount", layout_page_count, 0},
                    {"absPageCount", layout_page_count, 0},
                    {"relayout", request_relayout, 0},
                    {"relayoutPageArea", request_relayout, 0},
                    {"h", return_zero, 2},
                    {"w", return_zero, 2},
                    {"x", return_zero, 2},
                    {"y", return_zero, 2},
                    {"pageSpan", return_zero, 1}});
  put_boolean(ctx, layout, "ready", true, kFixedValue);
  return layout;
}

// The properties are plain, so a script can assign to them. The target is the same engine object
// that later serves as `this`, so comparing the two with === gives true.
duk_idx_t push_event_object(duk_context* ctx, const XfaEventTexts& event, duk_idx_t self) {
  const duk_idx_t object = duk_push_object(ctx);
  put_text(ctx, object, "name", event.event_name, kPlain);
  put_text(ctx, object, "newText", event.new_text, kPlain);
  put_text(ctx, object, "prevText", event.previous_text, kPlain);
  // The full text repeats the new text, and change stays empty.
  put_text(ctx, object, "fullText", event.new_text, kPlain);
  put_text(ctx, object, "change", "", kPlain);
  put_copy(ctx, object, "target", self, kPlain);
  put_number(ctx, object, "selStart", 0, kPlain);
  put_number(ctx, object, "selEnd", 0, kPlain);
  for (const char* flag : {"cancelAction", "reenter", "shift", "modifier", "keyDown"})
    put_boolean(ctx, object, flag, false, kPlain);
  put_number(ctx, object, "commitKey", 0, kPlain);
  define_functions(ctx, object, {{"emit", detail::do_nothing, 0}, {"reset", detail::do_nothing, 0}});
  return object;
}

void install_app_console_util(duk_context* ctx, duk_idx_t global) {
  using namespace detail;
  // Alert and launchURL use the same natives as messageBox and gotoURL of the host object, so they
  // record the same effects. The timer functions return undefined without ever calling what they
  // are given.
  const duk_idx_t app = duk_push_object(ctx);
  define_functions(ctx, app,
                   {{"alert", host_message_box, 4},
                    {"beep", host_beep, 1},
                    {"response", return_null, 1},
                    {"launchURL", host_goto_url, 2},
                    {"execMenuItem", app_exec_menu_item, 1},
                    {"setTimeOut", do_nothing, 2},
                    {"setInterval", do_nothing, 2},
                    {"clearTimeOut", do_nothing, 1},
                    {"clearInterval", do_nothing, 1}});
  put_text(ctx, app, "viewerType", "Exchange-Pro", kFixedValue);
  put_text(ctx, app, "viewerVariation", "Full", kFixedValue);
  put_number(ctx, app, "viewerVersion", 24, kFixedValue);
  put_text(ctx, app, "platform", "WIN", kFixedValue);
  put_text(ctx, app, "language", "ENU", kFixedValue);
  // Storing the object also takes it off the stack, so the console and util objects start from the
  // same height.
  put(ctx, global, "app", kReadOnly);

  const duk_idx_t console = duk_push_object(ctx);
  define_functions(
      ctx, console,
      {{"println", console_println, 1}, {"show", do_nothing, 0}, {"hide", do_nothing, 0}, {"clear", do_nothing, 0}});
  put(ctx, global, "console", kReadOnly);
  push_util_object(ctx);
  put(ctx, global, "util", kReadOnly);
}

struct ChildEntry {
  std::string name;
  XfaNodeIndex index = 0;
  // The node that really holds the child, which may be an unnamed subform below the searched one;
  // an instance manager has to be given this parent.
  XfaNodeIndex parent = 0;
  bool repeatable = false;
};

// The children of `parent`, each followed by what an unnamed one holds: an unnamed subform or
// area adds no step to the SOM paths below it, so its children are named as the parent's.
void add_child_entries(XfaNodeIndex parent, const std::vector<XfaHostNode>& nodes, std::size_t depth,
                       std::vector<ChildEntry>& entries) {
  // The depth test ends the descent through unnamed nodes nested too deeply.
  if (parent >= nodes.size() || depth > kMaxHostDepth) return;
  for (const XfaNodeIndex child : nodes[parent].children) {
    if (child >= nodes.size()) continue;
    const XfaHostNode& node = nodes[child];
    entries.push_back({node.name, child, parent, node.repeatable && !node.removed});
    // If a parent holds an unnamed subform with a field total, both entries are listed at the
    // parent's level, so total can become a global as if it lay directly there.
    if (!node.removed && xfa::is_unnamed_script_node(node.name)) add_child_entries(child, nodes, depth + 1, entries);
  }
}

std::vector<ChildEntry> child_entries(XfaNodeIndex parent, const std::vector<XfaHostNode>& nodes) {
  std::vector<ChildEntry> entries;
  add_child_entries(parent, nodes, 0, entries);
  return entries;
}

// The node names along the current node's ancestors, nearest first, as globals.
void declare_node_names(duk_context* ctx, duk_idx_t global, const XfaScriptHost& host) {
  std::vector<std::vector<ChildEntry>> chain;
  std::optional<XfaNodeIndex> at = host.current_node;
  // Takes the current node and up to 64 ancestors, 65 levels in all, and stops sooner at a node
  // without a parent.
  while (at && *at < host.nodes.size() && chain.size() <= kMaxScopeAncestors) {
    chain.push_back(child_entries(*at, host.nodes));
    at = host.nodes[*at].parent;
  }
  // Starting with the protected names keeps a form node from replacing the globals listed there.
  std::vector<std::string> taken(protected_global_names.begin(), protected_global_names.end());
  for (const std::vector<ChildEntry>& entries : chain) {
    for (const ChildEntry& entry : entries) {
      // The first use of a name wins. If both the current node and its parent have a child price,
      // the global is the current node's; among siblings with the same name it is the first. Names
      // that are no plain identifier get no global.
      if (!is_plain_identifier(entry.name) || std::ranges::find(taken, entry.name) != taken.end()) continue;
      detail::make_node_object(ctx, entry.index);
      detail::push_text(ctx, entry.name);
      // The swap brings the pair into key and value order for duk_put_prop.
      duk_swap_top(ctx, -2);
      duk_put_prop(ctx, global);
      // A repeatable child row also gets the global _row, the manager for row under its real
      // parent.
      if (entry.repeatable) {
        detail::make_instance_manager(ctx, entry.parent, entry.name);
        detail::push_text(ctx, "_" + entry.name);
        duk_swap_top(ctx, -2);
        duk_put_prop(ctx, global);
      }
      taken.push_back(entry.name);
    }
  }
}

// xfa.resolveNodes: the resolver that gives every match, from the node the running script
// belongs to as the run's host holds it.
void make_resolve_nodes_function(duk_context* ctx) {
  detail::make_resolve_function(ctx, detail::xfa_host_of(ctx).current_node, true);
}

void install_xfa_globals(duk_context* ctx, const XfaEventTexts& event, const XfaPageInfo& page,
                         const XfaScriptHost& host, std::string_view source) {
  using namespace detail;
  const XfaNodeIndex current = host.current_node;
  duk_push_global_object(ctx);
  const duk_idx_t global = duk_get_top_index(ctx);
  // Node 0 stands for the form and is the object behind xfa.form, xfa.record and
  // xfa.datasets.data.
  make_node_object(ctx, 0);
  const duk_idx_t form = duk_get_top_index(ctx);
  make_node_object(ctx, current);
  const duk_idx_t self = duk_get_top_index(ctx);
  const duk_idx_t host_object = push_host_object(ctx, page);
  const duk_idx_t layout = push_layout_object(ctx);
  const duk_idx_t event_object = push_event_object(ctx, event, self);
  const duk_idx_t datasets = duk_push_object(ctx);
  put_copy(ctx, datasets, "data", form, kReadOnly);

  const duk_idx_t xfa = duk_push_object(ctx);
  put_copy(ctx, xfa, "form", form, kReadOnly);
  put_copy(ctx, xfa, "host", host_object, kPlain);
  put_copy(ctx, xfa, "layout", layout, kPlain);
  put_copy(ctx, xfa, "event", event_object, kPlain);
  put_copy(ctx, xfa, "datasets", datasets, kPlain);
  put_copy(ctx, xfa, "record", form, kReadOnly);
  make_template_proxy(ctx);
  put(ctx, xfa, "template", kReadOnly);
  // Both resolvers start from the script's node and differ only in giving the first match or the
  // whole list.
  make_resolve_function(ctx, current, false);
  put(ctx, xfa, "resolveNode", kReadOnly);
  make_resolve_nodes_function(ctx);
  put(ctx, xfa, "resolveNodes", kReadOnly);
  define_functions(ctx, xfa, {{"recalculate", request_recalculate, 1}, {"remerge", request_relayout, 0}});

  put_copy(ctx, global, "xfa", xfa, kReadOnly);
  put_copy(ctx, global, "event", event_object, kReadOnly);
  // This global and __xfa_src below carry the node and the source to the fixed wrapper that
  // xfa_script_host evaluates.
  duk_dup(ctx, self);
  duk_put_prop_string(ctx, global, "__xfa_this");
  install_app_console_util(ctx, global);
  declare_node_names(ctx, global, host);
  push_text(ctx, source);
  duk_put_prop_string(ctx, global, "__xfa_src");
  // Drops the global object and everything pushed above it; what the script needs is by now
  // reachable from the global object.
  duk_set_top(ctx, global);
}

// The completion value's text, or the empty text when converting it throws.
std::string completion_text(duk_context* ctx) {
  std::string text;
  // Conversion works on a copy, so the original value is still on the stack when the caller tests
  // it for a boolean.
  duk_dup_top(ctx);
  // Without captures the lambda can serve as a C function pointer; the string travels through the
  // user-data argument instead.
  auto convert = [](duk_context* inner, void* udata) -> duk_ret_t {
    *static_cast<std::string*>(udata) = detail::js_value_to_text(inner, -1);
    return 0;
  };
  // One argument goes in and one result comes out even on an error, so a single pop restores the
  // stack either way.
  if (duk_safe_call(ctx, convert, &text, 1, 1) != DUK_EXEC_SUCCESS) text.clear();
  duk_pop(ctx);
  return text;
}

}  // namespace

// Accepts ASCII names only: item2 and _a pass, while 2item, a-b, the empty text and a reserved
// word such as new do not.
bool is_plain_identifier(std::string_view text) noexcept {
  if (text.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; };
  if (!letter(text.front())) return false;
  if (!std::ranges::all_of(text.substr(1), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); })) return false;
  constexpr std::string_view kReserved[] = {"if",    "var",    "let",    "for",      "new",
                                            "else",  "null",   "true",   "const",    "while",
                                            "false", "return", "typeof", "function", "undefined"};
  return std::ranges::find(kReserved, text) == std::end(kReserved);
}

XfaScriptResult xfa_script_host(std::string_view source, const XfaEventTexts& event, const XfaPageInfo& page,
                                xfa::ScriptNode tree, std::uint64_t loop_limit, std::uint64_t recursion_limit,
                                std::shared_ptr<std::atomic<bool>> abandoned) {
  // Declared before the heap so that it is destroyed after it, as the engine context works with
  // this run.
  detail::RunContext run;
  run.limits.loop_iteration_limit = loop_limit;
  run.limits.recursion_limit = recursion_limit;
  // The run has no deadline of its own. The waiting caller keeps the time and, when it gives up,
  // raises the shared flag handed over in the next line.
  run.deadline = std::chrono::steady_clock::time_point::max();
  run.cancelled = std::move(abandoned);
  const detail::Heap heap(run);
  duk_context* ctx = heap.context();
  run.xfa_host = new_xfa_script_host(std::move(tree), event.node_som, page);

  XfaScriptResult result;
  // An error while the globals are set up skips the script and ends in the same error branch as a
  // failing script.
  bool ok = detail::protected_step(ctx, [&] { install_xfa_globals(ctx, event, page, *run.xfa_host, source); });
  if (ok) {
    ok = detail::protected_step(ctx, [&] {
      // The source is read from a global, so it needs no quoting inside this text. The direct eval
      // takes `this` from the surrounding call, which makes it the node object, and its var
      // declarations stay local to the function.
      duk_eval_string(ctx, "(function () { return eval(__xfa_src); }).call(__xfa_this)");
      if (!duk_is_undefined(ctx, -1)) result.value_text = completion_text(ctx);
      // Only a real boolean sets the truth value: a script ending in 5 > 3 gives true, one ending
      // in 1 sets none.
      if (duk_is_boolean(ctx, -1)) result.value_truth = duk_get_boolean(ctx, -1) != 0;
      duk_pop(ctx);
    });
  }
  if (!ok) {
    result.error = detail::error_text(ctx, run);
    // The text may already be stored when a later step of the evaluation throws, so an error
    // result is cleared of both values.
    result.value_text.reset();
    result.value_truth.reset();
    duk_pop(ctx);
  }
  // Comes before the effects are collected, so a run with a refused borrow returns none of them,
  // even if the script itself finished normally.
  if (run.internal_failure) return detail::failure_result("the script stopped with an internal error");
  // Also reached after a script error: effects and console lines recorded before the error are
  // still handed over.
  if (run.xfa_host) {
    result.notes = collect_limit_notes(*run.xfa_host);
    result.effects = std::move(run.xfa_host->effects);
    result.console_lines = std::move(run.xfa_host->console_lines);
  }
  cut_result_text(result);
  return result;
}

namespace {

// The worker thread's whole work: one run, its result sent back (dropped when the caller is gone).
void xfa_javascript_worker_main(XfaJavaScriptJob job) {
  // An exception leaving the thread's function would end the whole process, so it stops here and
  // the caller learns of it through the closed channel.
  try {
    job.sender.send(xfa_script_host(job.source, job.event, job.page, std::move(job.tree), job.loop_limit,
                                    job.recursion_limit, job.abandoned));
  } catch (...) {
    // A crash of the run: dropping the job closes the channel without a result.
  }
}

}  // namespace

XfaScriptResult run_xfa_javascript_worker(std::string_view source, const XfaEventTexts& event, const XfaPageInfo& page,
                                          xfa::ScriptNode tree, std::uint64_t loop_limit, std::uint64_t recursion_limit,
                                          std::chrono::nanoseconds time_limit) {
  // A refused source is reported at once, without starting a thread.
  if (auto refused = check_script_source(source)) return detail::failure_result(std::move(*refused));
  // Shared by both sides, so a worker that finishes after the caller has given up still has a
  // channel to write to.
  auto channel = std::make_shared<detail::ResultChannel>();
  auto abandoned = std::make_shared<std::atomic<bool>>(false);
  // The sender makes the job movable but not copyable; holding it through a shared pointer keeps
  // the lambda below copyable.
  auto job =
      std::make_shared<XfaJavaScriptJob>(XfaJavaScriptJob{std::move(tree), std::string(source), event, page, loop_limit,
                                                          recursion_limit, detail::ResultSender(channel), abandoned});
  auto thread = platform::Thread::spawn("Quirelet-xfa-js", detail::kXfaWorkerStack, [job]() mutable {
    // Moving the job into a local ties the sender to the worker's run: it is destroyed when the
    // run ends, not when the thread object lets go of the lambda.
    XfaJavaScriptJob owned = std::move(*job);
    job.reset();
    xfa_javascript_worker_main(std::move(owned));
  });
  if (!thread) return detail::failure_result("the script engine could not start: " + thread.error().message());
  // Gives up the caller's share, so that it cannot keep the sender alive and the channel open
  // during the wait.
  job.reset();
  // After a timeout the script may still be running, and joining it would hold the caller past its
  // limit.
  thread->detach();
  return detail::await_worker_result(*channel, time_limit, abandoned.get());
}

}  // namespace quirelet::js
