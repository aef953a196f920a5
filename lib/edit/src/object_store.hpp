#pragma once
// The few document reads and writes the edit operations make, in the form they make them.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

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
// The page's /Contents set to `contents` and, when `write_resources`, its /Resources to a direct
// copy of `resources`; otherwise the page keeps the /Resources it has.
[[nodiscard]] std::expected<void, EditError> set_page_content(cos::CosDocument& document, cos::ObjectId page,
                                                              const cos::CosDictionary& resources,
                                                              cos::CosObject contents, bool write_resources);
// The page's /Contents set to the only element of `contents` when it has one, else to an array
// of them (an empty one for none), and /Resources to `resources` written directly when given;
// the other keys stay.
[[nodiscard]] std::expected<void, EditError> set_page_content_list(cos::CosDocument& document, cos::ObjectId page,
                                                                   std::vector<cos::CosObject> contents,
                                                                   std::optional<cos::CosDictionary> resources);

}  // namespace quirelet::edit::detail
