// form_actions and form_set_actions: the trigger actions of a field's widgets as JSON objects
// of a trigger and one action member, read from the forms library and written back through
// one field-properties edit.
#include <string>
#include <utility>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/forms/field_actions.hpp"

namespace quirelet::automation {
namespace {

// The automation tools call the forms library's trigger of a field action by this name.
using FieldTrigger = forms::ActionTrigger;

// Pairs a trigger with the text that stands for it in the JSON. The name is a view, so it has to
// point at text that outlives the table, as the string literals below do.
struct TriggerName {
  FieldTrigger trigger;
  std::string_view name;
};
// One table serves both directions: trigger_name searches it by trigger and parse_field_trigger by
// name, so a name that form_actions reports is also one that form_set_actions accepts. A new
// trigger needs a row here to be read or written under its own name.
constexpr TriggerName kTriggerNames[] = {
    {FieldTrigger::MouseUp, "mouse_up"},       {FieldTrigger::MouseDown, "mouse_down"},
    {FieldTrigger::MouseEnter, "mouse_enter"}, {FieldTrigger::MouseExit, "mouse_exit"},
    {FieldTrigger::OnFocus, "on_focus"},       {FieldTrigger::OnBlur, "on_blur"},
};

std::string_view trigger_name(FieldTrigger trigger) {
  for (const TriggerName& entry : kTriggerNames)
    if (entry.trigger == trigger) return entry.name;
  // A trigger without a row in the table is reported as mouse_up.
  return "mouse_up";
}

// The match is exact, so "Mouse_Up" or a name with spaces gives nullopt, which parse_action_item
// turns into an error that quotes the text.
std::optional<FieldTrigger> parse_field_trigger(std::string_view text) {
  for (const TriggerName& entry : kTriggerNames)
    if (entry.name == text) return entry.trigger;
  return std::nullopt;
}

// The visitor is instantiated once for each alternative of the variant, and `if constexpr` drops
// the branches whose members that alternative does not have. An alternative with no branch here
// would yield an object holding just its trigger.
Json action_object(const forms::FieldAction& action) {
  Json item = Json::object();
  item["trigger"] = trigger_name(action.trigger);
  std::visit(
      [&](const auto& kind) {
        using K = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<K, forms::JavaScriptAction>) item["javascript"] = kind.script;
        if constexpr (std::is_same_v<K, forms::UriAction>) item["url"] = kind.uri;
        if constexpr (std::is_same_v<K, forms::ResetFormAction>) item["reset"] = kind.fields;
        if constexpr (std::is_same_v<K, forms::NamedAction>) item["menu"] = kind.name;
        // Page indices start at 0 in the library and at 1 in the JSON, so index 2 is written as 3;
        // parse_action_item undoes the shift.
        if constexpr (std::is_same_v<K, forms::GoToPageAction>) item["page"] = kind.page + 1;
        if constexpr (std::is_same_v<K, forms::HideAction>) item[kind.hide ? "hide" : "show"] = kind.fields;
        if constexpr (std::is_same_v<K, forms::SubmitFormAction>) item["submit"] = kind.url;
        // This member goes out but does not come back in: parse_action_item has no branch for
        // "other", so an item with no other action member is refused there.
        if constexpr (std::is_same_v<K, forms::OtherAction>) item["other"] = kind.type;
      },
      action.action);
  return item;
}

// The string items of an array; any other value gives no names.
std::vector<std::string> json_text_items(const Json& value) {
  std::vector<std::string> names;
  if (!value.is_array()) return names;
  for (const Json& item : value)
    if (item.is_string()) names.push_back(item.get<std::string>());
  return names;
}

// A member of the wrong type counts as absent. The parser then moves on to its next branch instead
// of failing at this member.
const Json* string_member(const Json& item, std::string_view key) {
  const Json* value = find_arg(item, key);
  return value != nullptr && value->is_string() ? value : nullptr;
}

// The branches are tried in a fixed order and the first that fits wins, so an item with both
// "javascript" and "url" becomes a script action and its url is ignored.
ArgResult<forms::FieldAction> parse_action_item(const Json& item) {
  std::string trigger_text;
  // An item that is no object, or that has no string trigger, leaves the text empty. No row of the
  // table has an empty name, so such items end in the unknown trigger error as well.
  if (item.is_object())
    if (const Json* trigger = string_member(item, "trigger")) trigger_text = trigger->get<std::string>();
  const auto trigger = parse_field_trigger(trigger_text);
  if (!trigger) return std::unexpected(ToolError::invalid_argument("unknown trigger " + quote_text(trigger_text)));
  auto action = [&](forms::ActionKind kind) { return forms::FieldAction{*trigger, std::move(kind)}; };
  if (item.is_object()) {
    if (const Json* js = string_member(item, "javascript"))
      return action(forms::JavaScriptAction{js->get<std::string>()});
    if (const Json* url = string_member(item, "url")) return action(forms::UriAction{url->get<std::string>()});
    // A value that is not an array is still taken as a reset action, with an empty list of fields;
    // "show" and "hide" below work the same way.
    if (const Json* reset = find_arg(item, "reset")) return action(forms::ResetFormAction{json_text_items(*reset)});
    if (const Json* menu = string_member(item, "menu")) return action(forms::NamedAction{menu->get<std::string>()});
    // Negative, fractional and text values fail this test and fall through, so they end in the
    // "give one action" error unless a later member fits.
    if (const Json* page = find_arg(item, "page"); page != nullptr && page->is_number_unsigned()) {
      const std::uint64_t number = page->get<std::uint64_t>();
      // Page 3 becomes index 2. Zero is caught first because the number is unsigned and 0 - 1
      // would wrap to the largest value; pages 0 and 1 both give index 0.
      return action(forms::GoToPageAction{number == 0 ? 0 : number - 1});
    }
    if (const Json* show = find_arg(item, "show")) return action(forms::HideAction{json_text_items(*show), false});
    if (const Json* hide = find_arg(item, "hide")) return action(forms::HideAction{json_text_items(*hide), true});
    if (const Json* submit = string_member(item, "submit"))
      return action(forms::SubmitFormAction{submit->get<std::string>()});
  }
  return std::unexpected(
      ToolError::invalid_argument(trigger_text + ": give one action (javascript, url, reset, menu, page, show, hide or "
                                                 "submit)"));
}

// A session entry without a loaded document, like a field that can't be listed, gives an empty
// array. Errors come just from the document and field arguments.
ToolResult handle_form_actions(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto field = require_str_arg(args, "field");
  if (!field) return std::unexpected(field.error());
  Json actions = Json::array();
  if ((*document)->document) {
    // A field that is not there simply has no actions.
    if (const auto listed = forms::list_field_actions(*(*document)->document, *field)) {
      for (const forms::FieldAction& action : *listed) actions.push_back(action_object(action));
    }
  }
  Json result = Json::object();
  result["actions"] = std::move(actions);
  result["field"] = std::string(*field);
  return ToolOutputs{std::move(result)};
}

ToolResult handle_form_set_actions(ToolSession& session, const Json& args) {
  const Json* items = find_arg(args, "actions");
  if (items == nullptr || !items->is_array())
    return std::unexpected(ToolError::invalid_argument("actions must be an array"));
  std::vector<forms::FieldAction> actions;
  // The whole list is parsed before the edit is applied, so one bad item returns its error and
  // leaves the document as it was.
  for (const Json& item : *items) {
    auto action = parse_action_item(item);
    if (!action) return std::unexpected(action.error());
    actions.push_back(std::move(*action));
  }
  const auto field = require_str_arg(args, "field");
  if (!field) return std::unexpected(field.error());
  forms::FieldProperties props;
  // This assignment is made for an empty array too, so "actions": [] reaches the edit as an empty
  // list rather than as a property that was not given.
  props.actions = std::move(actions);
  auto applied = apply_document_edit(session, args,
                                     engine::EditOperation::SetFieldProperties{std::string(*field), std::move(props)});
  if (!applied) return std::unexpected(applied.error());
  // The reply is read back from the document after the edit instead of echoing the request, so it
  // shows what form_actions would now report for the same field.
  return handle_form_actions(session, args);
}

}  // namespace

std::span<const HandlerRow> field_action_handler_rows() {
  // The returned span refers to this array, so it needs static storage; an automatic array would
  // be gone when the function returns.
  static constexpr HandlerRow kRows[] = {
      {"form_actions", handle_form_actions},
      {"form_set_actions", handle_form_set_actions},
  };
  return kRows;
}

}  // namespace quirelet::automation
