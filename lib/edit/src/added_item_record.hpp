#pragma once
// The /QZAdded property dictionary of an added item: written once by the drawing code, read
// back by the listing.
#include <optional>

#include "quirelet/cos/document.hpp"
#include "quirelet/edit/added_items.hpp"

namespace quirelet::edit::detail {

// For a text box, `line_count` is the number of lines it draws: the stored Rect is the box
// those lines fill, 1.2 × size each, from the top down.
[[nodiscard]] cos::CosDictionary added_item_properties(const AddedItemContent& item, std::size_t line_count);

// The item a property dictionary describes, or none when it is not a usable record.
[[nodiscard]] std::optional<AddedItemContent> parse_added_item_properties(const cos::CosDocument& document,
                                                                          const cos::CosDictionary& properties);

}  // namespace quirelet::edit::detail
