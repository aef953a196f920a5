// Removing parts of a document that cost bytes and that readers can do without.
#include <array>
#include <optional>
#include <string_view>

#include "object_edit.hpp"
#include "quirelet/optimize/passes.hpp"

namespace quirelet::optimize {
namespace {

// Strips thumbnails, alternate images, structure tags and print preferences from a loaded document
// by editing its objects in place. Each discard function is a pass of its own, and none needs
// another to have run first. A pass looks at an object before it changes it and reports a count or
// a flag. Dictionary edits go through edit_dictionary, whose error ends the pass at once; edits
// made before the error stay in the document.
constexpr std::array<std::string_view, 7> kPrintKeys = {
    "PrintScaling", "Duplex", "PickTrayByPDFSize", "PrintPageRange", "NumCopies", "PrintArea", "PrintClip"};

// Counts only the keys that were really there: a dictionary holding Duplex, NumCopies and
// HideToolbar gives 2 and keeps HideToolbar.
std::uint64_t strip_print_keys(cos::CosDictionary& preferences) {
  std::uint64_t removed = 0;
  for (const std::string_view key : kPrintKeys) removed += preferences.remove(key).has_value() ? 1 : 0;
  return removed;
}

// Lets a pass skip an object without storing it again; an object that has no dictionary counts as
// lacking the key.
bool has_key(const cos::CosDocument& document, cos::ObjectId id, std::string_view key) {
  const cos::ObjectRef object = document.get_object(id.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  return dict != nullptr && dict->contains(key);
}

std::optional<cos::CosObject> viewer_preferences_value(const cos::CosDictionary& catalog) {
  const cos::CosObject* value = catalog.get("ViewerPreferences");
  if (value == nullptr) return std::nullopt;
  // The copy keeps a reference as a reference, which is how discard_print_settings tells the two
  // storage forms apart.
  return value->clone();
}

// Preferences stored as an object of their own; the object is stored again even when nothing
// was removed.
std::expected<std::uint64_t, cos::CosError> strip_print_keys_in_object(cos::CosDocument& document,
                                                                       cos::ObjectId preferences) {
  std::uint64_t removed = 0;
  auto stored = edit_dictionary(document, preferences,
                                [&removed](cos::CosDictionary& dict) { removed = strip_print_keys(dict); });
  if (!stored) return std::unexpected(stored.error());
  return removed;
}

// Preferences written directly in the catalog.
std::expected<std::uint64_t, cos::CosError> strip_print_keys_in_catalog(cos::CosDocument& document,
                                                                        cos::ObjectId catalog) {
  std::uint64_t removed = 0;
  auto stored = edit_dictionary(document, catalog, [&removed](cos::CosDictionary& catalog_dict) {
    // The entry is looked up again inside the edit, because the caller's earlier copy is separate
    // from the dictionary being changed.
    if (cos::CosObject* direct = catalog_dict.get_mut("ViewerPreferences"))
      if (cos::CosDictionary* inner = direct->as_dictionary()) removed = strip_print_keys(*inner);
  });
  if (!stored) return std::unexpected(stored.error());
  return removed;
}

std::expected<void, cos::CosError> remove_structure_tree(cos::CosDocument& document, cos::ObjectId catalog) {
  return edit_dictionary(document, catalog, [](cos::CosDictionary& dict) {
    (void)dict.remove("StructTreeRoot");
    (void)dict.remove("MarkInfo");
  });
}

}  // namespace

std::expected<std::uint64_t, cos::CosError> discard_thumbnails(cos::CosDocument& document, const PageIds& pages) {
  std::uint64_t removed = 0;
  for (const cos::ObjectId page : pages) {
    if (!has_key(document, page, "Thumb")) continue;
    auto stored = edit_dictionary(document, page, [](cos::CosDictionary& dict) { (void)dict.remove("Thumb"); });
    if (!stored) return std::unexpected(stored.error());
    ++removed;
  }
  return removed;
}

std::uint64_t discard_alternate_images(cos::CosDocument& document) {
  std::uint64_t removed = 0;
  for (const std::uint32_t number : document.object_numbers()) {
    const cos::ObjectRef object = document.get_object(number);
    const cos::CosStream* stream = object->as_stream();
    // All three conditions must hold before anything is copied, so an image without alternates
    // costs only the lookup.
    if (stream == nullptr || stream->dict.get_name("Subtype") != "Image" || !stream->dict.contains("Alternates"))
      continue;
    // The same stored bytes, still encoded, under a dictionary without the alternates.
    cos::CosStream copy = *stream;
    (void)copy.dict.remove("Alternates");
    document.replace_object(number, cos::CosObject(std::move(copy)));
    ++removed;
  }
  return removed;
}

std::expected<bool, cos::CosError> discard_tags(cos::CosDocument& document, cos::ObjectId catalog,
                                                const PageIds& pages) {
  // The tree alone decides: with no StructTreeRoot nothing is touched, and a MarkInfo entry stays
  // too.
  if (!has_key(document, catalog, "StructTreeRoot")) return false;
  auto stored = remove_structure_tree(document, catalog);
  if (!stored) return std::unexpected(stored.error());
  // StructParents is a page's key into the structure tree, so it means nothing once the tree is
  // gone.
  for (const cos::ObjectId page : pages) {
    if (!has_key(document, page, "StructParents")) continue;
    stored = edit_dictionary(document, page, [](cos::CosDictionary& dict) { (void)dict.remove("StructParents"); });
    if (!stored) return std::unexpected(stored.error());
  }
  return true;
}

std::expected<std::uint64_t, cos::CosError> discard_print_settings(cos::CosDocument& document, cos::ObjectId catalog) {
  const cos::ObjectRef object = document.get_object(catalog.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  const auto preferences = dict != nullptr ? viewer_preferences_value(*dict) : std::nullopt;
  if (!preferences) return 0;
  // A direct dictionary is part of the catalog object, so the catalog is what gets edited; for a
  // value such as 12 0 R, object 12 is edited instead.
  if (preferences->as_dictionary() != nullptr) return strip_print_keys_in_catalog(document, catalog);
  if (const cos::ObjectId* ref = preferences->as_reference()) return strip_print_keys_in_object(document, *ref);
  return 0;
}

}  // namespace quirelet::optimize
