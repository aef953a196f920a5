#pragma once
// Text entries of the document information dictionary (the trailer's /Info).
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/organize/organize_error.hpp"

namespace quirelet::organize {

// The entry's text as decoded (not trimmed), or none when it is missing or not a string.
[[nodiscard]] std::optional<std::string> read_info_text(const cos::CosDocument& doc, std::string_view key);

// Sets (or, without a value, removes) an entry. Once a value is written the dictionary is an
// indirect object of its own.
[[nodiscard]] std::expected<void, OrganizeError> write_info_entry(cos::CosDocument& doc, std::string_view key,
                                                                  std::optional<cos::CosObject> value);

// The value trimmed of white space; an empty result removes the entry.
[[nodiscard]] std::expected<void, OrganizeError> set_info_entry(cos::CosDocument& doc, std::string_view key,
                                                                std::string_view value);

}  // namespace quirelet::organize
