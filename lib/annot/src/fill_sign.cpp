/*
 * Recognises the marks of the fill and sign tools among page annotations, reads the picture data
 * of image stamps, and fills in appearances that are missing. All of it takes the document as
 * const: queries walk the page lists and resolve each entry, and the one operation that produces
 * changes makes them in a clone that it returns. Stamps are told apart by their Name entry
 * together with private QZ keys.
 */
#include "quirelet/annot/fill_sign.hpp"

#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/edit.hpp"
#include "quirelet/annot/new_comment.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/annot/summaries.hpp"

namespace quirelet::annot {
namespace {

// Only a real boolean true counts; a number or a name never does.
bool is_true(const cos::CosObject& value) {
  return value.as_bool() != nullptr && *value.as_bool();
}

// The resolved dictionary of the addressed item, after the addressing checks.
std::expected<cos::ObjectRef, AnnotError> addressed_item(const cos::CosDocument& doc, std::size_t page,
                                                         std::size_t comment) {
  const auto pages = annot_list_page_ids(doc);
  if (!pages) return std::unexpected(pages.error());
  if (page >= pages->size()) return std::unexpected(AnnotError::page_missing(page));
  // Nothing is written here, so an inline dictionary is read where it stands instead of being made
  // an object as locate_comment does.
  const auto annots = read_page_annots(doc, (*pages)[page]);
  if (comment >= annots.size()) return std::unexpected(AnnotError::no_such_comment(page, comment));
  return doc.resolve(annots[comment]);
}

}  // namespace

// The QZFillSign marker settles the matter for any subtype. Without it the answer depends on the
// subtype: ink needs the subject "Signature", free text needs a typewriter intent, and a stamp
// needs one of the known names.
bool is_fill_sign_mark(const cos::CosDocument& doc, const cos::CosDictionary& dict) {
  if (is_true(*detail::resolve_entry(doc, dict, "QZFillSign"))) return true;
  const auto subtype = dict.get_name("Subtype");
  if (!subtype) return false;
  if (*subtype == "Ink") return read_text_entry(doc, dict, "Subj") == std::optional<std::string>("Signature");
  if (*subtype == "Stamp") {
    const auto name = dict.get_name("Name");
    if (!name) return false;
    if (*name == "QZDot" || *name == "QZLine" || *name == "QZCheck" || *name == "QZCross" ||
        *name == "QZTypedSignature")
      return true;
    // These two names are not enough alone; the stamp must also be flagged as holding a picture.
    return (*name == "QZCustomSignature" || *name == "QZCustomInitials") &&
           is_true(*detail::resolve_entry(doc, dict, "QZPictureImage"));
  }
  if (*subtype == "FreeText") {
    const auto intent = dict.get_name("IT");
    return intent && is_typewriter_intent(*intent);
  }
  return false;
}

// Stops at the first match. A page list that cannot be read gives false, the same answer as a
// document without marks.
bool has_visible_fill_sign_mark(const cos::CosDocument& doc) {
  const auto pages = annot_list_page_ids(doc);
  if (!pages) return false;
  for (const auto page : *pages) {
    for (const auto& item : read_page_annots(doc, page)) {
      const cos::ObjectRef object = doc.resolve(item);
      const cos::CosDictionary* dict = object->dictionary_of();
      if (dict == nullptr) continue;
      // Either bit is enough to skip the item: F 36 contains 32 and is skipped, while F 4 contains
      // neither and goes on to the mark test. The skip comes first, so a hidden mark does not end
      // the search.
      if (const auto flags = detail::resolve_entry(doc, *dict, "F")->integer_value(); flags && (*flags & (2 | 32)) != 0)
        continue;
      if (is_fill_sign_mark(doc, *dict)) return true;
    }
  }
  return false;
}

// There are two levels of result: an error means the address was bad, while an empty optional
// means the item exists but is not an image stamp, or its QZPicture is not a reference.
std::expected<std::optional<cos::ObjectId>, AnnotError> image_stamp_picture(const cos::CosDocument& doc,
                                                                            std::size_t page, std::size_t comment) {
  const auto item = addressed_item(doc, page, comment);
  if (!item) return std::unexpected(item.error());
  const cos::CosDictionary* dict = (*item)->dictionary_of();
  if (dict == nullptr || dict->get_name("Subtype") != std::optional<std::string_view>("Stamp")) return std::nullopt;
  const auto name = dict->get_name("Name");
  if (name != std::optional<std::string_view>("QZCustomSignature") &&
      name != std::optional<std::string_view>("QZCustomInitials"))
    return std::nullopt;
  const cos::CosObject* image = dict->get("QZPictureImage");
  if (image == nullptr || !is_true(*image)) return std::nullopt;
  return dict->get_reference("QZPicture");
}

// An item that is not a dictionary has rotation 0; only a bad address is an error.
std::expected<int, AnnotError> image_stamp_rotation(const cos::CosDocument& doc, std::size_t page,
                                                    std::size_t comment) {
  const auto item = addressed_item(doc, page, comment);
  if (!item) return std::unexpected(item.error());
  const cos::CosDictionary* dict = (*item)->dictionary_of();
  if (dict == nullptr) return 0;
  return picture_rotation(*dict);
}

// Returns a changed clone, or nothing when no annotation needed an appearance or the pages could
// not be listed. The caller then goes on using its own document.
std::optional<cos::CosDocument> with_missing_appearances(const cos::CosDocument& doc) {
  const auto pages = annot_list_page_ids(doc);
  if (!pages) return std::nullopt;
  std::optional<cos::CosDocument> copy;
  for (const auto page : *pages) {
    for (const auto& item : read_page_annots(doc, page)) {
      const cos::ObjectId* ref = item.as_reference();
      // Regeneration addresses the annotation by object id, so inline dictionaries are passed
      // over.
      if (ref == nullptr) continue;
      const cos::ObjectRef object = doc.get_object(ref->number);
      const cos::CosDictionary dict =
          object->dictionary_of() != nullptr ? *object->dictionary_of() : cos::CosDictionary{};
      const auto subtype = dict.get_name("Subtype");
      if (!subtype || *subtype == "Popup" || *subtype == "Link" || *subtype == "Widget") continue;
      const auto ap = detail::resolve_entry(doc, dict, "AP");
      // An AP dictionary without N, the normal appearance, still counts as missing.
      if (ap->dictionary_of() != nullptr && ap->dictionary_of()->contains("N")) continue;
      if (!generate_appearance(dict)) continue;
      // Cloning waits until generate_appearance has shown that something can be drawn, so
      // documents with nothing to add are not copied. The loop keeps reading the original while
      // writes go to the clone, and the ids read from one are used in the other. The regeneration
      // result is dropped, so one failure does not stop the rest.
      if (!copy) copy = doc.clone();
      (void)regenerate_annotation_appearance(*copy, *ref);
    }
  }
  return copy;
}

}  // namespace quirelet::annot
