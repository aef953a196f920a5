#include "cos_access.hpp"

#include <limits>
#include <memory>

namespace quirelet::xfa::detail {

Held resolve(const cos::CosDocument& document, const cos::CosObject* value) {
  if (value == nullptr) return Held{};
  if (const cos::ObjectId* ref = value->as_reference()) return Held(document.get_object(ref->number));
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
  if (dict == nullptr) return Held{};
  return resolve_entry(document, *dict, key);
}

std::uint32_t add_object(cos::CosDocument& document, cos::CosObject object) {
  const std::uint32_t number = document.next_number++;
  auto handle = std::make_shared<const cos::CosObject>(document.adopt_object(std::move(object)));
  document.insert_change(number, cos::ObjectChange::replaced(0, std::move(handle)));
  return number;
}

void set_object(cos::CosDocument& document, cos::ObjectId id, cos::CosObject object) {
  auto handle = std::make_shared<const cos::CosObject>(document.adopt_object(std::move(object)));
  document.insert_change(id.number, cos::ObjectChange::replaced(id.generation, std::move(handle)));
  if (id.number != std::numeric_limits<std::uint32_t>::max() && document.next_number <= id.number)
    document.next_number = id.number + 1;
}

}  // namespace quirelet::xfa::detail
