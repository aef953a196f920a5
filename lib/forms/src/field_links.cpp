/*
 * Links newly stored objects into the lists and dictionaries that must mention them. Each change
 * copies the stored object, edits the copy and puts it back under the same id, so nothing changes
 * in the document until the final set_object. New entries are references with generation 0. The
 * append functions do not look for an entry already there, so calling one twice lists the object
 * twice.
 */
#include "field_links.hpp"

#include "object_store.hpp"

namespace quirelet::forms::detail {

// Returns a copy, so callers can extend it and then replace the entry it came from.
cos::CosArray array_elements(const cos::CosDocument& doc, const cos::CosObject* value) {
  if (value == nullptr) return {};
  const cos::ObjectRef resolved = doc.resolve(*value);
  if (const cos::CosArray* array = resolved->as_array()) return *array;
  return {};
}

std::expected<void, FormError> append_page_annot(cos::CosDocument& doc, cos::ObjectId page, std::uint32_t widget) {
  cos::CosObject object = copy_object(doc, page);
  cos::CosDictionary* dict = writable_dictionary(object);
  const cos::CosObject* annots = dict != nullptr ? dict->get("Annots") : nullptr;
  const cos::CosObject reference(cos::ObjectId{widget, 0});
  if (annots != nullptr) {
    // When the reference leads to an array, only that array is stored again and the page object
    // stays untouched. When it leads to anything else, control falls through and the page gets a
    // new inline array holding just this widget.
    if (const cos::ObjectId* ref = annots->as_reference()) {
      const cos::ObjectRef array = doc.get_object(ref->number);
      if (const cos::CosArray* shared = array->as_array()) {
        cos::CosArray items = *shared;
        items.push_back(reference);
        set_object(doc, *ref, cos::CosObject(std::move(items)));
        return {};
      }
    }
  }
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(page));
  cos::CosArray items;
  // annots points into the dictionary that set changes below, so its elements are copied out
  // first. For a reference as_array gives null and the list starts empty.
  if (annots != nullptr && annots->as_array() != nullptr) items = *annots->as_array();
  items.push_back(reference);
  dict->set("Annots", cos::CosObject(std::move(items)));
  set_object(doc, page, std::move(object));
  return {};
}

void append_acroform_field(cos::CosDocument& doc, cos::ObjectId form, std::uint32_t field) {
  const cos::CosObject object = copy_object(doc, form);
  cos::CosDictionary dict;
  // A form object that is no dictionary is replaced by a new one holding only /Fields, which is
  // why this function has no error to return.
  if (const cos::CosDictionary* existing = object.dictionary_of()) dict = *existing;
  cos::CosArray fields = array_elements(doc, dict.get("Fields"));
  fields.emplace_back(cos::ObjectId{field, 0});
  dict.set("Fields", cos::CosObject(std::move(fields)));
  set_object(doc, form, cos::CosObject(std::move(dict)));
}

std::expected<void, FormError> append_field_kid(cos::CosDocument& doc, cos::ObjectId field, std::uint32_t kid) {
  cos::CosObject object = copy_object(doc, field);
  cos::CosDictionary* dict = writable_dictionary(object);
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(field));
  // Kids kept in an array object of their own are copied inline, so no other field sharing that
  // array gains the kid.
  cos::CosArray kids = array_elements(doc, dict->get("Kids"));
  kids.emplace_back(cos::ObjectId{kid, 0});
  dict->set("Kids", cos::CosObject(std::move(kids)));
  set_object(doc, field, std::move(object));
  return {};
}

namespace {

// Shared by the three setters below. An existing entry under the key is replaced, and the other
// entries are carried over with the copy.
std::expected<void, FormError> set_entry(cos::CosDocument& doc, std::uint32_t number, std::string_view key,
                                         cos::CosObject value) {
  const cos::ObjectId id{number, 0};
  cos::CosObject object = copy_object(doc, id);
  cos::CosDictionary* dict = writable_dictionary(object);
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(id));
  dict->set(std::string(key), std::move(value));
  set_object(doc, id, std::move(object));
  return {};
}

}  // namespace

// Sets only the child's side of the link; the parent's /Kids is extended separately by
// append_field_kid.
std::expected<void, FormError> set_field_parent(cos::CosDocument& doc, std::uint32_t number, cos::ObjectId parent) {
  return set_entry(doc, number, "Parent", cos::CosObject(parent));
}

std::expected<void, FormError> set_widget_appearance(cos::CosDocument& doc, std::uint32_t number,
                                                     cos::CosDictionary appearance) {
  return set_entry(doc, number, "AP", cos::CosObject(std::move(appearance)));
}

std::expected<void, FormError> set_field_name(cos::CosDocument& doc, std::uint32_t number, std::string_view name) {
  return set_entry(doc, number, "T", cos::CosObject(cos::CosString::from_text(name)));
}

}  // namespace quirelet::forms::detail
