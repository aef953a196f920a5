#pragma once
// Turning a destination of a source document into one for copied pages: names are looked up in
// the source and the page reference is rewritten through the map of copied pages.
#include <cstdint>
#include <optional>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/organize/copy.hpp"

namespace quirelet::organize {

// The value stored under `key` in a name tree (kids searched in order, /Limits not consulted),
// resolved; none past depth 32.
[[nodiscard]] std::optional<cos::CosObject> find_in_name_tree(const cos::CosDocument& doc, const cos::CosObject& node,
                                                              std::string_view key, std::uint8_t depth);

// The destination a name stands for: the catalog's /Dests dictionary first, then the /Names tree.
[[nodiscard]] std::optional<cos::CosObject> find_named_destination(const cos::CosDocument& doc, std::string_view name);

// An explicit destination array pointing at the copy of its page, or none when the page was not
// copied or the destination cannot be followed within five steps.
[[nodiscard]] std::optional<cos::CosObject> map_destination(const cos::CosDocument& doc, const IdMap& page_map,
                                                            const cos::CosObject& value, std::uint8_t depth);

}  // namespace quirelet::organize
