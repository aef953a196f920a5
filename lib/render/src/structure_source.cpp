// What both back-ends share (following references) and the back-end over the tolerant reader,
// which the reader's own queries serve almost one to one.
#include "structure_source.hpp"

namespace quirelet::render {

namespace errors = pdf_reader::errors;

// A value that is no reference comes back as the caller's own object, so the result is valid only
// as long as that value. The limit also ends cycles: two references pointing at each other fail on
// lookup 128, while a chain needing 127 still resolves.
std::expected<Resolved, TolerantError> StructureSource::resolve(const TolerantObject& value) const {
  Resolved result{std::nullopt, &value};
  std::size_t lookups = 0;
  while (const auto* id = std::get_if<ObjectId>(&result.object->value())) {
    const auto found = get_object(*id);
    if (!found) return std::unexpected(found.error());
    // Counting successful lookups from one, the 128th is one too many.
    if (++lookups == kMaxResolveLookups) return std::unexpected(TolerantError(errors::ReferenceLimit{}));
    result.id = *id;
    result.object = *found;
  }
  return result;
}

// The second step is needed because a source may return a stored object that is itself a
// reference.
std::expected<const TolerantDictionary*, TolerantError> StructureSource::as_dictionary(ObjectId id) const {
  const auto stored = get_object(id);
  if (!stored) return std::unexpected(stored.error());
  const auto resolved = resolve(**stored);
  if (!resolved) return std::unexpected(resolved.error());
  return resolved->object->as_dictionary();
}

std::expected<OnceRead, TolerantError> StructureSource::read_once(ObjectId id) const {
  const auto stored = get_object(id);
  if (!stored) return std::unexpected(stored.error());
  // The empty second member tells the caller that the object is borrowed from the source.
  return OnceRead{*stored, nullptr};
}

std::expected<OnceRead, TolerantError> StructureSource::read_once(ObjectId id, KeyFilter /*keys*/) const {
  // Leaving entries out is optional, so returning the whole object is a valid answer. The call is
  // virtual and reaches a derived class's own read_once.
  return read_once(id);
}

std::expected<const TolerantObject*, TolerantError> TolerantSource::get_object(ObjectId id) const {
  const auto stored = document_.get_object(id);
  if (!stored) return std::unexpected(stored.error());
  const auto final = document_.dereference(**stored);
  if (!final) return std::unexpected(final.error());
  return final->object;
}

// One sign is enough: an Encrypt entry in the trailer counts even when the reader holds no
// encryption state.
bool TolerantSource::is_encrypted() const {
  return document_.encryption_dictionary().has_value() || document_.encryption_state.has_value() ||
         document_.trailer.has("Encrypt");
}

std::expected<const TolerantDictionary*, TolerantError> TolerantSource::catalog() const {
  return document_.catalog();
}

}  // namespace quirelet::render
