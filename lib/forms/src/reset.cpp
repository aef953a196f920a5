/*
 * Puts all fields, or only the named ones, back to their default values through set_field_values,
 * then recalculates the form so that computed fields follow. No document script runs on the way,
 * as both steps get a NoScriptRunner. The result counts the fields that were reset.
 */
#include <algorithm>

#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/forms/form_updates.hpp"

namespace quirelet::forms {

namespace {

// The value that puts a field back to its defaults; none for buttons and signatures.
std::optional<FieldValue> default_value_of(const FormField& field) {
  const auto& defaults = field.default_values;
  switch (field.kind) {
    case FieldKind::Text: return FieldValue::Text{defaults.empty() ? std::string() : defaults.front()};
    // Any default text means checked, because an Off default was already read as an empty list.
    case FieldKind::CheckBox: return FieldValue::Check{!defaults.empty()};
    case FieldKind::Radio:
      return FieldValue::Radio{defaults.empty() ? std::nullopt : std::optional<std::string>(defaults.front())};
    case FieldKind::Combo:
    case FieldKind::List: return FieldValue::Choice{defaults};
    case FieldKind::PushButton:
    case FieldKind::Signature: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::expected<std::uint64_t, FormError> reset_form_fields(cos::CosDocument& doc,
                                                          const std::optional<std::vector<std::string>>& names) {
  const std::vector<FormField> fields = collect_fields(doc);
  if (fields.empty()) return std::unexpected(FormError::no_form_fields());
  auto has_field = [&](const std::string& name) {
    return std::any_of(fields.begin(), fields.end(), [&](const FormField& f) { return f.name == name; });
  };
  // All names are checked before the first write, so an unknown one leaves the document untouched.
  if (names)
    for (const std::string& name : *names)
      if (!has_field(name)) return std::unexpected(FormError::no_such_field(name));

  NoScriptRunner no_script;
  std::uint64_t count = 0;
  for (const FormField& field : fields) {
    if (names && std::find(names->begin(), names->end(), field.name) == names->end()) continue;
    // Fields already at their defaults are neither rewritten nor counted.
    if (field.values == field.default_values) continue;
    const std::optional<FieldValue> value = default_value_of(field);
    if (!value) continue;
    FormField copy = field.clone();
    // A radio group without a default has to go back to no selection, which this flag forbids. It
    // is cleared only in the copy handed on.
    copy.flags &= ~kFlagNoToggleToOff;
    if (auto set = set_field_values(doc, copy, *value, no_script); !set) return std::unexpected(std::move(set.error()));
    ++count;
  }
  // Runs even when nothing was reset, and its own count is not added to the result.
  if (auto recalculated = recalculate_fields(doc, no_script); !recalculated)
    return std::unexpected(std::move(recalculated.error()));
  return count;
}

}  // namespace quirelet::forms
