/*
 * Reads and writes entries of the document's /Info dictionary, found through the trailer.
 * set_info_entry prepares the text and leaves the storing to write_info_entry, which updates a
 * referenced dictionary in place or adds a new object and points the trailer at it.
 */
#include "quirelet/organize/info.hpp"

#include "cos_access.hpp"

namespace quirelet::organize {

using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;

// An indirect value is followed; a value that is not a string gives nullopt, just as a missing key
// does.
std::optional<std::string> read_info_text(const CosDocument& doc, std::string_view key) {
  const auto info = detail::resolve_dictionary(doc, doc.trailer().get("Info"));
  if (!info) return std::nullopt;
  const CosObject* value = info->get(key);
  if (value == nullptr) return std::nullopt;
  const auto resolved = doc.resolve(*value);
  if (const cos::CosString* string = resolved->as_string()) return cos::decode_text_string(*string);
  return std::nullopt;
}

std::expected<void, OrganizeError> write_info_entry(CosDocument& doc, std::string_view key,
                                                    std::optional<CosObject> value) {
  const CosObject* info = doc.trailer().get("Info");
  if (const cos::ObjectId* id = info != nullptr ? info->as_reference() : nullptr) {
    if (auto dict = detail::fetch_dictionary(doc, *id)) {
      if (value) {
        dict->set(std::string(key), std::move(*value));
      } else {
        dict->remove(key);
      }
      (void)detail::store_dictionary(doc, *id, std::move(*dict));
      return {};
    }
  }
  if (!value) return {};
  CosDictionary dict;
  // Entries of an inline /Info are carried into the new object, so that setting one key keeps the
  // others.
  if (info != nullptr && info->as_dictionary() != nullptr) dict = *info->as_dictionary();
  dict.set(std::string(key), std::move(*value));
  const cos::ObjectId created = detail::add_object(doc, std::move(dict));
  doc.set_trailer_entry("Info", detail::ref(created));
  return {};
}

std::expected<void, OrganizeError> set_info_entry(CosDocument& doc, std::string_view key, std::string_view value) {
  // Text that is blank after trimming counts as no value, so a lone space asks for removal just
  // like an empty string.
  const std::string_view trimmed = detail::trim_unicode(value);
  if (trimmed.empty()) return write_info_entry(doc, key, std::nullopt);
  return write_info_entry(doc, key, CosObject(cos::CosString::from_text(trimmed)));
}

}  // namespace quirelet::organize
