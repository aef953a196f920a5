/*
 * Lists a document's pages, reads and writes the comment list of a page, redraws a comment, and
 * turns a destination into a page index. The ids from annot_list_page_ids are what the read and
 * write functions take, and their order is what destination_page_index counts by. A list is
 * changed by reading a copy, altering it and handing it to write_page_annots; until then the
 * document is untouched.
 */
#include "quirelet/annot/page_annots.hpp"

#include "normal_appearance.hpp"
#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::annot {

std::expected<std::vector<cos::ObjectId>, AnnotError> annot_list_page_ids(const cos::CosDocument& doc) {
  const auto root = doc.root_id();
  if (!root) return std::unexpected(AnnotError::no_page_tree());
  const cos::ObjectRef catalog = doc.get_object(root->number);
  const cos::CosDictionary* catalog_dict = catalog->dictionary_of();
  if (catalog_dict == nullptr || !catalog_dict->get_reference("Pages"))
    return std::unexpected(AnnotError::no_page_tree());
  // The walk every other command numbers pages by, so that a comment's page N is page N of
  // `text`, `render` and the edits.
  std::vector<cos::ObjectId> result;
  for (const pagetree::PageEntry& page : pagetree::flatten_page_tree(doc)) result.push_back(page.id);
  return result;
}

std::vector<cos::CosObject> read_page_annots(const cos::CosDocument& doc, cos::ObjectId page) {
  const cos::ObjectRef object = doc.get_object(page.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  if (dict == nullptr) return {};
  const cos::CosObject* annots = dict->get("Annots");
  if (annots == nullptr) return {};
  const cos::ObjectRef resolved = doc.resolve(*annots);
  // A page without a usable array reads as having no comments, so callers can't tell a missing
  // /Annots from an empty one.
  if (const cos::CosArray* items = resolved->as_array()) return *items;
  return {};
}

std::expected<void, AnnotError> write_page_annots(cos::CosDocument& doc, cos::ObjectId page,
                                                  std::vector<cos::CosObject> annots) {
  const cos::ObjectRef object = doc.get_object(page.number);
  if (const cos::CosDictionary* dict = object->dictionary_of()) {
    if (const auto array_id = dict->get_reference("Annots")) {
      // An array in an object of its own is replaced there, under its own id, and the page object
      // stays as it is. An empty list is then stored as an empty array, not removed.
      if (doc.get_object(array_id->number)->as_array() != nullptr) {
        detail::set_object(doc, *array_id, cos::CosObject(std::move(annots)));
        return {};
      }
    }
  }
  // Reached when /Annots is direct, missing, or refers to something that isn't an array. The page
  // itself is then rewritten from a copy, with the list placed directly in it.
  cos::CosObject copy = *object;
  cos::CosDictionary* dict = detail::dictionary_of(copy);
  if (dict == nullptr) return std::unexpected(AnnotError::not_dictionary(page));
  if (annots.empty())
    dict->remove("Annots");
  else
    dict->set("Annots", cos::CosObject(std::move(annots)));
  detail::set_object(doc, page, std::move(copy));
  return {};
}

std::expected<void, AnnotError> regenerate_annotation_appearance(cos::CosDocument& doc, cos::ObjectId annotation) {
  const cos::ObjectRef object = doc.get_object(annotation.number);
  const cos::CosDictionary* current = object->dictionary_of();
  const cos::CosDictionary dict = current != nullptr ? *current : cos::CosDictionary{};
  auto stream = generate_appearance(dict);
  if (!stream) return std::unexpected(AnnotError::cannot_restyle(detail::subtype_text(dict)));
  const cos::CosObject* picture_image = dict.get("QZPictureImage");
  // With this flag true, the /Matrix of the old normal appearance moves to the new stream, so its
  // transform survives the redraw. It has to be read here, before the new /N takes the old one's
  // place.
  if (picture_image != nullptr && picture_image->as_bool() != nullptr && *picture_image->as_bool()) {
    const auto ap = detail::resolve_entry(doc, dict, "AP");
    if (const cos::CosDictionary* ap_dict = ap->dictionary_of()) {
      const auto normal = detail::resolve_entry(doc, *ap_dict, "N");
      if (const cos::CosStream* old = normal->as_stream())
        if (const cos::CosObject* matrix = old->dict.get("Matrix")) stream->as_stream()->dict.set("Matrix", *matrix);
    }
  }
  // The whole object is copied, not only its dictionary, so an annotation held as a stream keeps
  // its data. Nothing has been stored yet when the check below fails.
  cos::CosObject copy = *object;
  cos::CosDictionary* target = detail::dictionary_of(copy);
  if (target == nullptr) return std::unexpected(AnnotError::not_dictionary(annotation));
  *target = detail::with_normal_appearance(doc, *target, std::move(*stream), detail::OtherAppearances::Dropped);
  detail::set_object(doc, annotation, std::move(copy));
  return {};
}

std::optional<std::size_t> destination_page_index(const cos::CosDocument& doc,
                                                  const std::vector<cos::ObjectId>& page_ids,
                                                  const cos::CosObject& destination) {
  const cos::ObjectRef resolved = doc.resolve(destination);
  const cos::CosArray* array = resolved->as_array();
  if (array == nullptr || array->empty()) return std::nullopt;
  const cos::CosObject& first = array->front();
  // Only the first element matters; the view that follows it is ignored. With pages 12, 15 and 20,
  // [15 0 R /Fit] gives 1.
  if (const cos::ObjectId* ref = first.as_reference()) {
    for (std::size_t i = 0; i < page_ids.size(); ++i)
      if (page_ids[i] == *ref) return i;
    return std::nullopt;
  }
  if (const std::int64_t* index = first.as_integer(); index != nullptr && *index >= 0)
    return static_cast<std::size_t>(*index);
  return std::nullopt;
}

}  // namespace quirelet::annot
