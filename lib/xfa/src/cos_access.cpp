/*
 * Turns raw object values into held results, so callers get one shape whether an entry is direct,
 * indirect or absent. The entry lookups go through resolve.
 */
#include "cos_access.hpp"

#include <limits>
#include <memory>

namespace quirelet::xfa::detail {

Held resolve(const cos::CosDocument& document, const cos::CosObject* value) {
  if (value == nullptr) return Held{};
  // The object is picked by number alone; the reference's generation plays no part.
  if (const cos::ObjectId* ref = value->as_reference()) return Held(document.get_object(ref->number));
  // The clone gives the result its own object, so it stays valid after the dictionary or array
  // that held the value is changed.
  return Held(std::make_shared<const cos::CosObject>(value->clone()));
}

Held resolve_entry(const cos::CosDocument& document, const cos::CosDictionary& dict, std::string_view key) {
  return resolve(document, dict.get(key));
}

std::optional<std::string> text_of(const cos::CosObject& value) {
  if (const cos::CosString* s = value.as_string()) return cos::decode_text_string(*s);
  return std::nullopt;
}

Held field_entry(const cos::CosDocument& document, std::uint32_t number, std::string_view key) {
  const cos::ObjectRef field = document.get_object(number);
  const cos::CosDictionary* dict = field ? field->dictionary_of() : nullptr;
  // A number without an object and an object without a dictionary both end here, as Null.
  if (dict == nullptr) return Held{};
  return resolve_entry(document, *dict, key);
}

std::uint32_t add_object(cos::CosDocument& document, cos::CosObject object) {
  return document.add_object(std::move(object));
}

void set_object(cos::CosDocument& document, cos::ObjectId id, cos::CosObject object) {
  document.set_object(id, std::move(object));
}

}  // namespace quirelet::xfa::detail
