#pragma once
// Private: the copy-edit-store step every pass repeats on a dictionary or stream object.
#include <expected>
#include <functional>

#include "quirelet/cos/document.hpp"

namespace quirelet::optimize {

// Fetches `id` again, lets `edit` change a copy of its dictionary and stores the copy under the
// same number; NotDictionary with `id` when the object has no dictionary.
[[nodiscard]] std::expected<void, cos::CosError> edit_dictionary(cos::CosDocument& document, cos::ObjectId id,
                                                                 const std::function<void(cos::CosDictionary&)>& edit);

// The value's object when it is a reference (Null when missing), else a copy of the value.
[[nodiscard]] inline cos::CosObject resolve_owned(const cos::CosDocument& document, const cos::CosObject& value) {
  return document.resolve(value)->clone();
}

}  // namespace quirelet::optimize
