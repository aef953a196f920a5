#pragma once
// How every check reads the document: the first entry with a key, references followed by
// number, the dictionary of a Dictionary or of a Stream, and nothing else.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::a11y {

// The entry's value resolved: a reference fetched, another value copied; a missing entry reads
// as Null.
[[nodiscard]] inline cos::ObjectRef resolve_entry(const cos::CosDocument& doc, const cos::CosDictionary& dict,
                                                  std::string_view key) {
  const cos::CosObject* value = dict.get(key);
  return doc.resolve(value != nullptr ? *value : cos::CosObject());
}

// A copy of the dictionary of a Dictionary or Stream; the handle is released.
[[nodiscard]] inline std::optional<cos::CosDictionary> dictionary_from_object(cos::ObjectRef object) {
  if (object == nullptr) return std::nullopt;
  const cos::CosDictionary* dict = object->dictionary_of();
  if (dict == nullptr) return std::nullopt;
  return *dict;
}

// The dictionary of the resolved entry, or an empty one.
[[nodiscard]] inline cos::CosDictionary resolved_dictionary(const cos::CosDocument& doc, const cos::CosDictionary& dict,
                                                            std::string_view key) {
  return dictionary_from_object(resolve_entry(doc, dict, key)).value_or(cos::CosDictionary{});
}

// A name as text: its bytes read as UTF-8, invalid sequences replaced.
[[nodiscard]] inline std::string name_text(std::string_view bytes) {
  return base::utf8_lossy(base::byte_view(bytes));
}

// Records the id in the set; true when it was there already, so a loop through it ends.
[[nodiscard]] inline bool insert_object_id(std::unordered_set<cos::ObjectId, cos::ObjectIdHash>& set,
                                           cos::ObjectId id) {
  return !set.insert(id).second;
}

[[nodiscard]] inline bool is_name(const cos::CosObject* value, std::string_view name) {
  return value != nullptr && value->name() == name;
}

}  // namespace quirelet::a11y
