// The natives of the host, layout, app, console and xfa objects of an XFA JavaScript run: each
// converts its arguments, then holds the host only to record its effect or read the page figures.
#include "../host_access.hpp"
#include "quirelet/js/formcalc.hpp"
#include "xfa_js.hpp"

namespace quirelet::js::detail {
namespace {

std::string first_argument_text(duk_context* ctx) {
  // Padding guarantees a value at index 0, so a call without arguments converts undefined instead
  // of reading past the stack.
  duk_set_top(ctx, std::max<duk_idx_t>(duk_get_top(ctx), 1));
  return js_value_to_text(ctx, 0);
}

// The write borrow shuts out every other borrow, so callers finish converting arguments and
// building the effect before they come here.
void record(duk_context* ctx, XfaScriptEffect effect) {
  const XfaHostBorrow borrow(ctx, true);
  record_effect(borrow.host(), std::move(effect));
}

void record_kind(duk_context* ctx, XfaEffectKind kind) {
  record(ctx, XfaScriptEffect{kind, {}, {}, {}});
}

template <typename Read>
duk_ret_t push_page_figure(duk_context* ctx, Read read) {
  // The figure leaves the borrow as a plain number, and the push happens after the host is
  // released.
  double figure = 0;
  {
    const XfaHostBorrow borrow(ctx, false);
    figure = read(borrow.host());
  }
  duk_push_number(ctx, figure);
  return 1;
}

}  // namespace

// Nothing is shown while the script runs: the text is cut, queued as an effect, and the script at
// once gets 1 as its answer.
duk_ret_t host_message_box(duk_context* ctx) {
  std::string text = cut_message_text(first_argument_text(ctx));
  record(ctx, XfaScriptEffect{XfaEffectKind::Message, std::move(text), {}, {}});
  duk_push_int(ctx, 1);
  return 1;
}

duk_ret_t host_reset_data(duk_context* ctx) {
  // One argument carries all the names, separated by commas.
  std::vector<std::string> names = split_comma_list(first_argument_text(ctx));
  record(ctx, XfaScriptEffect{XfaEffectKind::ResetData, {}, {}, std::move(names)});
  return 0;
}

duk_ret_t host_print(duk_context* ctx) {
  record_kind(ctx, XfaEffectKind::Print);
  return 0;
}

duk_ret_t host_beep(duk_context* ctx) {
  record_kind(ctx, XfaEffectKind::Beep);
  return 0;
}

duk_ret_t host_goto_url(duk_context* ctx) {
  std::string address = first_argument_text(ctx);
  record(ctx, XfaScriptEffect{XfaEffectKind::GotoUrl, std::move(address), {}, {}});
  return 0;
}

duk_ret_t host_set_focus(duk_context* ctx) {
  duk_set_top(ctx, std::max<duk_idx_t>(duk_get_top(ctx), 1));
  const std::optional<XfaNodeIndex> node = node_index_if_any(ctx, 0);
  // Text is converted only when the argument is no node object, and in both cases before the write
  // borrow, since conversion may read the host itself.
  const std::string text = node ? std::string() : js_value_to_text(ctx, 0);
  const XfaHostBorrow borrow(ctx, true);
  XfaScriptHost& host = borrow.host();
  std::string target;
  if (node) {
    // An index beyond the array leaves the target empty, and the effect is recorded all the same.
    if (*node < host.nodes.size()) target = host.nodes[*node].som;
  } else {
    // The first match, searched from the script's own node, supplies the full path; text that
    // matches nothing is passed on as written.
    const auto found = resolve_som(host, host.current_node, text);
    target = !found.empty() && found.front() < host.nodes.size() ? host.nodes[found.front()].som : text;
  }
  record_effect(host, XfaScriptEffect{XfaEffectKind::SetFocus, std::move(target), {}, {}});
  return 0;
}

duk_ret_t layout_page(duk_context* ctx) {
  // The host counts pages from zero: with current_page 0, page() gives 1 while absPage() gives 0.
  return push_page_figure(ctx, [](const XfaScriptHost& host) { return static_cast<double>(host.current_page) + 1; });
}

duk_ret_t layout_abs_page(duk_context* ctx) {
  return push_page_figure(ctx, [](const XfaScriptHost& host) { return static_cast<double>(host.current_page); });
}

duk_ret_t layout_page_count(duk_context* ctx) {
  return push_page_figure(ctx, [](const XfaScriptHost& host) { return static_cast<double>(host.page_count); });
}

duk_ret_t request_relayout(duk_context* ctx) {
  record_kind(ctx, XfaEffectKind::Relayout);
  return 0;
}

duk_ret_t request_recalculate(duk_context* ctx) {
  record_kind(ctx, XfaEffectKind::Recalculate);
  return 0;
}

// Save and SaveAs record the same effect, the comparison is case-sensitive, and an item not listed
// here is ignored without an error.
duk_ret_t app_exec_menu_item(duk_context* ctx) {
  const std::string item = first_argument_text(ctx);
  if (item == "Save" || item == "SaveAs")
    record_kind(ctx, XfaEffectKind::Save);
  else if (item == "Print")
    record_kind(ctx, XfaEffectKind::Print);
  return 0;
}

duk_ret_t console_println(duk_context* ctx) {
  // The line is converted first, then stored under the borrow and moved, not copied.
  std::string line = first_argument_text(ctx);
  const XfaHostBorrow borrow(ctx, true);
  record_console_line(borrow.host(), std::move(line));
  return 0;
}

}  // namespace quirelet::js::detail
