#pragma once
// The form fields of an open document as the form tools see them, and the JSON record that
// form_fields gives for each.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/automation/json.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/forms/field_properties.hpp"

namespace quirelet::automation {

// The terminal fields of the document's current state, in field-tree order; empty when the
// session has no editable document or the document has no form.
[[nodiscard]] std::vector<forms::FormField> current_form_fields(const engine::DocumentSession& document);

// The first field whose full name equals `name` byte for byte.
[[nodiscard]] const forms::FormField* find_form_field(const std::vector<forms::FormField>& fields,
                                                      std::string_view name);

// The group a field joins: `found` when a field was already found, else the first field whose
// full name equals the text argument `group`; none when `group` is absent or not a text.
[[nodiscard]] const forms::FormField* find_group_field(const forms::FormField* found, const Json& args,
                                                       const std::vector<forms::FormField>& fields);

// In field order, the full names of the fields whose name is none of `earlier` (the names taken
// before a change): the fields the change created.
[[nodiscard]] std::vector<std::string> new_field_names(const std::vector<forms::FormField>& fields,
                                                       std::span<const std::string> earlier);

// A field's new default value from the property editor's `default` text: an empty text removes
// the default, any other text is copied.
[[nodiscard]] std::variant<forms::RemoveProperty, std::string> default_value_text(std::string_view text);

// One field's record: name, type, value, page, rect, rotation, read_only, required, and the
// keys its kind, tooltip, format, range, calculation and uninterpreted scripts add.
[[nodiscard]] Json describe_form_field(const engine::DocumentSession& document, const forms::FormField& field);
// The same record, with `fields` the session's current field list, so that listing every field
// reads the form once.
[[nodiscard]] Json describe_form_field(const engine::DocumentSession& document, const forms::FormField& field,
                                       const std::vector<forms::FormField>& fields);

// "text", "checkbox", "radio", "button", "combo", "list", "signature".
[[nodiscard]] std::string_view form_field_type_name(forms::FieldKind kind) noexcept;

}  // namespace quirelet::automation
