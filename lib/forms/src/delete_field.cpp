// Taking a field out of the form: its widgets leave the pages' annotation lists and the field
// leaves its parent's kids or the form's top-level fields. Nothing is destroyed, so the
// objects stay behind unreferenced.
#include <algorithm>
#include <set>

#include "field_links.hpp"
#include "object_store.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/field_readers.hpp"

namespace quirelet::forms {

namespace {

// A direct object in the list has no reference and so never matches; only an item that points at
// the id counts.
bool is_reference_to(const cos::CosObject& item, cos::ObjectId id) {
  const cos::ObjectId* ref = item.as_reference();
  return ref != nullptr && *ref == id;
}

// Goes through every page of the document rather than trusting the page recorded for a widget, so
// a widget listed on several pages leaves all of them.
void remove_widgets_from_pages(cos::CosDocument& doc, const std::set<cos::ObjectId>& widgets) {
  for (const cos::ObjectId page : list_page_ids(doc)) {
    cos::CosObject object = detail::copy_object(doc, page);
    // The pointer leads into the local copy, so edits reach the document only through set_object.
    cos::CosDictionary* dict = detail::writable_dictionary(object);
    const cos::CosObject* annots = dict != nullptr ? dict->get("Annots") : nullptr;
    if (annots == nullptr) continue;
    cos::CosArray items = detail::array_elements(doc, annots);
    const std::size_t before = items.size();
    std::erase_if(items, [&](const cos::CosObject& item) {
      const cos::ObjectId* ref = item.as_reference();
      return ref != nullptr && widgets.contains(*ref);
    });
    // An unchanged count means that none of the widgets is listed here, and the page is not
    // rewritten.
    if (items.size() == before) continue;
    // A list stored as an object of its own is replaced under its own id. The page keeps its
    // reference, and other pages that share the list see the change too.
    if (const cos::ObjectId* ref = annots->as_reference()) {
      if (doc.get_object(ref->number)->as_array() != nullptr) {
        detail::set_object(doc, *ref, cos::CosObject(std::move(items)));
        continue;
      }
    }
    // An inline list is part of the page dictionary, so the page itself has to be stored back.
    dict->set("Annots", cos::CosObject(std::move(items)));
    detail::set_object(doc, page, std::move(object));
  }
}

// The owner is always stored back as a plain dictionary with an inline array under the key.
void remove_reference_from_entry(cos::CosDocument& doc, cos::ObjectId child, cos::ObjectId owner,
                                 std::string_view key) {
  const cos::CosObject object = detail::copy_object(doc, owner);
  cos::CosDictionary dict;
  if (const cos::CosDictionary* existing = object.dictionary_of()) dict = *existing;
  cos::CosArray items = detail::array_elements(doc, dict.get(key));
  // Each matching reference goes, so a child listed twice is removed twice. The key is written
  // back even when nothing matched.
  std::erase_if(items, [&](const cos::CosObject& item) { return is_reference_to(item, child); });
  dict.set(std::string(key), cos::CosObject(std::move(items)));
  detail::set_object(doc, owner, cos::CosObject(std::move(dict)));
}

}  // namespace

// Takes the full name. If several fields share it, the first one collected is deleted and the rest
// stay.
std::expected<void, FormError> delete_field(cos::CosDocument& doc, std::string_view name) {
  const std::vector<FormField> fields = collect_fields(doc);
  const auto found = std::find_if(fields.begin(), fields.end(), [&](const FormField& f) { return f.name == name; });
  if (found == fields.end()) return std::unexpected(FormError::no_such_field(std::string(name)));
  std::set<cos::ObjectId> widgets;
  for (const FieldWidget& widget : found->widgets) widgets.insert(widget.id);
  if (!widgets.empty()) remove_widgets_from_pages(doc, widgets);

  const cos::ObjectRef field = doc.get_object(found->id.number);
  if (const cos::CosDictionary* dict = field->dictionary_of()) {
    // A nested field is listed in its parent's Kids, so the work ends here without touching the
    // form. The parent stays in place even if this was its last kid.
    if (const cos::CosObject* parent = dict->get("Parent"); parent != nullptr && parent->as_reference() != nullptr) {
      remove_reference_from_entry(doc, found->id, *parent->as_reference(), "Kids");
      return {};
    }
  }
  const cos::CosObject* root = doc.trailer().get("Root");
  if (root == nullptr || root->as_reference() == nullptr) return std::unexpected(FormError::no_form_fields());
  const cos::ObjectId root_id = *root->as_reference();
  cos::CosObject catalog = detail::copy_object(doc, root_id);
  cos::CosDictionary* catalog_dict = detail::writable_dictionary(catalog);
  const cos::CosObject* form = catalog_dict != nullptr ? catalog_dict->get("AcroForm") : nullptr;
  // Without a form dictionary there is no Fields list to leave, which counts as success.
  if (form == nullptr) return {};
  // A form with its own object is changed there, and the catalog is left as it is.
  if (const cos::ObjectId* ref = form->as_reference()) {
    remove_reference_from_entry(doc, found->id, *ref, "Fields");
    return {};
  }
  const cos::CosDictionary* inline_form = form->as_dictionary();
  if (inline_form == nullptr) return {};
  // The inline form lives inside the catalog copy, so it is copied out, edited, put back under
  // AcroForm and stored together with the catalog.
  cos::CosDictionary changed = *inline_form;
  cos::CosArray items = detail::array_elements(doc, changed.get("Fields"));
  std::erase_if(items, [&](const cos::CosObject& item) { return is_reference_to(item, found->id); });
  changed.set("Fields", cos::CosObject(std::move(items)));
  catalog_dict->set("AcroForm", cos::CosObject(std::move(changed)));
  detail::set_object(doc, root_id, std::move(catalog));
  return {};
}

}  // namespace quirelet::forms
