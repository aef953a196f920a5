#include "quirelet/forms/script_runner.hpp"

#include <algorithm>

#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/fill.hpp"

namespace quirelet::forms {

FieldScriptOutcome NoScriptRunner::run(FieldEventKind, std::string_view, const FormField&, std::string_view value,
                                       std::span<const FormField>) {
  return {std::string(value), {}, std::nullopt, true};
}

namespace {

std::expected<std::string, FormError> run_one(cos::CosDocument& doc, const FormField& field, FieldEventKind event,
                                              const std::string& script, std::string value,
                                              std::string_view default_message, FormScriptRunner& runner) {
  const std::vector<FormField> fields = collect_fields(doc);
  FieldScriptOutcome outcome = runner.run(event, script, field, value, fields);
  if (auto applied = apply_script_field_changes(doc, outcome.changes, field.name); !applied)
    return std::unexpected(std::move(applied.error()));
  if (!outcome.accepted)
    return std::unexpected(FormError::message(
        outcome.message ? *outcome.message : std::string(default_message) + " [ " + field.name + " ]"));
  return std::move(outcome.value);
}

FieldValue value_for_kind(FieldKind kind, const std::vector<std::string>& values) {
  switch (kind) {
    case FieldKind::CheckBox: return CheckValue{!values.empty()};
    case FieldKind::Radio:
      return RadioValue{values.empty() ? std::nullopt : std::optional<std::string>(values.front())};
    case FieldKind::Combo:
    case FieldKind::List: return ChoiceValue{values};
    default: return TextValue{values.empty() ? std::string() : values.front()};
  }
}

}  // namespace

std::expected<std::string, FormError> run_commit_scripts(cos::CosDocument& doc, const FormField& field,
                                                         std::string value, FormScriptRunner& runner) {
  if (field.keystroke_script) {
    auto kept = run_one(doc, field, FieldEventKind::Keystroke, *field.keystroke_script, std::move(value),
                        "The value entered does not match the format of the field", runner);
    if (!kept) return kept;
    value = std::move(*kept);
  }
  if (field.validate_script) {
    auto kept = run_one(doc, field, FieldEventKind::Validate, *field.validate_script, std::move(value),
                        "The value entered is not valid for the field", runner);
    if (!kept) return kept;
    value = std::move(*kept);
  }
  return value;
}

std::expected<void, FormError> apply_script_field_changes(cos::CosDocument& doc, std::span<const FieldChange> changes,
                                                          std::string_view) {
  for (const FieldChange& change : changes) {
    // Visibility and flag changes come with the script host; until it exists no runner makes them.
    if (change.display || change.read_only || change.required)
      return std::unexpected(
          FormError::message("changing a field's visibility or flags from a script is not available"));
    if (!change.values) continue;
    const std::vector<FormField> fields = collect_fields(doc);
    const auto it =
        std::find_if(fields.begin(), fields.end(), [&](const FormField& f) { return f.name == change.name; });
    if (it == fields.end()) return std::unexpected(FormError::no_such_field(change.name));
    FormField target = it->clone();
    target.format_script.reset();
    target.keystroke_script.reset();
    target.validate_script.reset();
    target.calculate_script.reset();
    target.script_events.clear();
    target.format = NoFormat{};
    target.range.reset();
    target.calculation = NoCalculation{};
    target.flags &= ~kFlagNoToggleToOff;
    NoScriptRunner no_script;
    if (auto set = set_field_values(doc, target, value_for_kind(target.kind, *change.values), no_script); !set)
      return set;
  }
  return {};
}

}  // namespace quirelet::forms
