#pragma once
// The hidden-information categories as the tools name them in arguments and show them in
// results: doc_hidden_info, doc_remove_hidden and doc_optimize's discard list share these.
#include <optional>
#include <string_view>

#include "quirelet/redact/hidden_info.hpp"

namespace quirelet::automation {

// The id word, matched byte for byte ("metadata", "form-fields", ...); any other text is none.
[[nodiscard]] std::optional<redact::HiddenInfoCategory> parse_hidden_info_category(std::string_view text) noexcept;

// The label shown beside the id word is the redaction library's.
using redact::hidden_info_category_label;

}  // namespace quirelet::automation
