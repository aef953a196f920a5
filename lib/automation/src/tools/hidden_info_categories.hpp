#pragma once
// The hidden-information categories as the tools name them in arguments and show them in
// results: doc_hidden_info, doc_remove_hidden and doc_optimize's discard list share these.
#include <optional>
#include <string_view>

#include "quirelet/redact/hidden_info.hpp"

namespace quirelet::automation {

// The id word, matched byte for byte ("metadata", "form-fields", ...); any other text is none.
[[nodiscard]] std::optional<redact::HiddenInfoCategory> parse_hidden_info_category(std::string_view text) noexcept;

// "Metadata", "File attachments", ...: the label shown beside the id word.
[[nodiscard]] std::string_view hidden_info_category_label(redact::HiddenInfoCategory category) noexcept;

}  // namespace quirelet::automation
