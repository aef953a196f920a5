/*
 * Implements the helpers that read parts of a document as copies and write changes back through
 * its object store. Readers resolve a value and return an independent copy or nothing, so a caller
 * can edit the result freely; no change reaches the document until one of the storing functions is
 * called.
 */
#include "cos_access.hpp"

#include <memory>

#include "quirelet/base/utf.hpp"

namespace quirelet::organize::detail {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

std::optional<CosDictionary> dictionary_copy(const CosObject& object) {
  if (const CosDictionary* dict = object.dictionary_of()) return *dict;
  return std::nullopt;
}

std::optional<CosDictionary> fetch_dictionary(const CosDocument& doc, ObjectId id) {
  return dictionary_copy(*doc.get_object(id.number));
}

std::optional<CosDictionary> resolve_dictionary(const CosDocument& doc, const CosObject* value) {
  if (value == nullptr) return std::nullopt;
  return dictionary_copy(*doc.resolve(*value));
}

std::optional<CosArray> resolve_array(const CosDocument& doc, const CosObject* value) {
  if (value == nullptr) return std::nullopt;
  const auto resolved = doc.resolve(*value);
  if (const CosArray* array = resolved->as_array()) return *array;
  return std::nullopt;
}

void store_object(CosDocument& doc, ObjectId id, CosObject object) {
  // The generation in `id` is ignored in favour of the one the document has for that number.
  doc.set_object({id.number, doc.generation_of(id.number)}, std::move(object));
}

ObjectId add_object(CosDocument& doc, CosObject object) {
  return {doc.add_object(std::move(object)), 0};
}

bool store_dictionary(CosDocument& doc, ObjectId id, CosDictionary dict) {
  // Works on a copy of the whole object, so a stream keeps its data and range while its dictionary
  // is swapped.
  CosObject object = *doc.get_object(id.number);
  if (CosDictionary* own = object.as_dictionary()) {
    *own = std::move(dict);
  } else if (cos::CosStream* stream = object.as_stream()) {
    stream->dict = std::move(dict);
  } else {
    return false;
  }
  store_object(doc, id, std::move(object));
  return true;
}

void free_object(CosDocument& doc, std::uint32_t number) {
  const std::uint16_t generation = doc.generation_of(number);
  // Generation 0 gives 1, while 65,535 stays put, since adding one would wrap the 16-bit value to
  // 0.
  const auto next = static_cast<std::uint16_t>(generation == UINT16_MAX ? generation : generation + 1);
  // A previous deletion record already holds the next generation; it stays as it is.
  const auto it = doc.changes().find(number);
  if (it != doc.changes().end() && it->second.kind == cos::ObjectChangeKind::Deleted) return;
  doc.insert_object_change(number, cos::ObjectChange::deleted(next));
}

std::optional<std::int64_t> integral_value(const CosObject* value) {
  // Lets callers pass the result of a dictionary lookup directly, even when the key is absent.
  if (value == nullptr) return std::nullopt;
  return value->integer_value();
}

std::string_view trim_unicode(std::string_view text) {
  return base::trim_unicode_white_space(text);
}

}  // namespace quirelet::organize::detail
