#pragma once
// The document reads and writes of the forms code: copies of objects taken to change, stored
// back under their own number and generation, and resolved values.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/forms/form_error.hpp"

namespace quirelet::forms::detail {

// A copy of the object of `id` (generation not compared) to change and store back.
[[nodiscard]] cos::CosObject copy_object(const cos::CosDocument& doc, cos::ObjectId id);
// The dictionary of a Dictionary or Stream, for writing.
[[nodiscard]] cos::CosDictionary* writable_dictionary(cos::CosObject& object) noexcept;
// Stores `object` under `id`, raising the next free number past it when needed.
void set_object(cos::CosDocument& doc, cos::ObjectId id, cos::CosObject object);
// Stores `object` under the next free number, generation 0.
[[nodiscard]] std::uint32_t add_object(cos::CosDocument& doc, cos::CosObject object);

// Copies the object of `id`, lets `change` edit its dictionary (a stream keeps its data) and
// stores it back under the same number and generation; NotDictionary, and nothing stored, when
// the object is neither a dictionary nor a stream.
template <class Change>
[[nodiscard]] std::expected<void, FormError> change_dictionary(cos::CosDocument& doc, cos::ObjectId id,
                                                               Change&& change) {
  cos::CosObject object = copy_object(doc, id);
  cos::CosDictionary* dict = writable_dictionary(object);
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(id));
  change(*dict);
  set_object(doc, id, std::move(object));
  return {};
}

// A copy of the dictionary a value stands for (a reference followed, a stream's dictionary);
// empty for no value or any other kind.
[[nodiscard]] cos::CosDictionary resolved_dictionary_copy(const cos::CosDocument& doc, const cos::CosObject* value);

// An Integer, or a finite integral Real saturated to 64 bits.
[[nodiscard]] std::optional<std::int64_t> integer_of(const cos::CosObject& value) noexcept;
// The text of a String (text-string decoding) or Name (name text); none otherwise.
[[nodiscard]] std::optional<std::string> string_or_name_text(const cos::CosObject& value);

}  // namespace quirelet::forms::detail
