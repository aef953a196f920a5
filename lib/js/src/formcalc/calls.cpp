// Calls: functions the script declared, the built-in library, and methods of the objects
// FormCalc reaches.
#include "quirelet/js/formcalc.hpp"
#include "whole_count.hpp"

namespace quirelet::js {
namespace {

using Unexpected = std::unexpected<std::string>;

// Runs a declared function in a scope of its own. Its result is the value of a Return or, without
// one, the last value its body produced.
FormCalcResult<FormCalcValue> call_user_function(FormCalcContext& context, const FormCalcFunctionDef& def,
                                                 std::span<const FormCalcExpr> arguments) {
  std::vector<FormCalcValue> values;
  values.reserve(arguments.size());
  // Unlike a built-in, a declared function has its arguments evaluated up front and in the
  // caller's scope. Those beyond the parameters are evaluated and charged too, then dropped.
  for (const FormCalcExpr& argument : arguments) {
    auto value = formcalc_eval_expr(context, argument);
    if (!value) return value;
    auto resolved = charge_and_resolve(context, std::move(*value));
    if (!resolved) return resolved;
    values.push_back(std::move(*resolved));
  }
  // Each running call holds one scope, so the number of scopes measures how deep the calls go.
  // This stops endless recursion before another scope is added.
  if (context.scopes.size() > context.max_depth) return Unexpected(std::string("functions are nested too deeply"));
  FormCalcScope scope;
  // Parameters without an argument become null: a function of a and b called with just 1 sees a =
  // 1 and b = null. If a parameter name is repeated, the last one wins.
  for (std::size_t i = 0; i < def.parameters.size(); ++i)
    scope.insert_or_assign(def.parameters[i], i < values.size() ? std::move(values[i]) : FormCalcValue::null());
  context.scopes.push_back(std::move(scope));
  auto flow = formcalc_eval(context, def.body);
  // Popped before the error check, so a failing body also leaves the caller's scopes as they were.
  context.scopes.pop_back();
  if (!flow) return Unexpected(std::move(flow.error()));
  if (flow->kind == FormCalcFlowKind::Return) return std::move(flow->returned);
  // Exit has to end the calling script as well, but a call can only hand back a value. The flag
  // carries the request to formcalc_eval, which tests it after each statement.
  if (flow->kind == FormCalcFlowKind::Exit) context.exit_flag = true;
  // A Break or Continue outside a loop in the body also ends here, so it ends the function and
  // does not touch a loop around the call.
  return std::move(flow->last);
}

// Looks up the path in the first argument, starting from the given node. With several set the
// result is a list even for one match or none; otherwise node_result shapes it.
FormCalcResult<FormCalcValue> resolve_node_method(FormCalcContext& context, XfaNodeIndex start, bool several,
                                                  std::span<const FormCalcExpr> arguments) {
  auto text = formcalc_text_arg(context, arguments, 0);
  if (!text) return Unexpected(std::move(text.error()));
  const auto found = resolve_som(context.host, start, *text);
  if (several) {
    std::vector<FormCalcValue> values;
    for (const XfaNodeIndex node : found) values.push_back(FormCalcValue::of_node(node));
    return FormCalcValue::of_list(std::move(values));
  }
  return node_result(found);
}

// Turns the argument of setfocus into the path of a node. No argument gives an empty path.
FormCalcResult<std::string> focus_target(FormCalcContext& context, std::span<const FormCalcExpr> arguments) {
  if (arguments.empty()) return std::string();
  // Evaluated without charge_and_resolve, so that a node reference is still a node when
  // node_indexes_of looks at it.
  auto value = formcalc_eval_expr(context, arguments[0]);
  if (!value) return Unexpected(std::move(value.error()));
  XfaScriptHost& host = context.host;
  // Only the first node of several counts. If it is no longer live the path is empty, and the
  // value is not tried as text.
  if (const auto nodes = node_indexes_of(*value); !nodes.empty())
    return is_live_node(host, nodes.front()) ? host.nodes[nodes.front()].som : std::string();
  std::string text = formcalc_to_text(context, *value);
  // Other values are read as a path relative to the current node. If that finds no live node, the
  // text itself is passed on unchanged.
  const auto found = resolve_som(host, host.current_node, text);
  if (!found.empty() && is_live_node(host, found.front())) return host.nodes[found.front()].som;
  return text;
}

// Expects the method name in lowercase, as formcalc_call passes it. An unknown method gives null
// instead of failing, and its arguments are not evaluated.
FormCalcResult<FormCalcValue> node_method(FormCalcContext& context, XfaNodeIndex start, const std::string& method,
                                          std::span<const FormCalcExpr> arguments) {
  // Neither runs here: the request is recorded as an effect, so the script goes on with the form
  // as it is.
  if (method == "remerge" || method == "recalculate") {
    record_effect(
        context.host,
        XfaScriptEffect{method == "remerge" ? XfaEffectKind::Relayout : XfaEffectKind::Recalculate, {}, {}, {}});
    return FormCalcValue::null();
  }
  if (method == "resolvenode" || method == "resolvenodes")
    return resolve_node_method(context, start, method == "resolvenodes", arguments);
  return FormCalcValue::null();
}

// Turns calls on the host object into recorded effects. An effect is recorded only once its
// arguments have been read, so a failing argument leaves no effect behind.
FormCalcResult<FormCalcValue> host_method(FormCalcContext& context, const std::string& method,
                                          std::span<const FormCalcExpr> arguments) {
  XfaScriptHost& host = context.host;
  if (method == "beep" || method == "print") {
    record_effect(host, XfaScriptEffect{method == "beep" ? XfaEffectKind::Beep : XfaEffectKind::Print, {}, {}, {}});
    return FormCalcValue::null();
  }
  if (method == "gotourl" || method == "messagebox") {
    auto text = formcalc_text_arg(context, arguments, 0);
    if (!text) return Unexpected(std::move(text.error()));
    const bool message = method == "messagebox";
    record_effect(host,
                  XfaScriptEffect{message ? XfaEffectKind::Message : XfaEffectKind::GotoUrl, std::move(*text), {}, {}});
    // The message has only been recorded, so no answer can be waited for and the script gets a
    // fixed 1.
    return message ? FormCalcValue::of_number(1) : FormCalcValue::null();
  }
  if (method == "setfocus") {
    auto target = focus_target(context, arguments);
    if (!target) return Unexpected(std::move(target.error()));
    record_effect(host, XfaScriptEffect{XfaEffectKind::SetFocus, std::move(*target), {}, {}});
    return FormCalcValue::null();
  }
  if (method == "resetdata") {
    // Stays empty when the call has no argument. Otherwise the first argument alone is read, as
    // one comma separated list of names.
    std::vector<std::string> names;
    if (!arguments.empty()) {
      auto text = formcalc_text_arg(context, arguments, 0);
      if (!text) return Unexpected(std::move(text.error()));
      names = split_comma_list(*text);
    }
    record_effect(host, XfaScriptEffect{XfaEffectKind::ResetData, {}, {}, std::move(names)});
    return FormCalcValue::null();
  }
  return FormCalcValue::null();
}

// The page number counts from one and abspage from zero: with current_page at 2, page gives 3 and
// abspage gives 2.
FormCalcValue layout_method(XfaScriptHost& host, const std::string& method) {
  if (method == "page") return FormCalcValue::of_number(static_cast<double>(host.current_page) + 1);
  if (method == "abspage") return FormCalcValue::of_number(static_cast<double>(host.current_page));
  if (method == "pagecount" || method == "abspagecount")
    return FormCalcValue::of_number(static_cast<double>(host.page_count));
  if (method == "relayout" || method == "relayoutpagearea") {
    record_effect(host, XfaScriptEffect{XfaEffectKind::Relayout, {}, {}, {}});
    return FormCalcValue::null();
  }
  // An unknown layout method gives 0, where unknown methods of nodes and of the host give null.
  return FormCalcValue::of_number(0);
}

// The manager value carries a node and a text, which together tell the instance functions what to
// work on.
FormCalcResult<FormCalcValue> instance_manager_method(FormCalcContext& context, const FormCalcValue& manager,
                                                      const std::string& method,
                                                      std::span<const FormCalcExpr> arguments) {
  if (method == "addinstance" || method == "insertinstance") {
    const auto added = add_instance(context.host, manager.node, manager.text);
    return added ? FormCalcValue::of_node(*added) : FormCalcValue::null();
  }
  if (method == "setinstances" || method == "removeinstance") {
    auto n = formcalc_number_arg(context, arguments, 0);
    if (!n) return Unexpected(std::move(n.error()));
    // A number that whole_count does not accept leaves the instances alone, and the call still
    // gives null without an error.
    if (const auto count = detail::whole_count(*n)) {
      if (method == "setinstances")
        set_instance_count(context.host, manager.node, manager.text, *count);
      else
        remove_instance(context.host, manager.node, manager.text, *count);
    }
  }
  return FormCalcValue::null();
}

}  // namespace

// Decides what a call means. A plain name is looked up among the declared functions first, so a
// script can replace a built-in; a member access calls a method of the object on its left.
FormCalcResult<FormCalcValue> formcalc_call(FormCalcContext& context, const FormCalcExpr& callee,
                                            std::span<const FormCalcExpr> arguments) {
  if (callee.kind == FormCalcExprKind::Identifier) {
    // Names are stored in lowercase by the Func statement, so the lookup must lower them the same
    // way.
    if (const auto found = context.functions.find(ascii_lower(callee.text)); found != context.functions.end()) {
      // Held for the call: a Func statement in the body may replace the table's entry.
      const std::shared_ptr<const FormCalcFunctionDef> def = found->second;
      return call_user_function(context, *def, arguments);
    }
    auto result = formcalc_builtins(context, callee.text, arguments);
    if (!result) return result;
    // A built-in can return text far longer than its arguments, so the result is limited and
    // charged here, once for all of them. A text of 1024 bytes costs 4 steps, one of 255 bytes
    // none.
    if (result->kind == FormCalcValueKind::Text) {
      if (result->text.size() > kMaxFormCalcStringBytes) return Unexpected(std::string("a string is too long"));
      if (auto charged = formcalc_step(context, result->text.size() / 256); !charged)
        return Unexpected(std::move(charged.error()));
    }
    return result;
  }
  if (callee.kind != FormCalcExprKind::Member) return Unexpected(std::string("not a function"));
  // The object comes before the arguments, so its effects happen first and its error is the one
  // reported.
  auto object = formcalc_eval_expr(context, *callee.left);
  if (!object) return object;
  const std::string method = ascii_lower(callee.text);
  switch (object->kind) {
    // Calling a method on null, a number or text is an error, while the object kinds below let
    // unknown methods pass as null.
    case FormCalcValueKind::Null: return Unexpected("no object to call " + callee.text + " on");
    case FormCalcValueKind::Number:
    case FormCalcValueKind::Text:
      return Unexpected(formcalc_to_text(context, *object) + " has no method " + callee.text);
    case FormCalcValueKind::Node: return node_method(context, object->node, method, arguments);
    // The xfa object has no methods of its own here; they act on the current node.
    case FormCalcValueKind::Xfa: return node_method(context, context.host.current_node, method, arguments);
    case FormCalcValueKind::Host: return host_method(context, method, arguments);
    case FormCalcValueKind::Layout: return layout_method(context.host, method);
    case FormCalcValueKind::InstanceManager: return instance_manager_method(context, *object, method, arguments);
    // These kinds accept a call to any method and give null, without evaluating the arguments.
    case FormCalcValueKind::List:
    case FormCalcValueKind::Event:
    case FormCalcValueKind::Opaque: return FormCalcValue::null();
  }
  return FormCalcValue::null();
}

}  // namespace quirelet::js
