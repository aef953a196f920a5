/*
 * Turns the action attached to a form field or its widgets into an ActivationAction value.
 * read_activation_action finds the action entry, resolves it to a dictionary and picks a reader by
 * its S name; the readers then resolve their own operands through the document. Hide targets pass
 * through action_target_name, which rebuilds a full dotted field name from a Parent chain. An
 * unknown action type or a required part that is absent gives nullopt, while absent optional parts
 * leave the defaults of the result in place.
 */
#include "quirelet/forms/button_action.hpp"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "object_store.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/forms/field_readers.hpp"

namespace quirelet::forms {

namespace {

// Bounds the objects visited on one Parent chain. Names gathered before the bound is hit are still
// used.
constexpr std::size_t kMaxTargetWalk = 65;
// Counts array items, state names and groups alike, not the changes produced.
constexpr std::size_t kMaxOcgItems = 1024;

// Handles explicit destinations only: D must resolve to an array whose first item is a reference
// to a page. The result is a zero-based index into list_page_ids, so the third page gives 2. A
// destination given as a name or string, or a page outside that list, gives nullopt.
std::optional<ActivationAction> go_to_page(const cos::CosDocument& doc, const cos::CosDictionary& action) {
  const cos::CosObject* d = action.get("D");
  if (d == nullptr) return std::nullopt;
  const cos::ObjectRef destination = doc.resolve(*d);
  const cos::CosArray* items = destination->as_array();
  if (items == nullptr || items->empty() || items->front().as_reference() == nullptr) return std::nullopt;
  const cos::ObjectId target = *items->front().as_reference();
  const std::vector<cos::ObjectId> pages = list_page_ids(doc);
  const auto it = std::find(pages.begin(), pages.end(), target);
  if (it == pages.end()) return std::nullopt;
  return GoToPageAction{static_cast<std::uint64_t>(it - pages.begin())};
}

ActivationAction hide(const cos::CosDocument& doc, const cos::CosDictionary& action) {
  HideAction result;
  if (const cos::CosObject* t = action.get("T")) {
    const cos::ObjectRef targets = doc.resolve(*t);
    if (const cos::CosArray* items = targets->as_array()) {
      result.fields = hide_target_names(doc, *items);
    } else {
      // Passes the unresolved T instead of `targets`, because action_target_name can follow the
      // Parent chain only when it still has the reference.
      result.fields = hide_target_names(doc, std::span(t, 1));
    }
  }
  if (const cos::CosObject* h = action.get("H")) {
    const cos::ObjectRef flag = doc.resolve(*h);
    // An H that is absent or not a boolean leaves the default of HideAction.
    if (const bool* value = flag->as_bool()) result.hide = *value;
  }
  return result;
}

ActivationAction reset_form(const cos::CosDocument& doc, const cos::CosDictionary& action) {
  ResetFormAction result;
  if (const cos::CosObject* fields = action.get("Fields"))
    if (const auto items = array_items(doc.resolve(*fields))) result.fields = action_field_names(doc, *items);
  // Only the lowest bit matters here: Flags of 1 or 3 set exclude, 2 clears it.
  if (const cos::CosObject* flags = action.get("Flags"))
    if (const auto value = read_integer_value(doc, *flags)) result.exclude = (*value & 1) != 0;
  return result;
}

// The state names of a SetOCGState array; the groups after a name take its state.
constexpr std::pair<std::string_view, OcgState> kOcgStateNames[] = {
    {"ON", OcgState::On}, {"OFF", OcgState::Off}, {"Toggle", OcgState::Toggle}};

// Walks State as a flat list in which a name sets the state for the references after it. For
// example, ON, group 5, group 6, OFF, group 7 gives three changes: 5 On, 6 On, 7 Off.
ActivationAction set_ocg_state(const cos::CosDocument& doc, const cos::CosDictionary& action) {
  SetOcgStateAction result;
  if (const cos::CosObject* state = action.get("State")) {
    const cos::ObjectRef resolved = doc.resolve(*state);
    if (const cos::CosArray* items = resolved->as_array()) {
      const OcgState* current = nullptr;  // none before the first known name
      for (std::size_t i = 0; i < items->size() && i < kMaxOcgItems; ++i) {
        const cos::CosObject& item = (*items)[i];
        if (const auto name = item.name()) {
          // Cleared before the lookup, so groups after an unknown name are skipped instead of
          // taking the state of an earlier name.
          current = nullptr;
          for (const auto& [text, named] : kOcgStateNames) {
            if (*name == text) current = &named;
          }
        } else if (const auto* ref = item.as_reference(); ref != nullptr && current != nullptr) {
          result.changes.push_back({*current, *ref});
        }
      }
    }
  }
  if (const cos::CosObject* preserve = action.get("PreserveRB")) {
    const cos::ObjectRef flag = doc.resolve(*preserve);
    if (const bool* value = flag->as_bool()) result.preserve_rb = *value;
  }
  return result;
}

}  // namespace

// A wins over the U (mouse release) entry of AA. The entry comes back as a copy that may still be
// a reference, so the caller has to resolve it.
std::optional<cos::CosObject> find_activation_action(const cos::CosDocument& doc, const cos::CosDictionary& dict) {
  if (const cos::CosObject* a = dict.get("A")) return *a;
  const cos::CosObject* aa = dict.get("AA");
  if (aa == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = doc.resolve(*aa);
  const cos::CosDictionary* aa_dict = resolved->dictionary_of();
  if (aa_dict == nullptr || aa_dict->get("U") == nullptr) return std::nullopt;
  return *aa_dict->get("U");
}

// Looks at the field first and then at its widgets in order. The first entry found is final: if it
// turns out to be unreadable, the later widgets are not tried.
std::optional<ActivationAction> read_activation_action(const cos::CosDocument& doc, const cos::CosDictionary& field,
                                                       std::span<const cos::ObjectId> widgets) {
  std::optional<cos::CosObject> entry = find_activation_action(doc, field);
  for (std::size_t i = 0; !entry && i < widgets.size(); ++i) {
    // This object lasts for one pass of the loop, which is why entry holds a copy and not a
    // pointer into it.
    const cos::ObjectRef widget = doc.get_object(widgets[i].number);
    if (const cos::CosDictionary* dict = widget->dictionary_of()) entry = find_activation_action(doc, *dict);
  }
  if (!entry) return std::nullopt;
  const cos::ObjectRef action_object = doc.resolve(*entry);
  const cos::CosDictionary* action = action_object->dictionary_of();
  if (action == nullptr) return std::nullopt;
  const auto type = action->get_name("S");
  if (!type) return std::nullopt;
  if (*type == "URI") {
    const cos::CosObject* uri = action->get("URI");
    auto text = uri != nullptr ? object_text(doc, *uri) : std::nullopt;
    if (!text) return std::nullopt;
    return UriAction{std::move(*text)};
  }
  if (*type == "Named") {
    const auto name = action->get_name("N");
    if (!name) return std::nullopt;
    return NamedAction{base::utf8_lossy(base::byte_view(*name))};
  }
  if (*type == "GoTo") return go_to_page(doc, *action);
  if (*type == "Hide") return hide(doc, *action);
  if (*type == "ResetForm") return reset_form(doc, *action);
  if (*type == "JavaScript") {
    const auto script = action_script_text(doc, *action_object);
    if (!script) return std::nullopt;
    return recognise_script_action(*script);
  }
  if (*type == "SubmitForm") {
    SubmitFormAction submit;
    // An F without readable text gives an empty url and the action is still returned, unlike URI,
    // which is dropped when it has no text.
    if (const cos::CosObject* f = action->get("F")) submit.url = file_spec_text(doc, *doc.resolve(*f)).value_or("");
    return submit;
  }
  if (*type == "SetOCGState") return set_ocg_state(doc, *action);
  return std::nullopt;
}

std::optional<std::string> object_text(const cos::CosDocument& doc, const cos::CosObject& value) {
  return detail::string_or_name_text(*doc.resolve(value));
}

std::optional<std::int64_t> read_integer_value(const cos::CosDocument& doc, const cos::CosObject& value) {
  return doc.resolve(value)->integer_value();
}

// A file specification is either a plain string or a dictionary with the path under F. Expects an
// already resolved object; only the F value is resolved here.
std::optional<std::string> file_spec_text(const cos::CosDocument& doc, const cos::CosObject& object) {
  if (const cos::CosDictionary* dict = object.dictionary_of()) {
    if (const cos::CosObject* f = dict->get("F"))
      if (auto text = object_text(doc, *f)) return text;
  }
  return detail::string_or_name_text(object);
}

// Targets without a usable name are dropped, so the result can be shorter than the input and its
// indexes need not match.
std::vector<std::string> hide_target_names(const cos::CosDocument& doc, std::span<const cos::CosObject> targets) {
  std::vector<std::string> names;
  for (const cos::CosObject& target : targets)
    if (auto name = action_target_name(doc, target)) names.push_back(std::move(*name));
  return names;
}

// A direct value is read as text. A reference is followed upwards through Parent, collecting each
// T on the way: a field "city" under "address" collects "city", "address" and is joined in reverse
// as "address.city". A widget without its own T adds nothing and so takes the name of its parent.
std::optional<std::string> action_target_name(const cos::CosDocument& doc, const cos::CosObject& value) {
  const auto* ref = value.as_reference();
  if (ref == nullptr) return detail::string_or_name_text(value);
  std::vector<std::string> partial;
  std::set<cos::ObjectId> visited;
  std::optional<cos::ObjectId> current = *ref;
  bool abandoned = false;
  while (current) {
    // insert fails on an object seen before, which ends the walk on a cyclic chain.
    if (visited.size() >= kMaxTargetWalk || !visited.insert(*current).second) break;
    const cos::ObjectRef object = doc.get_object(current->number);
    const cos::CosDictionary* dict = object->dictionary_of();
    if (dict == nullptr) {
      // A non-dictionary makes the collected names unusable. This is also the normal route for a
      // reference that leads straight to a string.
      abandoned = true;
      break;
    }
    if (const cos::CosObject* t = dict->get("T"))
      if (auto name = detail::string_or_name_text(*doc.resolve(*t))) partial.push_back(std::move(*name));
    const cos::CosObject* parent = dict->get("Parent");
    current =
        parent != nullptr && parent->as_reference() != nullptr ? std::optional(*parent->as_reference()) : std::nullopt;
  }
  if (!abandoned && !partial.empty()) {
    std::string full;
    for (auto it = partial.rbegin(); it != partial.rend(); ++it) {
      // The iterator test keeps the separator after an empty outermost name, where full is still
      // empty: "" and "b" give ".b".
      if (!full.empty() || it != partial.rbegin()) full += ".";
      full += *it;
    }
    return full;
  }
  // Reached when the chain was abandoned or held no T; the referenced object itself is then read
  // as text.
  return detail::string_or_name_text(*doc.get_object(ref->number));
}

}  // namespace quirelet::forms
