// The interactive form that the program's own fields rely on: an object of its own, reachable
// from the catalog, with /Fields, a default appearance and the three standard fonts its
// default appearance texts name.
#include "object_store.hpp"
#include "quirelet/annot/values.hpp"
#include "quirelet/forms/field_authoring.hpp"

namespace quirelet::forms {

namespace {

struct DefaultFont {
  std::string_view resource;
  std::string_view base_font;
};
constexpr DefaultFont kDefaultFonts[] = {{"Helv", "Helvetica"}, {"TiRo", "Times-Roman"}, {"Cour", "Courier"}};

// A copy of the dictionary a value stands for (a reference followed); empty for anything else.
cos::CosDictionary dictionary_copy(const cos::CosDocument& doc, const cos::CosObject* value) {
  if (value == nullptr) return {};
  const cos::ObjectRef resolved = doc.resolve(*value);
  if (const cos::CosDictionary* dict = resolved->dictionary_of()) return *dict;
  return {};
}

// The form dictionary's id, stored as an object of its own and named by the catalog.
std::expected<cos::ObjectId, FormError> acroform_object(cos::CosDocument& doc, cos::ObjectId root) {
  const cos::CosObject catalog = detail::copy_object(doc, root);
  const cos::CosDictionary* catalog_dict = catalog.dictionary_of();
  const cos::CosObject* entry = catalog_dict != nullptr ? catalog_dict->get("AcroForm") : nullptr;
  if (entry != nullptr) {
    if (const cos::ObjectId* ref = entry->as_reference()) {
      if (doc.get_object(ref->number)->dictionary_of() != nullptr) return *ref;
    }
  }
  cos::CosDictionary entries;
  if (entry != nullptr && entry->as_reference() == nullptr) {
    if (const cos::CosDictionary* direct = entry->dictionary_of()) entries = *direct;
  }
  const std::uint32_t number = detail::add_object(doc, cos::CosObject(std::move(entries)));
  cos::CosObject changed = catalog.clone();
  cos::CosDictionary* dict = detail::writable_dictionary(changed);
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(root));
  dict->set("AcroForm", cos::CosObject(cos::ObjectId{number, 0}));
  detail::set_object(doc, root, std::move(changed));
  return cos::ObjectId{number, 0};
}

}  // namespace

std::expected<cos::ObjectId, FormError> ensure_default_resources(cos::CosDocument& doc) {
  const cos::CosObject* root = doc.trailer().get("Root");
  if (root == nullptr || root->as_reference() == nullptr) return std::unexpected(FormError::no_form_fields());
  const auto form_id = acroform_object(doc, *root->as_reference());
  if (!form_id) return form_id;

  cos::CosDictionary form = dictionary_copy(doc, &*doc.get_object(form_id->number));
  if (!form.contains("Fields")) form.set("Fields", cos::CosObject(cos::CosArray{}));
  if (!form.contains("DA")) form.set("DA", cos::CosObject(cos::CosString::from_text("/Helv 0 Tf 0 g")));
  cos::CosDictionary resources = dictionary_copy(doc, form.get("DR"));
  cos::CosDictionary fonts = dictionary_copy(doc, resources.get("Font"));
  bool added = false;
  for (const DefaultFont& font : kDefaultFonts) {
    if (fonts.contains(font.resource)) continue;
    fonts.set(std::string(font.resource), annot::standard_font_dictionary(font.base_font));
    added = true;
  }
  if (added) {
    resources.set("Font", cos::CosObject(std::move(fonts)));
    form.set("DR", cos::CosObject(std::move(resources)));
  }
  detail::set_object(doc, *form_id, cos::CosObject(std::move(form)));
  return *form_id;
}

}  // namespace quirelet::forms
