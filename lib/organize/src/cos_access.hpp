#pragma once
// Small ways of reading and writing objects that every page-organisation module shares: an
// object is changed by copying it, changing the copy and storing it back under its own number.
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/cos/writer.hpp"

namespace quirelet::organize::detail {

using IdSet = std::unordered_set<cos::ObjectId, cos::ObjectIdHash>;

// Inserts `id` and tells whether it was already there.
inline bool insert_seen(IdSet& set, cos::ObjectId id) {
  return !set.insert(id).second;
}

// A copy of the object's dictionary (a stream's dictionary counts), or nothing.
[[nodiscard]] std::optional<cos::CosDictionary> dictionary_copy(const cos::CosObject& object);

// The object at `id` fetched and copied as a dictionary, or nothing.
[[nodiscard]] std::optional<cos::CosDictionary> fetch_dictionary(const cos::CosDocument& doc, cos::ObjectId id);

// Resolves `value` (a reference is fetched) and returns a copy of its dictionary, or nothing.
[[nodiscard]] std::optional<cos::CosDictionary> resolve_dictionary(const cos::CosDocument& doc,
                                                                   const cos::CosObject* value);

// Resolves `value` and returns a copy of its array, or nothing.
[[nodiscard]] std::optional<cos::CosArray> resolve_array(const cos::CosDocument& doc, const cos::CosObject* value);

// Stores `object` under the id's number with the document's generation for it, raising the next
// free number past it when needed.
void store_object(cos::CosDocument& doc, cos::ObjectId id, cos::CosObject object);

// Stores `object` under the next free number, generation 0, and returns that id.
cos::ObjectId add_object(cos::CosDocument& doc, cos::CosObject object);

// Fetches the object at `id` and replaces its dictionary by `dict`: a stream keeps its data.
// A target that is neither a dictionary nor a stream gives false and nothing is stored.
[[nodiscard]] bool store_dictionary(cos::CosDocument& doc, cos::ObjectId id, cos::CosDictionary dict);

// Records the number as deleted; the next generation is the current one plus one, staying at
// 65,535. A change recorded before is replaced.
void free_object(cos::CosDocument& doc, std::uint32_t number);

// A finite integral number (Integer or Real without fraction) as a 64-bit integer with saturation.
[[nodiscard]] std::optional<std::int64_t> integral_value(const cos::CosObject* value);

// Trims Unicode white space from both ends of UTF-8 text.
[[nodiscard]] std::string_view trim_unicode(std::string_view text);

[[nodiscard]] inline cos::CosObject ref(cos::ObjectId id) {
  return cos::CosObject(id);
}
[[nodiscard]] inline cos::CosObject name(std::string_view bytes) {
  return cos::CosObject::new_name(bytes);
}

}  // namespace quirelet::organize::detail
