#pragma once
// The document reads and writes of the forms code: copies of objects taken to change, stored
// back under their own number and generation, and resolved values.
#include <cstdint>
#include <optional>
#include <string>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::forms::detail {

// A copy of the object of `id` (generation not compared) to change and store back.
[[nodiscard]] cos::CosObject copy_object(const cos::CosDocument& doc, cos::ObjectId id);
// The dictionary of a Dictionary or Stream, for writing.
[[nodiscard]] cos::CosDictionary* writable_dictionary(cos::CosObject& object) noexcept;
// Stores `object` under `id`, raising the next free number past it when needed.
void set_object(cos::CosDocument& doc, cos::ObjectId id, cos::CosObject object);
// Stores `object` under the next free number, generation 0.
[[nodiscard]] std::uint32_t add_object(cos::CosDocument& doc, cos::CosObject object);

// An Integer, or a finite integral Real saturated to 64 bits.
[[nodiscard]] std::optional<std::int64_t> integer_of(const cos::CosObject& value) noexcept;
// The text of a String (text-string decoding) or Name (name text); none otherwise.
[[nodiscard]] std::optional<std::string> string_or_name_text(const cos::CosObject& value);

}  // namespace quirelet::forms::detail
