// Putting an imported comment on its page and finding comments by their NM.
#include <algorithm>

#include "comments.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::xfdf {
namespace {

// Gives write access to the entries of a plain dictionary or of a stream, which is why callers
// pass their own clone.
cos::CosDictionary* dictionary_in(cos::CosObject& object) {
  if (cos::CosDictionary* dict = object.as_dictionary()) return dict;
  if (cos::CosStream* stream = object.as_stream()) return &stream->dict;
  return nullptr;
}

// Whether the element refers to a comment whose NM, a string, decodes to `name`.
bool names_comment(const cos::CosDocument& document, const cos::CosObject& element, std::string_view name) {
  // An element written directly into the array has no object number and never matches.
  const cos::ObjectId* id = element.as_reference();
  if (id == nullptr) return false;
  const cos::ObjectRef object = document.get_object(id->number);
  const cos::CosDictionary* dict = object->dictionary_of();
  if (dict == nullptr) return false;
  const cos::CosObject* nm = dict->get("NM");
  const cos::CosString* text = nm != nullptr ? nm->as_string() : nullptr;
  return text != nullptr && cos::decode_text_string(*text) == name;
}

}  // namespace

// The comparison is case-sensitive: "Text" finds a row, "text" gives null. Widget, Link and Popup
// have no row, so callers that test for null leave them out.
const AnnotationKind* kind_of_subtype(std::string_view subtype) noexcept {
  const auto* row = std::ranges::find(XfdfAnnotationKinds, subtype, &AnnotationKind::subtype);
  return row == XfdfAnnotationKinds.end() ? nullptr : row;
}

std::optional<std::string> annotation_name_text(const cos::CosDocument& document,
                                                const cos::CosDictionary& annotation) {
  const cos::CosObject* nm = annotation.get("NM");
  if (nm == nullptr) return std::nullopt;
  // NM may be held by reference, so it is resolved before its type is tested.
  const cos::ObjectRef value = document.resolve(*nm);
  if (const cos::CosString* text = value->as_string()) return cos::decode_text_string(*text);
  if (const auto name = value->name()) return forms::name_text_from_bytes(*name);
  return std::nullopt;
}

FormDataResult<cos::ObjectId> add_annotation_to_page(cos::CosDocument& document, cos::ObjectId page,
                                                     cos::CosDictionary annotation) {
  // The NM is copied out here because `annotation` is moved into the document further down. A
  // comment without a string NM replaces nothing.
  std::optional<std::string> name;
  if (const cos::CosObject* nm = annotation.get("NM"); nm != nullptr && nm->as_string() != nullptr) {
    name = cos::decode_text_string(*nm->as_string());
  }
  // Works on a copy of the array. The page later receives this copy as a direct value, even where
  // its Annots was a reference. A page without a usable Annots starts from an empty list.
  cos::CosArray list;
  {
    const cos::ObjectRef page_object = document.get_object(page.number);
    if (const cos::CosDictionary* dict = page_object->dictionary_of()) {
      if (const cos::CosObject* annots = dict->get("Annots")) {
        const cos::ObjectRef resolved = document.resolve(*annots);
        if (const cos::CosArray* array = resolved->as_array()) list = *array;
      }
    }
  }
  // This has to run before the new comment is appended, or the newcomer would match its own NM and
  // be dropped. Only this page's list is searched, and the earlier object is unlinked, not
  // deleted.
  if (name) std::erase_if(list, [&](const cos::CosObject& e) { return names_comment(document, e, *name); });
  const cos::ObjectId added{document.add_object(std::move(annotation)), 0};
  // A comment whose appearance cannot be drawn is still a comment; viewers draw their own.
  (void)annot::regenerate_annotation_appearance(document, added);
  list.emplace_back(added);
  // Objects read from the document are shared and const, so the page is cloned, changed and stored
  // again under the same number. References to the page therefore stay valid.
  cos::CosObject page_copy = document.get_object(page.number)->clone();
  cos::CosDictionary* page_dict = dictionary_in(page_copy);
  if (page_dict == nullptr) return std::unexpected(FormDataError::from_cos(cos::CosError::not_dictionary(page)));
  page_dict->set("Annots", cos::CosObject(std::move(list)));
  document.replace_object(page.number, std::move(page_copy));
  return added;
}

// Walks the pages in order and stops at the first match. Lists that are missing or no array, and
// objects that fail to load, are passed over.
std::optional<cos::ObjectId> find_annotation_by_name(const cos::CosDocument& document, std::string_view name) {
  for (const pagetree::PageEntry& page : pagetree::flatten_page_tree(document)) {
    const cos::CosObject* annots = page.dict.get("Annots");
    if (annots == nullptr) continue;
    const cos::ObjectRef resolved = document.resolve(*annots);
    const cos::CosArray* array = resolved->as_array();
    if (array == nullptr) continue;
    for (const cos::CosObject& element : *array) {
      const cos::ObjectId* id = element.as_reference();
      // A direct element has no id that could be returned.
      if (id == nullptr) continue;
      auto loaded = document.load_object(id->number);
      if (!loaded) continue;
      const cos::CosDictionary* dict = (*loaded)->dictionary_of();
      // An annotation without an NM yields an empty optional, which is unequal to any text, even
      // to an empty `name`.
      if (dict != nullptr && annotation_name_text(document, *dict) == name) return *id;
    }
  }
  return std::nullopt;
}

// Both objects must already be in the document, since IRT stores the target's number there. An
// existing IRT is overwritten.
FormDataResult<void> link_reply(cos::CosDocument& document, cos::ObjectId reply, cos::ObjectId target) {
  cos::CosObject object = document.get_object(reply.number)->clone();
  cos::CosDictionary* dict = dictionary_in(object);
  if (dict == nullptr) return std::unexpected(FormDataError::from_cos(cos::CosError::not_dictionary(reply)));
  dict->set("IRT", cos::CosObject(target));
  document.replace_object(reply.number, std::move(object));
  return {};
}

}  // namespace quirelet::xfdf
