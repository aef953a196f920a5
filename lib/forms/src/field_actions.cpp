// Reading and writing the trigger actions of a field's widgets: /A for mouse up (the /U of /AA
// only when there is no /A), the other triggers in /AA.
#include "quirelet/forms/field_actions.hpp"

#include <string>

#include "field_lookup.hpp"
#include "object_store.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/forms/field_readers.hpp"

namespace quirelet::forms {
namespace {

using Pages = std::vector<cos::ObjectId>;

// The /AA key of each trigger; mouse up is also /A.
std::string_view aa_key(ActionTrigger trigger) noexcept {
  // Each value is the key the PDF format gives that trigger in /AA. list_field_actions and
  // write_widget_actions both look entries up through this table, so a key changed here changes
  // reading and writing together.
  switch (trigger) {
    case ActionTrigger::MouseUp: return "U";
    case ActionTrigger::MouseDown: return "D";
    case ActionTrigger::MouseEnter: return "E";
    case ActionTrigger::MouseExit: return "X";
    case ActionTrigger::OnFocus: return "Fo";
    case ActionTrigger::OnBlur: return "Bl";
  }
  // Reached only by a value outside the enumerators; it is then treated as mouse up.
  return "U";
}

std::string lossy_text(std::string_view bytes) {
  return base::utf8_lossy(base::byte_view(bytes));
}

// Zero-based position of a page in document order. Number and generation must both match; a
// reference to anything outside the list gives nullopt.
std::optional<std::uint64_t> page_index_of(const Pages& pages, cos::ObjectId id) {
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i].number == id.number && pages[i].generation == id.generation) return i;
  return std::nullopt;
}

// Turns one action dictionary, direct or referenced, into its typed form. A value that is no
// dictionary, or has no name under /S, gives nullopt, and list_field_actions then leaves the
// trigger out. Missing details mostly do not fail: the action comes back with empty text or an
// empty list instead.
std::optional<ActionKind> read_action(const cos::CosDocument& doc, const Pages& pages, const cos::CosObject& value) {
  const cos::ObjectRef resolved = doc.resolve(value);
  const cos::CosDictionary* action = resolved->dictionary_of();
  if (action == nullptr) return std::nullopt;
  const cos::CosObject* s = action->get("S");
  const cos::CosName* type = s != nullptr ? s->as_name() : nullptr;
  if (type == nullptr) return std::nullopt;
  const std::string_view name = type->bytes;
  auto names_of = [&](std::string_view key) {
    const cos::CosObject* entry = action->get(key);
    return entry != nullptr ? read_action_field_names(doc, *entry) : std::vector<std::string>{};
  };
  if (name == "URI") {
    UriAction uri;
    // Without a string under /URI the result is still a UriAction, with an empty address.
    if (const cos::CosObject* entry = action->get("URI")) {
      const cos::ObjectRef address = doc.resolve(*entry);
      if (const cos::CosString* text = address->as_string()) uri.uri = cos::decode_text_string(*text);
    }
    return uri;
  }
  if (name == "Hide") {
    // Hiding is the default: only a boolean /H changes it, so a missing /H reads as true and /H
    // false as "show".
    HideAction hide{names_of("T"), true};
    if (const cos::CosObject* h = action->get("H"); h != nullptr && h->as_bool() != nullptr) hide.hide = *h->as_bool();
    return hide;
  }
  if (name == "GoTo") {
    const cos::CosObject* d = action->get("D");
    if (d == nullptr) return std::nullopt;
    const cos::ObjectRef destination = doc.resolve(*d);
    // Only an explicit destination whose first element refers to a listed page is understood. With
    // [12 0 R /Fit] and object 12 third in the page list, the result is page index 2; a named
    // destination gives nullopt.
    const cos::CosArray* items = destination->as_array();
    if (items == nullptr || items->empty() || items->front().as_reference() == nullptr) return std::nullopt;
    const auto index = page_index_of(pages, *items->front().as_reference());
    if (!index) return std::nullopt;
    return GoToPageAction{*index};
  }
  if (name == "Named") {
    const auto n = action->get_name("N");
    return NamedAction{n ? lossy_text(*n) : std::string()};
  }
  if (name == "ResetForm") return ResetFormAction{names_of("Fields"), false};
  if (name == "JavaScript") return JavaScriptAction{action_script_text(doc, value).value_or("")};
  if (name == "SubmitForm") {
    SubmitFormAction submit;
    if (const cos::CosObject* f = action->get("F")) submit.url = file_spec_string(doc, *f).value_or("");
    return submit;
  }
  // Types without a form of their own keep just their name. write_widget_actions takes such a
  // record as "leave the stored entry alone", since the name is not enough to rebuild the action.
  return OtherAction{lossy_text(name)};
}

cos::CosObject literal_utf8(std::string_view text) {
  return cos::CosObject::new_string(text);
}

// The inverse of read_action for the types it can rebuild. Callers must keep OtherAction out,
// because no branch sets /S for it; write_widget_actions skips those records first. The one
// failure is a go-to page beyond the list.
std::expected<cos::CosObject, FormError> action_dictionary(const Pages& pages, const ActionKind& kind) {
  cos::CosDictionary action;
  action.set("Type", cos::CosObject::new_name("Action"));
  auto type = [&](std::string_view s) { action.set("S", cos::CosObject::new_name(s)); };
  if (const auto* js = std::get_if<JavaScriptAction>(&kind)) {
    type("JavaScript");
    action.set("JS", cos::CosObject(cos::CosString::from_text(js->script)));
  } else if (const auto* uri = std::get_if<UriAction>(&kind)) {
    type("URI");
    action.set("URI", literal_utf8(uri->uri));
  } else if (const auto* reset = std::get_if<ResetFormAction>(&kind)) {
    type("ResetForm");
    // An empty list leaves /Fields out, which in PDF means that the whole form is reset. Reading
    // it back gives an empty list again.
    if (!reset->fields.empty()) action.set("Fields", cos::CosObject(detail::text_list_to_pdf_strings(reset->fields)));
  } else if (const auto* named = std::get_if<NamedAction>(&kind)) {
    type("Named");
    action.set("N", cos::CosObject::new_name(named->name));
  } else if (const auto* go_to = std::get_if<GoToPageAction>(&kind)) {
    // The index is zero-based and the message one-based: index 5 in a document of five pages
    // reports "no page 6". The check has to come before pages is indexed below.
    if (go_to->page >= pages.size())
      return std::unexpected(FormError::from_message("the document has no page " + std::to_string(go_to->page + 1)));
    type("GoTo");
    action.set("D", cos::CosObject(cos::CosArray{cos::CosObject(pages[go_to->page]), cos::CosObject::new_name("Fit")}));
  } else if (const auto* hide = std::get_if<HideAction>(&kind)) {
    type("Hide");
    action.set("T", cos::CosObject(detail::text_list_to_pdf_strings(hide->fields)));
    action.set("H", cos::CosObject(hide->hide));
  } else if (const auto* submit = std::get_if<SubmitFormAction>(&kind)) {
    type("SubmitForm");
    // The address goes into a file specification dictionary whose /FS is /URL, not straight into
    // the action's /F; read_action gets it back through file_spec_string.
    cos::CosDictionary address;
    address.set("FS", cos::CosObject::new_name("URL"));
    address.set("F", literal_utf8(submit->url));
    action.set("F", cos::CosObject(std::move(address)));
    action.set("Flags", cos::CosObject(4));
  }
  return cos::CosObject(std::move(action));
}

// A reference to the new action object.
std::expected<cos::CosObject, FormError> stored_action(cos::CosDocument& doc, const Pages& pages,
                                                       const ActionKind& kind) {
  // The dictionary is built before anything is added, so an action that fails leaves no object
  // behind. Each success makes a new object, even for equal actions.
  auto built = action_dictionary(pages, kind);
  if (!built) return std::unexpected(std::move(built.error()));
  return cos::CosObject(cos::ObjectId{detail::add_object(doc, std::move(*built)), 0});
}

// With two records for one trigger the first wins and the later one is ignored.
const FieldAction* first_for(std::span<const FieldAction> actions, ActionTrigger trigger) {
  for (const FieldAction& action : actions)
    if (action.trigger == trigger) return &action;
  return nullptr;
}

// Makes the widget match the given list as a whole. For each trigger, no record clears the entry,
// an OtherAction record keeps what is stored, and any other record is stored as a new object and
// referenced. Passing only an OnBlur record therefore also removes an existing mouse-up action.
std::expected<void, FormError> write_widget_actions(cos::CosDocument& doc, const Pages& pages, cos::ObjectId widget,
                                                    std::span<const FieldAction> actions) {
  cos::CosDictionary aa;
  std::optional<cos::CosObject> a;
  {
    // The stored object is held only inside this block; /A and /AA are taken out as copies, to be
    // edited while stored_action adds objects to the document.
    const cos::ObjectRef object = doc.get_object(widget.number);
    if (const cos::CosDictionary* dict = object->dictionary_of()) {
      aa = detail::resolved_dictionary_copy(doc, dict->get("AA"));
      if (const cos::CosObject* entry = dict->get("A")) a = entry->clone();
    }
  }
  for (const ActionTrigger trigger : kActionTriggers) {
    const FieldAction* record = first_for(actions, trigger);
    const std::string_view key = aa_key(trigger);
    // Must come before stored_action, which cannot build this kind. Both a and the /AA entry stay
    // as they were read.
    if (record != nullptr && std::holds_alternative<OtherAction>(record->action)) continue;
    if (record == nullptr) {
      // Mouse up is cleared in both places; with /U left behind, list_field_actions would fall
      // back to it and still report the action.
      if (trigger == ActionTrigger::MouseUp) a.reset();
      aa.remove(key);
      continue;
    }
    auto reference = stored_action(doc, pages, record->action);
    if (!reference) return std::unexpected(std::move(reference.error()));
    if (trigger == ActionTrigger::MouseUp) {
      a = std::move(*reference);
      // The new action lives in /A, so an old /U is dropped and mouse up keeps a single entry.
      aa.remove(key);
    } else {
      aa.set(std::string(key), std::move(*reference));
    }
  }
  // The widget is copied and changed only after every action has been built, so an action that
  // cannot be built leaves the widget itself as it was.
  cos::CosObject object = detail::copy_object(doc, widget);
  cos::CosDictionary* dict = detail::writable_dictionary(object);
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(widget));
  if (a)
    dict->set("A", std::move(*a));
  else
    dict->remove("A");
  // An /AA with no triggers left is removed rather than written empty; otherwise it is stored
  // inline in the widget.
  if (aa.empty())
    dict->remove("AA");
  else
    dict->set("AA", cos::CosObject(std::move(aa)));
  detail::set_object(doc, widget, std::move(object));
  return {};
}

}  // namespace

// Accepts a single string or an array, direct or referenced. Array elements that do not resolve to
// a string are skipped, and any other value gives an empty list.
std::vector<std::string> read_action_field_names(const cos::CosDocument& doc, const cos::CosObject& value) {
  const cos::ObjectRef resolved = doc.resolve(value);
  if (const cos::CosString* text = resolved->as_string()) return {cos::decode_text_string(*text)};
  std::vector<std::string> names;
  if (const cos::CosArray* items = resolved->as_array()) {
    for (const cos::CosObject& item : *items) {
      const cos::ObjectRef element = doc.resolve(item);
      if (const cos::CosString* text = element->as_string()) names.push_back(cos::decode_text_string(*text));
    }
  }
  return names;
}

// Reads the first widget only, as the one that stands for the field, while set_field_actions
// writes to all of them. An unknown field name is an error; a field without widgets has an empty
// list.
std::expected<std::vector<FieldAction>, FormError> list_field_actions(const cos::CosDocument& doc,
                                                                      std::string_view name) {
  auto field = detail::named_field(doc, name);
  if (!field) return std::unexpected(std::move(field.error()));
  std::vector<FieldAction> actions;
  if (field->widgets.empty()) return actions;
  const Pages pages = list_page_ids(doc);
  const cos::ObjectRef object = doc.get_object(field->widgets.front().id.number);
  const cos::CosDictionary* widget = object->dictionary_of();
  if (widget == nullptr) return actions;
  // Declared outside the if so that the resolved /AA stays held while aa points into it during the
  // loop.
  cos::ObjectRef aa_holder;
  const cos::CosDictionary* aa = nullptr;
  if (const cos::CosObject* entry = widget->get("AA")) {
    aa_holder = doc.resolve(*entry);
    aa = aa_holder->dictionary_of();
  }
  for (const ActionTrigger trigger : kActionTriggers) {
    const cos::CosObject* value = nullptr;
    if (trigger == ActionTrigger::MouseUp) value = widget->get("A");
    // The /U fallback depends on /A being absent, not on its being readable: an /A that
    // read_action rejects still hides /U.
    if (value == nullptr && aa != nullptr) value = aa->get(aa_key(trigger));
    if (value == nullptr) continue;
    if (auto kind = read_action(doc, pages, *value)) actions.push_back({trigger, std::move(*kind)});
  }
  return actions;
}

// Gives every widget of the field the same actions, each with action objects of its own. The page
// list is gathered once for all widgets, and the first failure ends the loop.
std::expected<void, FormError> set_field_actions(cos::CosDocument& doc, std::string_view name,
                                                 std::span<const FieldAction> actions) {
  auto field = detail::named_field(doc, name);
  if (!field) return std::unexpected(std::move(field.error()));
  const Pages pages = list_page_ids(doc);
  for (const FieldWidget& widget : field->widgets) {
    if (auto written = write_widget_actions(doc, pages, widget.id, actions); !written) return written;
  }
  return {};
}

std::vector<FieldAction> clone_field_actions(std::span<const FieldAction> actions) {
  return {actions.begin(), actions.end()};
}

}  // namespace quirelet::forms
