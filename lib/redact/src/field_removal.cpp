/*
 * Takes a form field out of the document by unlinking it: first its widgets from the annotation
 * list of every page, then its node from the list that holds it. That list is the parent's Kids
 * for a nested field and the form's Fields for a top-level one. Either list may sit directly in
 * its dictionary or in an object of its own, and the object that really holds the array is the one
 * rewritten.
 */
#include "field_removal.hpp"

#include <algorithm>

#include "object_access.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/redact/marks.hpp"

namespace quirelet::redact::detail {
namespace {

// Drops `id` from the array stored under `key` of the object `owner` (or of the dictionary held
// directly in `holder` at `holder_key`), rewriting whichever object holds the array.
std::expected<void, RedactError> drop_from_array(cos::CosDocument& document, cos::ObjectId owner, std::string_view key,
                                                 cos::ObjectId id) {
  cos::CosObject object = *document.get_object(owner.number);
  cos::CosDictionary* dict = dictionary_of(object);
  if (dict == nullptr) return std::unexpected(RedactError::from_cos(cos::CosError::not_dictionary(owner)));
  const cos::CosObject* value = dict->get(key);
  if (value == nullptr) return {};
  // Works on its own copy of the array and drops every reference to the id, repeated ones
  // included; items that are not references stay.
  const auto without = [&](cos::CosArray items) {
    std::erase_if(items, [&](const cos::CosObject& item) {
      return item.as_reference() != nullptr && *item.as_reference() == id;
    });
    return items;
  };
  // With Kids given as a reference to object 12, object 12 is rewritten and the owner stays as it
  // is. With the array written inline, the owner is stored again.
  if (const cos::ObjectId* ref = value->as_reference()) {
    const cos::ObjectRef held = document.get_object(ref->number);
    if (held == nullptr || held->as_array() == nullptr) return {};
    set_object(document, *ref, cos::CosObject(without(*held->as_array())));
    return {};
  }
  if (value->as_array() == nullptr) return {};
  dict->set(std::string(key), cos::CosObject(without(*value->as_array())));
  set_object(document, owner, std::move(object));
  return {};
}

}  // namespace

// Takes the first field whose full name matches exactly. The name is looked up anew on each call,
// so a field that went with an earlier deletion counts as success.
std::expected<void, RedactError> delete_field(cos::CosDocument& document, std::string_view full_name) {
  const std::vector<forms::FormField> fields = forms::collect_fields(document);
  const auto field = std::ranges::find_if(fields, [&](const forms::FormField& f) { return f.name == full_name; });
  if (field == fields.end()) return {};
  std::vector<cos::ObjectId> widgets;
  for (const forms::FieldWidget& widget : field->widgets) widgets.push_back(widget.id);
  // A field may have widgets on several pages, including pages without marks, so all are searched.
  for (const pagetree::PageEntry& page : pagetree::flatten_page_tree(document)) {
    const cos::CosArray items = page_annotation_items(document, page.dict);
    cos::CosArray kept = items;
    std::erase_if(kept, [&](const cos::CosObject& item) {
      return item.as_reference() != nullptr && std::ranges::find(widgets, *item.as_reference()) != widgets.end();
    });
    // Equal sizes mean nothing was dropped, and such a page is not stored again.
    if (kept.size() == items.size()) continue;
    cos::CosObject object = *document.get_object(page.id.number);
    cos::CosDictionary* dict = dictionary_of(object);
    if (dict == nullptr) return std::unexpected(RedactError::from_cos(cos::CosError::not_dictionary(page.id)));
    dict->set("Annots", cos::CosObject(std::move(kept)));
    set_object(document, page.id, std::move(object));
  }
  const cos::ObjectRef node = document.get_object(field->id.number);
  const cos::CosDictionary* node_dict = node ? node->dictionary_of() : nullptr;
  // A field with a Parent is listed in that parent's Kids and not in the form's Fields, so the
  // work ends here for it.
  if (const auto parent = node_dict ? node_dict->get_reference("Parent") : std::nullopt) {
    return drop_from_array(document, *parent, "Kids", field->id);
  }
  const auto root = document.root_id();
  if (!root) return {};
  const cos::ObjectRef catalog = document.get_object(root->number);
  const cos::CosDictionary* catalog_dict = catalog ? catalog->dictionary_of() : nullptr;
  const cos::CosObject* acroform = catalog_dict ? catalog_dict->get("AcroForm") : nullptr;
  if (acroform == nullptr) return {};
  if (const cos::ObjectId* ref = acroform->as_reference()) return drop_from_array(document, *ref, "Fields", field->id);
  // A form dictionary written inside the catalog: the catalog itself is rewritten.
  cos::CosObject copy = *catalog;
  // The lookup finds its key, since the copy comes from the catalog in which AcroForm was just
  // seen. A value that is not a dictionary ends the work without a change.
  cos::CosDictionary* form = dictionary_of(copy)->get_mut("AcroForm")->as_dictionary();
  if (form == nullptr) return {};
  const cos::CosObject* list = form->get("Fields");
  if (list == nullptr) return {};
  // Here the array is an object of its own, so it alone is stored and the catalog copy is
  // discarded.
  if (const cos::ObjectId* ref = list->as_reference()) {
    const cos::ObjectRef held = document.get_object(ref->number);
    if (held == nullptr || held->as_array() == nullptr) return {};
    cos::CosArray items = *held->as_array();
    std::erase_if(items, [&](const cos::CosObject& i) { return i.as_reference() && *i.as_reference() == field->id; });
    set_object(document, *ref, cos::CosObject(std::move(items)));
    return {};
  }
  if (list->as_array() == nullptr) return {};
  cos::CosArray items = *list->as_array();
  std::erase_if(items, [&](const cos::CosObject& i) { return i.as_reference() && *i.as_reference() == field->id; });
  // form points into the copy, so this edit reaches the document only when the copy is stored
  // under the catalog's id.
  form->set("Fields", cos::CosObject(std::move(items)));
  set_object(document, *root, std::move(copy));
  return {};
}

}  // namespace quirelet::redact::detail
