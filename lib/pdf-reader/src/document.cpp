/*
 * Looks up objects by id and follows chains of references to the object at their end. The loop in
 * dereference does the following for the whole group: get_dictionary, resolve_mut and the
 * dictionary's get_deref each do one lookup first, then hand over to it and pass its error on
 * unchanged. Results are pointers into the object table or to the object the caller passed in, so
 * they hold only as long as that object stays in place.
 */
#include "quirelet/pdf-reader/document.hpp"

namespace quirelet::pdf_reader {

std::expected<Dereferenced, TolerantError> TolerantDocument::dereference(const TolerantObject& object) const {
  Dereferenced result{std::nullopt, &object};
  std::size_t hops = 0;
  // The id stays empty when the starting object is not a reference, which tells callers that the
  // result is the object they passed in. A chain that loops back on itself ends in ReferenceLimit,
  // because the hop count keeps growing. A missing target is reported before the limit is tested.
  while (const auto* id = std::get_if<ObjectId>(&result.object->value())) {
    const auto found = objects.find(*id);
    if (found == objects.end()) return std::unexpected(TolerantError(errors::ObjectNotFound{*id}));
    if (hops == kMaxReferenceHops) return std::unexpected(TolerantError(errors::ReferenceLimit{}));
    ++hops;
    result.id = *id;
    result.object = &found->second;
  }
  return result;
}

std::expected<const TolerantObject*, TolerantError> TolerantDocument::get_object(ObjectId id) const {
  const auto found = objects.find(id);
  if (found == objects.end()) return std::unexpected(TolerantError(errors::ObjectNotFound{id}));
  return &found->second;
}

std::expected<const TolerantDictionary*, TolerantError> TolerantDocument::get_dictionary(ObjectId id) const {
  const auto object = get_object(id);
  if (!object) return std::unexpected(object.error());
  const auto final = dereference(**object);
  if (!final) return std::unexpected(final.error());
  return final->object->as_dictionary();
}

std::expected<TolerantObject*, TolerantError> TolerantDocument::resolve_mut(ObjectId id) {
  const auto object = get_object(id);
  if (!object) return std::unexpected(object.error());
  const auto final = dereference(**object);
  if (!final) return std::unexpected(final.error());
  // With no hops the object sits under the requested id itself. The second lookup exists to get a
  // mutable pointer, and it must succeed because the id was just found in the same table.
  const ObjectId final_id = final->id.value_or(id);
  return &objects.find(final_id)->second;
}

std::expected<const TolerantDictionary*, TolerantError> TolerantDocument::encryption_dictionary() const {
  const auto entry = trailer.get("Encrypt");
  if (!entry) return std::unexpected(entry.error());
  // Only a reference is accepted here; an Encrypt entry holding the dictionary directly gives the
  // error of as_reference.
  const auto id = (*entry)->as_reference();
  if (!id) return std::unexpected(id.error());
  return get_dictionary(*id);
}

std::expected<const TolerantObject*, TolerantError> TolerantDictionary::get_deref(
    std::string_view key, const TolerantDocument& document) const {
  const auto value = get(key);
  if (!value) return std::unexpected(value.error());
  const auto final = document.dereference(**value);
  if (!final) return std::unexpected(final.error());
  return final->object;
}

std::expected<const TolerantObject*, TolerantError> get_deref(const TolerantDictionary& dictionary,
                                                              std::string_view key, const TolerantDocument& document) {
  return dictionary.get_deref(key, document);
}

}  // namespace quirelet::pdf_reader
