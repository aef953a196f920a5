#pragma once
// The few document reads and writes the edit operations make, in the form they make them.
#include <cstdint>
#include <expected>
#include <functional>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/edit/edit_error.hpp"

namespace quirelet::edit::detail {

// Stores `object` under the next number, generation 0, and returns the number.
std::uint32_t add_object(cos::CosDocument& document, cos::CosObject object);
// Stores `object` under `id`, raising the next free number past it when needed.
void set_object(cos::CosDocument& document, cos::ObjectId id, cos::CosObject object);

// A copy of the dictionary a value stands for: a reference is followed once, a stream gives its
// dictionary; anything else (missing included) gives an empty dictionary.
[[nodiscard]] cos::CosDictionary dictionary_copy(const cos::CosDocument& document, const cos::CosObject* value);

// Copies the page object, lets `change` edit its dictionary (a stream page's dictionary for a
// stream) and stores it back. A page object of any other kind is refused as not a dictionary.
[[nodiscard]] std::expected<void, EditError> rewrite_page(cos::CosDocument& document, cos::ObjectId page,
                                                          const std::function<void(cos::CosDictionary&)>& change);

}  // namespace quirelet::edit::detail
