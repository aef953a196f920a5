#pragma once
// The content streams of a page that the renderer draws nothing of. Drawing never fails on them
// (a stream that cannot be decoded is passed over, and a damaged one keeps what decodes), so a
// page whose content is lost this way comes out blank, or part blank, without an error. Checks
// of a file ask this to say so.
#include <optional>
#include <string>
#include <vector>

#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/object_id.hpp"

namespace quirelet::pdf_syntax {

struct ContentStreamFault {
  std::optional<SyntaxObjectId> stream;  // none for a direct stream or an unusable /Contents entry
  std::string reason;
};

// One fault for each of the page's content streams that names a filter the renderer cannot
// decode, whose filters fail on its data or whose data decodes to nothing at all, and one for a
// /Contents entry that is neither a stream nor an array of them. A page without /Contents, or
// with an empty array, has none.
[[nodiscard]] std::vector<ContentStreamFault> page_content_faults(const SyntaxDict& page);

// "content stream {num} {gen} R: {reason}", or "content stream: {reason}" without a number.
[[nodiscard]] std::string describe(const ContentStreamFault& fault);

}  // namespace quirelet::pdf_syntax
