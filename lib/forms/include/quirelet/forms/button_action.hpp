#pragma once
// What a push button does when clicked, read from its activation action; simple one-line
// scripts are held as the plain action they stand for.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::forms {

struct ResetFormAction {
  std::vector<std::string> fields;  // partial names; empty for all fields
  bool exclude = false;
  friend bool operator==(const ResetFormAction&, const ResetFormAction&) = default;
};
struct NamedAction {
  std::string name;
  friend bool operator==(const NamedAction&, const NamedAction&) = default;
};
struct UriAction {
  std::string uri;
  friend bool operator==(const UriAction&, const UriAction&) = default;
};
struct GoToPageAction {
  std::uint64_t page = 0;
  friend bool operator==(const GoToPageAction&, const GoToPageAction&) = default;
};
struct HideAction {
  std::vector<std::string> fields;
  bool hide = true;
  friend bool operator==(const HideAction&, const HideAction&) = default;
};
enum class OcgState : std::uint8_t { On, Off, Toggle };
struct OcgStateChange {
  OcgState state = OcgState::On;
  cos::ObjectId group;
  friend bool operator==(const OcgStateChange&, const OcgStateChange&) = default;
};
struct SetOcgStateAction {
  std::vector<OcgStateChange> changes;
  bool preserve_rb = true;
  friend bool operator==(const SetOcgStateAction&, const SetOcgStateAction&) = default;
};
struct AlertAction {
  std::string message;
  friend bool operator==(const AlertAction&, const AlertAction&) = default;
};
struct SubmitFormAction {
  std::string url;
  friend bool operator==(const SubmitFormAction&, const SubmitFormAction&) = default;
};
struct ImportIconAction {
  friend bool operator==(const ImportIconAction&, const ImportIconAction&) = default;
};
struct JavaScriptAction {
  std::string script;  // trimmed
  friend bool operator==(const JavaScriptAction&, const JavaScriptAction&) = default;
};
// A button laid out from an XFA form whose click event has a script: the press runs that script
// through the form's own script host. The field list is marked with it after reading (the mark in
// the PDF is private), so no stored action reads as one.
struct XfaClickAction {
  std::string script;
  friend bool operator==(const XfaClickAction&, const XfaClickAction&) = default;
};
// The kinds of a button's activation action, named through it as ActivationAction::Alert and
// so on.
struct ActivationActionAlternatives {
  using ResetForm = ResetFormAction;
  using Named = NamedAction;
  using Uri = UriAction;
  using GoToPage = GoToPageAction;
  using Hide = HideAction;
  using SetOcgState = SetOcgStateAction;
  using Alert = AlertAction;
  using SubmitForm = SubmitFormAction;
  using ImportIcon = ImportIconAction;
  using JavaScript = JavaScriptAction;
  using XfaClick = XfaClickAction;
  using Variant = std::variant<ResetForm, Named, Uri, GoToPage, Hide, SetOcgState, Alert, SubmitForm, ImportIcon,
                               JavaScript, XfaClick>;
};

// It is the variant itself, so std::visit, std::get_if and comparison work on it directly.
struct ActivationAction : ActivationActionAlternatives, ActivationActionAlternatives::Variant {
  using Variant::Variant;
  using Variant::operator=;
};

// The action run on activation: /A, else /AA /U, of the field and then of its widgets in order.
[[nodiscard]] std::optional<ActivationAction> read_activation_action(const cos::CosDocument& doc,
                                                                     const cos::CosDictionary& field,
                                                                     std::span<const cos::ObjectId> widgets);
// The action entry of one dictionary as stored: /A, else the /U of /AA.
[[nodiscard]] std::optional<cos::CosObject> find_activation_action(const cos::CosDocument& doc,
                                                                   const cos::CosDictionary& dict);
// The text of a String or Name value (a reference followed).
[[nodiscard]] std::optional<std::string> object_text(const cos::CosDocument& doc, const cos::CosObject& value);
// An Integer, or a finite integral Real (saturated); a reference followed.
[[nodiscard]] std::optional<std::int64_t> read_integer_value(const cos::CosDocument& doc, const cos::CosObject& value);
// The /F of a file specification dictionary, or the object's own text.
[[nodiscard]] std::optional<std::string> file_spec_text(const cos::CosDocument& doc, const cos::CosObject& object);
// The full name of the field an action entry designates, or the text of a String or Name.
[[nodiscard]] std::optional<std::string> action_target_name(const cos::CosDocument& doc, const cos::CosObject& value);
// The names of a hide action's targets, in order: action_target_name of each, those without one
// left out.
[[nodiscard]] std::vector<std::string> hide_target_names(const cos::CosDocument& doc,
                                                         std::span<const cos::CosObject> targets);
// The plain action a well-known one-line script stands for, else JavaScript with the script.
[[nodiscard]] ActivationAction recognise_script_action(std::string_view script);

}  // namespace quirelet::forms
