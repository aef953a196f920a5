#include "quirelet/forms/script_storage.hpp"

#include <algorithm>

#include "field_lookup.hpp"
#include "object_store.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/field_readers.hpp"

namespace quirelet::forms {
namespace {

constexpr std::size_t kMaxNameTreeNodes = 10'000;

std::optional<cos::ObjectId> catalog_id(const cos::CosDocument& doc) {
  const cos::CosObject* root = doc.trailer().get("Root");
  if (root == nullptr || root->as_reference() == nullptr) return std::nullopt;
  return *root->as_reference();
}

// The dictionary of a resolved value (of a stream, its dictionary), or an empty one.
cos::CosDictionary dictionary_copy(const cos::CosDocument& doc, const cos::CosObject* value) {
  if (value == nullptr) return {};
  const cos::ObjectRef resolved = doc.resolve(*value);
  if (const cos::CosDictionary* dict = resolved->dictionary_of()) return dict->clone();
  return {};
}

std::string key_text(const cos::CosObject& key) {
  if (const cos::CosString* text = key.as_string()) return cos::decode_text_string(*text);
  return {};
}

cos::CosObject javascript_action(std::string_view source) {
  cos::CosDictionary action;
  action.set("S", cos::CosObject::new_name("JavaScript"));
  action.set("JS", cos::CosObject(cos::CosString::from_text(source)));
  return cos::CosObject(std::move(action));
}

struct EventSlot {
  std::string_view event;
  std::string_view key;
};
constexpr EventSlot kFieldEvents[] = {{"format", "F"}, {"keystroke", "K"}, {"validate", "V"}, {"calculate", "C"}};

std::expected<void, FormError> set_widget_scripts(cos::CosDocument& doc, const FormField& field,
                                                  const std::optional<std::string>& script) {
  for (const FieldWidget& widget : field.widgets) {
    std::optional<cos::ObjectId> action;
    if (script) action = cos::ObjectId{detail::add_object(doc, javascript_action(*script)), 0};
    cos::CosObject object = detail::copy_object(doc, widget.id);
    cos::CosDictionary* dict = detail::writable_dictionary(object);
    if (dict == nullptr) return std::unexpected(FormError::not_dictionary(widget.id));
    if (action)
      dict->set("A", cos::CosObject(*action));
    else
      dict->remove("A");
    detail::set_object(doc, widget.id, std::move(object));
  }
  return {};
}

}  // namespace

std::vector<DocumentScript> list_document_scripts(const cos::CosDocument& doc) {
  std::vector<DocumentScript> scripts;
  const auto catalog = catalog_id(doc);
  if (!catalog) return scripts;
  const cos::CosObject catalog_ref(*catalog);
  const cos::CosDictionary catalog_dict = dictionary_copy(doc, &catalog_ref);
  const cos::CosDictionary names = dictionary_copy(doc, catalog_dict.get("Names"));
  const cos::CosObject* root = names.get("JavaScript");
  if (root == nullptr) return scripts;
  std::vector<cos::ObjectRef> stack{doc.resolve(*root)};
  std::size_t visited = 0;
  while (!stack.empty()) {
    const cos::ObjectRef node = std::move(stack.back());
    stack.pop_back();
    if (++visited > kMaxNameTreeNodes) break;
    const cos::CosDictionary* dict = node->dictionary_of();
    if (dict == nullptr) continue;
    if (const cos::CosObject* kids = dict->get("Kids")) {
      const cos::ObjectRef resolved = doc.resolve(*kids);
      if (const cos::CosArray* items = resolved->as_array())
        for (const cos::CosObject& kid : *items) stack.push_back(doc.resolve(kid));
    }
    if (const cos::CosObject* pairs = dict->get("Names")) {
      const cos::ObjectRef resolved = doc.resolve(*pairs);
      if (const cos::CosArray* items = resolved->as_array()) {
        for (std::size_t i = 0; i + 1 < items->size(); i += 2) {
          const cos::ObjectRef key = doc.resolve((*items)[i]);
          const cos::CosString* name = key->as_string();
          if (name == nullptr) continue;
          auto source = action_script_text(doc, (*items)[i + 1]);
          if (!source) continue;
          scripts.push_back({cos::decode_text_string(*name), std::move(*source)});
        }
      }
    }
  }
  std::stable_sort(scripts.begin(), scripts.end(), [](const DocumentScript& a, const DocumentScript& b) {
    if (a.name != b.name) return a.name < b.name;
    return a.source < b.source;
  });
  return scripts;
}

std::expected<void, FormError> set_document_javascript(cos::CosDocument& doc, std::string_view name,
                                                       const std::optional<std::string>& source) {
  const auto catalog = catalog_id(doc);
  if (!catalog) return std::unexpected(FormError::no_form_fields());
  const cos::CosObject catalog_ref(*catalog);
  const cos::CosDictionary catalog_dict = dictionary_copy(doc, &catalog_ref);
  cos::CosDictionary names = dictionary_copy(doc, catalog_dict.get("Names"));
  const cos::CosDictionary old_root = dictionary_copy(doc, names.get("JavaScript"));
  if (old_root.get("Kids") != nullptr)
    return std::unexpected(
        FormError::from_message("the document's JavaScript name tree has kids; edit it with a full editor"));
  cos::CosArray elements;
  if (const cos::CosObject* pairs = old_root.get("Names")) {
    const cos::ObjectRef resolved = doc.resolve(*pairs);
    if (const cos::CosArray* items = resolved->as_array()) elements = *items;
  }
  std::vector<std::pair<cos::CosObject, cos::CosObject>> pairs;
  for (std::size_t i = 0; i + 1 < elements.size(); i += 2) {
    const cos::ObjectRef key = doc.resolve(elements[i]);
    if (const cos::CosString* text = key->as_string(); text != nullptr && cos::decode_text_string(*text) == name)
      continue;
    pairs.emplace_back(elements[i], elements[i + 1]);
  }
  if (source) {
    const std::uint32_t action = detail::add_object(doc, javascript_action(*source));
    pairs.emplace_back(cos::CosObject(cos::CosString::from_text(name)), cos::CosObject(cos::ObjectId{action, 0}));
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return key_text(a.first) < key_text(b.first); });
  cos::CosArray flat;
  for (auto& [key, value] : pairs) {
    flat.push_back(std::move(key));
    flat.push_back(std::move(value));
  }
  cos::CosDictionary root;
  root.set("Names", cos::CosObject(std::move(flat)));
  names.set("JavaScript", cos::CosObject(std::move(root)));
  cos::CosObject catalog_object = detail::copy_object(doc, *catalog);
  cos::CosDictionary* dict = detail::writable_dictionary(catalog_object);
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(*catalog));
  dict->set("Names", cos::CosObject(std::move(names)));
  detail::set_object(doc, *catalog, std::move(catalog_object));
  return {};
}

std::expected<void, FormError> set_field_script(cos::CosDocument& doc, std::string_view field_name,
                                                std::string_view event, const std::optional<std::string>& script) {
  const std::vector<FormField> fields = collect_fields(doc);
  const auto field =
      std::find_if(fields.begin(), fields.end(), [&](const FormField& f) { return f.name == field_name; });
  if (field == fields.end()) return std::unexpected(FormError::no_such_field(std::string(field_name)));
  if (event == "mouse_up") return set_widget_scripts(doc, *field, script);
  const auto slot = std::find_if(std::begin(kFieldEvents), std::end(kFieldEvents),
                                 [&](const EventSlot& s) { return s.event == event; });
  if (slot == std::end(kFieldEvents))
    return std::unexpected(FormError::from_message("unknown field event " + quoted_text(event) +
                                                   " (keystroke, format, validate, calculate, mouse_up)"));
  const cos::ObjectRef field_object = doc.get_object(field->id.number);
  cos::CosDictionary actions;
  if (const cos::CosDictionary* dict = field_object->dictionary_of()) actions = dictionary_copy(doc, dict->get("AA"));
  if (script)
    actions.set(std::string(slot->key),
                cos::CosObject(cos::ObjectId{detail::add_object(doc, javascript_action(*script)), 0}));
  else
    actions.remove(slot->key);
  cos::CosObject object = detail::copy_object(doc, field->id);
  cos::CosDictionary* dict = detail::writable_dictionary(object);
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(field->id));
  if (actions.empty())
    dict->remove("AA");
  else
    dict->set("AA", cos::CosObject(std::move(actions)));
  detail::set_object(doc, field->id, std::move(object));
  if (slot->event == "calculate") return detail::keep_calculation_order(doc, field->id, script.has_value());
  return {};
}

}  // namespace quirelet::forms
