#pragma once
// Dates between the ISO form of XFA data and the picture a field's format action shows them in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"

namespace quirelet::xfa {

// The picture of the field's AFDate_FormatEx format action, or none.
[[nodiscard]] std::optional<std::string> field_date_picture(const cos::CosDocument& document,
                                                            std::uint32_t object_number);
[[nodiscard]] std::vector<std::string> tokenize_date_picture(std::string_view picture);
// An ISO date shown through the picture; any other text comes back unchanged.
[[nodiscard]] std::string format_date_by_picture(std::string_view text, std::string_view picture);
// The ISO date the text shows through the picture, or none.
[[nodiscard]] std::optional<std::string> parse_date_by_picture(std::string_view text, std::string_view picture);

}  // namespace quirelet::xfa
