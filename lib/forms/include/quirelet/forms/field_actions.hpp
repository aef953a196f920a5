#pragma once
// The actions a field's widgets run when the pointer or the keyboard focus meets them: read
// from the first widget for the properties panel, written to every widget by a property edit.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/forms/button_action.hpp"
#include "quirelet/forms/form_error.hpp"

namespace quirelet::forms {

// Every loop over triggers visits them in this order.
enum class ActionTrigger : std::uint8_t { MouseUp, MouseDown, MouseEnter, MouseExit, OnFocus, OnBlur };
inline constexpr ActionTrigger kActionTriggers[] = {ActionTrigger::MouseUp,    ActionTrigger::MouseDown,
                                                    ActionTrigger::MouseEnter, ActionTrigger::MouseExit,
                                                    ActionTrigger::OnFocus,    ActionTrigger::OnBlur};

// An action of a type these operations do not edit; writing it back leaves its trigger alone.
struct OtherAction {
  std::string type;
  friend bool operator==(const OtherAction&, const OtherAction&) = default;
};

// The kinds of a trigger action, named through it as ActionKind::Uri and so on; each is the
// push button's record of that action.
struct ActionKindAlternatives {
  using JavaScript = JavaScriptAction;
  using Uri = UriAction;
  using ResetForm = ResetFormAction;
  using Named = NamedAction;
  using GoTo = GoToPageAction;
  using Hide = HideAction;
  using SubmitForm = SubmitFormAction;
  using Other = OtherAction;
  using Variant = std::variant<JavaScript, Uri, ResetForm, Named, GoTo, Hide, SubmitForm, Other>;
};

// JavaScript (its source), URI, ResetForm (full names; empty for every field; `exclude` is not
// used here), Named, GoTo (a page index), Hide, SubmitForm and any other type; in this order. It is
// the variant itself, so std::visit, std::get_if and comparison work on it directly.
struct ActionKind : ActionKindAlternatives, ActionKindAlternatives::Variant {
  using Variant::Variant;
  using Variant::operator=;
};

struct FieldAction {
  ActionTrigger trigger = ActionTrigger::MouseUp;
  ActionKind action;
  friend bool operator==(const FieldAction&, const FieldAction&) = default;
};

// A list of its own with the same triggers and copies of every text and name list, in order:
// what a changed field takes, so that the dialog's list can go on being edited.
[[nodiscard]] std::vector<FieldAction> clone_field_actions(std::span<const FieldAction> actions);
// At most one action per trigger, in trigger order, read from the field's first widget.
[[nodiscard]] std::expected<std::vector<FieldAction>, FormError> list_field_actions(const cos::CosDocument& doc,
                                                                                    std::string_view name);
// Replaces the trigger actions of every widget of the field: the first record of a trigger
// wins, a trigger without a record loses its action, an OtherAction keeps the stored one.
[[nodiscard]] std::expected<void, FormError> set_field_actions(cos::CosDocument& doc, std::string_view name,
                                                               std::span<const FieldAction> actions);
// The field names of a Hide action's /T or a ResetForm action's /Fields: a text string or the
// text strings of an array (references to field dictionaries are passed over).
[[nodiscard]] std::vector<std::string> read_action_field_names(const cos::CosDocument& doc,
                                                               const cos::CosObject& value);

// "Open a web link: https://…", "Reset a form", "Hide a field: a, b" …: the line the forms panel
// shows for a listed action; an action of another type is named by its type alone.
[[nodiscard]] std::string describe_field_action(const ActionKind& action);
// A new script action object (/S, then /JS as a text string); the reference to put in an
// action entry.
[[nodiscard]] cos::CosObject new_javascript_action(cos::CosDocument& doc, std::string_view script);
// The address of a submit action's /F: a text string, or the /F text of a file specification.
// Names are not addresses here.
[[nodiscard]] std::optional<std::string> file_spec_string(const cos::CosDocument& doc, const cos::CosObject& object);

}  // namespace quirelet::forms
