/*
 * Finds a form field by name and builds or edits the small PDF pieces that field edits share:
 * script actions, string lists, reference lists and the form's calculation order. The lookups hand
 * back copies, apart from find_named_field and object_into_handle. keep_calculation_order ties
 * several helpers together: it copies the form dictionary, edits the order in that copy and stores
 * the whole object again.
 */
#include "field_lookup.hpp"

#include <algorithm>

#include "object_store.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_authoring.hpp"

namespace quirelet::forms::detail {

// The result points into `fields`, so it is valid only as long as the caller keeps that storage
// unchanged.
const FormField* find_named_field(std::span<const FormField> fields, std::string_view name) noexcept {
  const auto found = std::ranges::find(fields, name, &FormField::name);
  return found == fields.end() ? nullptr : &*found;
}

// The clone is needed because the collected list dies on return. Each call collects the fields
// again, so for several names one list and find_named_field cost less.
std::expected<FormField, FormError> named_field(const cos::CosDocument& doc, std::string_view name) {
  const std::vector<FormField> fields = collect_fields(doc);
  const FormField* field = find_named_field(fields, name);
  if (field == nullptr) return std::unexpected(FormError::no_such_field(std::string(name)));
  return field->clone();
}

cos::CosObject javascript_action(std::string_view script) {
  cos::CosDictionary action;
  action.set("S", cos::CosObject::new_name("JavaScript"));
  action.set("JS", cos::CosObject::new_string(script));
  return cos::CosObject(std::move(action));
}

cos::CosArray text_list_to_pdf_strings(std::span<const std::string> texts) {
  cos::CosArray items;
  items.reserve(texts.size());
  for (const std::string& text : texts) items.emplace_back(cos::CosString::from_text(text));
  return items;
}

void remove_reference_from_list(cos::CosArray& items, cos::ObjectId id) {
  std::erase_if(items, [&](const cos::CosObject& item) {
    const cos::ObjectId* ref = item.as_reference();
    return ref != nullptr && *ref == id;
  });
}

cos::CosArray replace_reference_in_list(cos::CosArray items, cos::ObjectId from, cos::ObjectId to) {
  for (cos::CosObject& item : items) {
    const cos::ObjectId* ref = item.as_reference();
    if (ref != nullptr && *ref == from) item = cos::CosObject(to);
  }
  return items;
}

void set_calculation_order(cos::CosDictionary& acroform, cos::CosArray order) {
  if (order.empty())
    acroform.remove("CO");
  else
    acroform.set("CO", cos::CosObject(std::move(order)));
}

std::optional<cos::CosObject> lookup_aa_entry(const cos::CosDictionary& dict) {
  const cos::CosObject* value = dict.get("AA");
  return value != nullptr ? std::optional(value->clone()) : std::nullopt;
}

std::optional<cos::CosObject> lookup_co_entry(const cos::CosDictionary& dict) {
  const cos::CosObject* value = dict.get("CO");
  return value != nullptr ? std::optional(value->clone()) : std::nullopt;
}

cos::ObjectRef object_into_handle(const cos::CosDocument& doc, const cos::CosObject& value) {
  return doc.resolve(value);
}

// A null handle is accepted and gives none.
std::optional<cos::CosDictionary> dictionary_of_handle(const cos::ObjectRef& handle) {
  const cos::CosDictionary* dict = handle ? handle->dictionary_of() : nullptr;
  return dict != nullptr ? std::optional(dict->clone()) : std::nullopt;
}

// With /CO holding fields 5, 7, 5, a call for field 5 gives 7, 5 when `calculated` and 7 alone
// otherwise. Removing before appending is what keeps the field from being listed twice, and it
// moves a field already listed to the end.
std::expected<void, FormError> keep_calculation_order(cos::CosDocument& doc, cos::ObjectId field, bool calculated) {
  auto acroform_id = ensure_default_resources(doc);
  if (!acroform_id) return std::unexpected(std::move(acroform_id.error()));
  cos::CosObject acroform = copy_object(doc, *acroform_id);
  cos::CosDictionary* dict = writable_dictionary(acroform);
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(*acroform_id));
  cos::CosArray order;
  if (const auto co = lookup_co_entry(*dict)) {
    const cos::ObjectRef resolved = object_into_handle(doc, *co);
    // A /CO that resolves to something other than an array leaves `order` empty, so the old value
    // is replaced or removed below.
    if (const cos::CosArray* items = resolved->as_array()) order = *items;
  }
  remove_reference_from_list(order, field);
  if (calculated) order.emplace_back(field);
  set_calculation_order(*dict, std::move(order));
  set_object(doc, *acroform_id, std::move(acroform));
  return {};
}

}  // namespace quirelet::forms::detail
