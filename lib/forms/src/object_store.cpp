/*
 * Gives the forms code its copy, change and store cycle for document objects. A caller takes a
 * clone, edits the dictionary reached through writable_dictionary and passes the object to
 * set_object; until then the document still holds the old one.
 */
#include "object_store.hpp"

#include <memory>

#include "quirelet/forms/field_readers.hpp"

namespace quirelet::forms::detail {

cos::CosObject copy_object(const cos::CosDocument& doc, cos::ObjectId id) {
  return doc.get_object(id.number)->clone();
}

cos::CosDictionary* writable_dictionary(cos::CosObject& object) noexcept {
  if (auto* dict = object.as_dictionary()) return dict;
  if (auto* stream = object.as_stream()) return &stream->dict;
  return nullptr;
}

void set_object(cos::CosDocument& doc, cos::ObjectId id, cos::CosObject object) {
  doc.set_object(id, std::move(object));
}

std::uint32_t add_object(cos::CosDocument& doc, cos::CosObject object) {
  // The number is taken before the store, because storing under it moves the next free number on.
  const std::uint32_t number = doc.next_number();
  set_object(doc, {number, 0}, std::move(object));
  return number;
}

cos::CosDictionary resolved_dictionary_copy(const cos::CosDocument& doc, const cos::CosObject* value) {
  if (value == nullptr) return {};
  const cos::ObjectRef resolved = doc.resolve(*value);
  const cos::CosDictionary* dict = resolved->dictionary_of();
  // Cloned while `resolved` is still in scope, so the result does not depend on it.
  return dict != nullptr ? dict->clone() : cos::CosDictionary{};
}

std::optional<std::int64_t> integer_of(const cos::CosObject& value) noexcept {
  return value.integer_value();
}

std::optional<std::string> string_or_name_text(const cos::CosObject& value) {
  // Strings and names hold their text in different encodings, so each has its own decoder.
  if (const auto* string = value.as_string()) return cos::decode_text_string(*string);
  if (const auto name = value.name()) return name_text_from_bytes(*name);
  return std::nullopt;
}

}  // namespace quirelet::forms::detail
