/*
 * Gives the redaction code one way to store objects in a document and to read dictionaries that
 * may sit in a stream or behind a reference. Functions that return a dictionary by value hand back
 * a clone, so a caller can edit it freely, and the document changes only when an object is passed
 * back in.
 */
#include "object_access.hpp"

#include <limits>
#include <memory>

namespace quirelet::redact::detail {

cos::ObjectId add_object(cos::CosDocument& document, cos::CosObject object) {
  // A new object starts at generation 0, so its id is the number the document hands out plus that
  // zero.
  return {document.add_object(std::move(object)), 0};
}

void set_object(cos::CosDocument& document, cos::ObjectId id, cos::CosObject object) {
  document.set_object(id, std::move(object));
}

const cos::CosDictionary* dictionary_of(const cos::CosObject& object) noexcept {
  return object.dictionary_of();
}

cos::CosDictionary* dictionary_of(cos::CosObject& object) noexcept {
  if (auto* dict = object.as_dictionary()) return dict;
  if (auto* stream = object.as_stream()) return &stream->dict;
  return nullptr;
}

std::optional<cos::CosDictionary> dictionary_from_value(const cos::CosDocument& document, const cos::CosObject& value) {
  const cos::ObjectRef held = document.resolve(value);
  if (held == nullptr) return std::nullopt;
  // The clone doesn't depend on `held`, which goes out of scope on return.
  if (const cos::CosDictionary* dict = held->dictionary_of()) return dict->clone();
  return std::nullopt;
}

cos::CosDictionary resource_subdictionary(const cos::CosDocument& document, const cos::CosDictionary& dictionary,
                                          std::string_view key) {
  const cos::CosObject* value = dictionary.get(key);
  if (value == nullptr) return {};
  return dictionary_from_value(document, *value).value_or(cos::CosDictionary{});
}

cos::CosArray annotation_items_without(const cos::CosDocument& document, const cos::CosArray& items,
                                       std::span<const cos::ObjectId> removed) {
  const auto is_removed = [&](const cos::ObjectId& id) { return std::ranges::find(removed, id) != removed.end(); };
  cos::CosArray kept;
  for (const cos::CosObject& item : items) {
    if (const cos::ObjectId* ref = item.as_reference()) {
      if (is_removed(*ref)) continue;
      // The lookup goes by number alone. When it finds nothing, or an object without a dictionary,
      // there is no parent to test and the reference stays in the result.
      const cos::ObjectRef object = document.get_object(ref->number);
      const cos::CosDictionary* dict = object ? object->dictionary_of() : nullptr;
      const auto parent = dict ? dict->get_reference("Parent") : std::nullopt;
      if (parent && is_removed(*parent)) continue;
    }
    kept.push_back(item);
  }
  return kept;
}

}  // namespace quirelet::redact::detail
