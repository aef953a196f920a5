#pragma once
// Storing and reading objects the way every redaction step does: new objects under the next
// number, replacements under their own id, dictionaries of dictionaries and streams alike.
#include <algorithm>
#include <span>

#include "quirelet/cos/document.hpp"

namespace quirelet::redact::detail {

cos::ObjectId add_object(cos::CosDocument& document, cos::CosObject object);
void set_object(cos::CosDocument& document, cos::ObjectId id, cos::CosObject object);

// The dictionary of a dictionary or of a stream; null otherwise.
const cos::CosDictionary* dictionary_of(const cos::CosObject& object) noexcept;
cos::CosDictionary* dictionary_of(cos::CosObject& object) noexcept;

// A copy of the dictionary under `key` (resolved once; a stream stands for its dictionary), or
// an empty one.
cos::CosDictionary resource_subdictionary(const cos::CosDocument& document, const cos::CosDictionary& dictionary,
                                          std::string_view key);
std::optional<cos::CosDictionary> dictionary_from_value(const cos::CosDocument& document, const cos::CosObject& value);

// The items less the references to `removed` and the annotations whose /Parent is one of them
// (their pop-ups); direct items always stay.
cos::CosArray annotation_items_without(const cos::CosDocument& document, const cos::CosArray& items,
                                       std::span<const cos::ObjectId> removed);

}  // namespace quirelet::redact::detail
