#pragma once
// The structured values of form_set_props: a display format, a value range, a calculation and a
// widget appearance, each read from a small JSON document. Unused members are ignored; the first
// wrong member fails with its InvalidArgument.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/forms/field_properties.hpp"

namespace quirelet::automation {

using ValueRangeChange = std::variant<forms::RemoveProperty, forms::ValueRange>;
using CalculationChange = std::variant<forms::RemoveProperty, forms::FieldCalculation>;

// "none" or {"type": ...}; the NoFormat result asks for the format to be removed.
[[nodiscard]] ArgResult<forms::FieldFormat> parse_format_property(const Json& value);
// "none" or {"min": ..., "max": ...}.
[[nodiscard]] ArgResult<ValueRangeChange> parse_validate_property(const Json& value);
// "none", {"notation": ...} or {"op": ..., "fields": [...]}.
[[nodiscard]] ArgResult<CalculationChange> parse_calculate_property(const Json& value);
// The members given overwrite `current`.
[[nodiscard]] ArgResult<forms::FieldAppearance> parse_appearance_property(const Json& value,
                                                                          const forms::FieldAppearance& current);

// The text under `key`, or none when it is missing or not a text.
[[nodiscard]] std::optional<std::string> get_text_or_none(const Json& object, std::string_view key);
[[nodiscard]] std::string_view default_date_pattern() noexcept;
[[nodiscard]] std::string_view default_time_pattern() noexcept;
// Outer none: the key is absent. Inner none: the key holds "none". Anything but a text fails
// with "{key} must be a colour or "none""; a text that is not a colour with parse_colour's error.
[[nodiscard]] ArgResult<std::optional<std::optional<Colour>>> get_colour_or_none_arg(const Json& object,
                                                                                     std::string_view key);
// The first candidate whose name ("Check", "Circle", ...) equals `name` ignoring ASCII case.
[[nodiscard]] std::optional<forms::CheckStyle> find_check_style(std::span<const forms::CheckStyle> candidates,
                                                                std::string_view name);
// The check style of any of the six names, ignoring ASCII case; none for another text.
[[nodiscard]] std::optional<forms::CheckStyle> match_check_style(std::string_view name);
[[nodiscard]] std::string_view check_style_name(forms::CheckStyle style) noexcept;

}  // namespace quirelet::automation
