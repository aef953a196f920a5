#pragma once
// The writes of a field-property edit, each on one object: the field's own dictionary, the
// look of its widgets, one widget's place and turn, and its value scripts.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/forms/field_properties.hpp"
#include "quirelet/forms/form_error.hpp"

namespace quirelet::forms::detail {

// Field flags the editor gives a meaning to.
inline constexpr std::uint32_t kFlagRequired = 0x2;
inline constexpr std::uint32_t kFlagMultiline = 0x1000;
inline constexpr std::uint32_t kFlagPassword = 0x2000;
inline constexpr std::uint32_t kFlagSort = 0x80000;
inline constexpr std::uint32_t kFlagFileSelect = 0x100000;
inline constexpr std::uint32_t kFlagComb = 0x1000000;

// /Ff, /TU, /MaxLen, /Opt (sorted when asked), /Q, /DV and /DA of the field's own dictionary.
[[nodiscard]] std::expected<void, FormError> write_field_dictionary(cos::CosDocument& doc, const FormField& field,
                                                                    std::uint32_t flags, const FieldProperties& props,
                                                                    const std::string& da);
// /MK /BC and /BG and a new /BS on every widget.
[[nodiscard]] std::expected<void, FormError> write_widget_look(cos::CosDocument& doc, const FormField& field,
                                                               const FieldAppearance& look);
// /MK /CA on every widget.
[[nodiscard]] std::expected<void, FormError> write_check_style(cos::CosDocument& doc, const FormField& field,
                                                               CheckStyle style);
// The /DA of every kid widget that has one of its own.
[[nodiscard]] std::expected<void, FormError> replace_widget_da(cos::CosDocument& doc, const FormField& field,
                                                               const std::string& da);
[[nodiscard]] std::expected<void, FormError> set_widget_rect(cos::CosDocument& doc, cos::ObjectId widget,
                                                             const std::array<double, 4>& rect);
// /MK /R; 0 removes it and an /MK left empty.
[[nodiscard]] std::expected<void, FormError> set_widget_rotation(cos::CosDocument& doc, cos::ObjectId widget,
                                                                 std::int64_t angle);
// /AA of the field's own dictionary; an empty one removes it.
[[nodiscard]] std::expected<void, FormError> set_field_actions_dictionary(cos::CosDocument& doc, cos::ObjectId field,
                                                                          cos::CosDictionary actions);
// /T of the field's own dictionary, as a text string.
[[nodiscard]] std::expected<void, FormError> set_field_partial_name(cos::CosDocument& doc, cos::ObjectId field,
                                                                    std::string_view name);
// The format, keystroke, validate and calculate scripts given, and the calculation order.
[[nodiscard]] std::expected<void, FormError> write_value_scripts(cos::CosDocument& doc, const FormField& field,
                                                                 const FieldProperties& props);

}  // namespace quirelet::forms::detail
