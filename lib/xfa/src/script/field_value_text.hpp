#pragma once
// The text a field shows for a value: a choice list takes the save item of a display item.
#include <string>
#include <string_view>

#include "quirelet/xfa/template.hpp"

namespace quirelet::xfa::detail {

[[nodiscard]] std::string choice_export_value(const XfaField& field, std::string_view text);
[[nodiscard]] std::string field_value_text(const XfaField& field, std::string_view text);

}  // namespace quirelet::xfa::detail
