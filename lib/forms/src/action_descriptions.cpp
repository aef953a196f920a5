// The one-line descriptions of a field's listed actions, the script actions the action editor
// stores, and the address of a submit action.
#include <string>

#include "object_store.hpp"
#include "quirelet/forms/field_actions.hpp"

namespace quirelet::forms {
namespace {

// An empty list gives an empty text and a single name comes back without a comma: "a", "b" gives
// "a, b".
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) out += ", ";
    out += names[k];
  }
  return out;
}

// std::visit picks the overload by the alternative held, so a new alternative of ActionKind needs
// an overload here before this compiles.
struct Describe {
  std::string operator()(const JavaScriptAction&) const { return "Run a JavaScript"; }
  std::string operator()(const UriAction& uri) const { return "Open a web link: " + uri.uri; }
  std::string operator()(const ResetFormAction& reset) const {
    // With no field names the colon is dropped too, so the line does not end in "Reset a form: ".
    return reset.fields.empty() ? std::string("Reset a form") : "Reset a form: " + joined(reset.fields);
  }
  std::string operator()(const NamedAction& named) const { return "Execute a menu item: " + named.name; }
  std::string operator()(const GoToPageAction& page) const {
    // The stored page counts from 0 and the text from 1: page 4 reads "page 5".
    return "Go to a page view: page " + std::to_string(page.page + 1);
  }
  std::string operator()(const HideAction& hide) const {
    return std::string(hide.hide ? "Hide" : "Show") + " a field: " + joined(hide.fields);
  }
  std::string operator()(const SubmitFormAction& submit) const { return "Submit a form: " + submit.url; }
  std::string operator()(const OtherAction& other) const { return other.type; }
};

}  // namespace

std::string describe_field_action(const ActionKind& action) {
  return std::visit(Describe{}, action);
}

// The action is stored as an object of its own and the caller gets only a reference to it;
// add_object returns a bare number, paired here with generation 0.
cos::CosObject new_javascript_action(cos::CosDocument& doc, std::string_view script) {
  cos::CosDictionary action;
  action.set("S", cos::CosObject::new_name("JavaScript"));
  action.set("JS", cos::CosObject(cos::CosString::from_text(script)));
  return cos::CosObject(cos::ObjectId{detail::add_object(doc, cos::CosObject(std::move(action))), 0});
}

// Accepts a plain string or a dictionary whose /F is a string, following references at both
// levels. Any other shape gives none, including an /F that is itself a dictionary.
std::optional<std::string> file_spec_string(const cos::CosDocument& doc, const cos::CosObject& object) {
  const cos::ObjectRef resolved = doc.resolve(object);
  if (const cos::CosString* text = resolved->as_string()) return cos::decode_text_string(*text);
  const cos::CosDictionary* dict = resolved->dictionary_of();
  if (dict == nullptr) return std::nullopt;
  const cos::CosObject* f = dict->get("F");
  if (f == nullptr) return std::nullopt;
  const cos::ObjectRef address = doc.resolve(*f);
  if (const cos::CosString* text = address->as_string()) return cos::decode_text_string(*text);
  return std::nullopt;
}

}  // namespace quirelet::forms
