#pragma once
// Filling fields: a value checked against the field's kind, options, length, format and range,
// written into /V (and /I), and the widgets' states and appearances brought up to date.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/forms/form_error.hpp"
#include "quirelet/forms/script_runner.hpp"

namespace quirelet::forms {

// Sets one field's value; neither the read-only flag nor the calculations are looked at.
[[nodiscard]] std::expected<void, FormError> set_field_values(cos::CosDocument& doc, const FormField& field,
                                                              const FieldValue& value, FormScriptRunner& runner);
// Finds the field by full name, refuses a read-only one, sets the value and recalculates.
[[nodiscard]] std::expected<void, FormError> set_field_value_by_name(cos::CosDocument& doc, std::string_view name,
                                                                     const FieldValue& value, FormScriptRunner& runner);
// The on-state a text stands for in a check box or radio field.
[[nodiscard]] std::optional<std::string> find_on_state(const FormField& field, std::string_view text);

// /V as a text string (removed for an empty text); /RV removed.
[[nodiscard]] std::expected<void, FormError> write_text_value(cos::CosDocument& doc, cos::ObjectId field,
                                                              std::string_view text);
// /V and every widget's /AS for the on-state, or Off everywhere for none.
[[nodiscard]] std::expected<void, FormError> set_button_state(cos::CosDocument& doc, const FormField& field,
                                                              const std::optional<std::string>& on);
// New normal appearances of every widget showing the values.
[[nodiscard]] std::expected<void, FormError> refresh_field_appearances(cos::CosDocument& doc, const FormField& field,
                                                                       std::span<const std::string> values,
                                                                       FormScriptRunner& runner);
// The widget's whole /AP once the new appearance dictionary is merged in.
[[nodiscard]] cos::CosDictionary merge_widget_appearance(const cos::CosDocument& doc, cos::ObjectId widget,
                                                         const cos::CosDictionary& appearance);

}  // namespace quirelet::forms
