#pragma once
// A page's own content as one buffer of decoded bytes, for the features that walk its operators.
#include <cstdint>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::pagetree {

// The decoded streams of the page's Contents (one stream, or an array's streams), each followed
// by a line feed so that an operator ending one stream never runs into the next. Parts that are
// not streams are skipped; a stream that does not decode within the document limit counts as
// empty. A page without Contents gives no bytes.
[[nodiscard]] std::vector<std::uint8_t> page_content_bytes(const cos::CosDocument& doc, const cos::CosDictionary& page);

}  // namespace quirelet::pagetree
