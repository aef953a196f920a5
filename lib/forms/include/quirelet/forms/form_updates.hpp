#pragma once
// Form-wide updates: recalculation in calculation order, reset to defaults and tab order.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/forms/form_error.hpp"
#include "quirelet/forms/script_runner.hpp"

namespace quirelet::forms {

// Recomputes every calculated field once, /CO first; the count of fields written.
[[nodiscard]] std::expected<std::uint64_t, FormError> recalculate_fields(cos::CosDocument& doc,
                                                                         FormScriptRunner& runner);
// Puts all fields, or the named ones, back to their defaults; the count of fields set.
[[nodiscard]] std::expected<std::uint64_t, FormError> reset_form_fields(
    cos::CosDocument& doc, const std::optional<std::vector<std::string>>& names);

enum class TabOrder : std::uint8_t { Rows, Columns, Structure, Unspecified };

// Writes /Tabs (or removes it) on each listed page.
[[nodiscard]] std::expected<void, FormError> set_tab_order(cos::CosDocument& doc, std::span<const std::uint64_t> pages,
                                                           TabOrder order);
// Moves the field one place earlier or later among the fields of its page.
[[nodiscard]] std::expected<void, FormError> move_field_in_tab_order(cos::CosDocument& doc, std::string_view name,
                                                                     bool earlier);

}  // namespace quirelet::forms
