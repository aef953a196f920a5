#pragma once
// Where a text that is being redacted on the pages also stands in parts of the document that
// redaction never touches: the document information, the XMP metadata, the bookmarks and the
// names of attached files. Only removing hidden information takes those away.
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/redact/hidden_info.hpp"

namespace quirelet::redact {

struct TextElsewhere {
  HiddenInfoCategory category = HiddenInfoCategory::Metadata;
  std::string_view place;  // "document information", "XMP metadata", "bookmarks", "attachment names"
  friend bool operator==(const TextElsewhere&, const TextElsewhere&) = default;
};

// Each place holding `text` (compared without case), in the order above; empty text is found
// nowhere. Never fails: what cannot be read holds nothing.
[[nodiscard]] std::vector<TextElsewhere> find_text_outside_pages(const cos::CosDocument& document,
                                                                 std::string_view text);

}  // namespace quirelet::redact
