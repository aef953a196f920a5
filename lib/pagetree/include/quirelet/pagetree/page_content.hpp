#pragma once
// A page's own content as one buffer of decoded bytes, for the features that walk its operators.
#include <cstdint>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::pagetree {

// The most one content stream (a page's or a form's) decodes to for a feature that only reads
// it (checks, surveys, exports): what the renderer decodes of one, so that a few kilobytes that
// inflate to gigabytes cost these features no more memory than drawing the page does.
inline constexpr std::uint64_t kContentReadLimit = std::uint64_t{256} << 20;

// The decoded data of the page's Contents: one stream's data as it is, or an array's streams
// each followed by a line feed so that an operator ending one stream never runs into the next.
// Parts that are not streams are skipped; a stream that does not decode within `limit` (the
// document limit when none is given) counts as empty. A page without Contents gives no bytes.
[[nodiscard]] std::vector<std::uint8_t> page_content_bytes(const cos::CosDocument& doc, const cos::CosDictionary& page,
                                                           std::uint64_t limit = cos::kMaxDocumentDecodeLimit);

}  // namespace quirelet::pagetree
