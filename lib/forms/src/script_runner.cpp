#include "quirelet/forms/script_runner.hpp"

#include <algorithm>

#include "object_store.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/forms/form_updates.hpp"

namespace quirelet::forms {

FieldScriptOutcome run_no_script(std::string_view value) {
  return {std::string(value), {}, std::nullopt, true};
}

FieldScriptOutcome NoScriptRunner::run(FieldEventKind, std::string_view, const FormField&, std::string_view value,
                                       std::span<const FormField>) {
  return run_no_script(value);
}

namespace {

std::expected<std::string, FormError> run_one(cos::CosDocument& doc, const FormField& field, FieldEventKind event,
                                              const std::string& script, std::string value,
                                              std::string_view default_message, FormScriptRunner& runner) {
  const std::vector<FormField> fields = collect_fields(doc);
  FieldScriptOutcome outcome = runner.run(event, script, field, value, fields);
  if (auto applied = apply_script_changes(doc, outcome.changes, field.name); !applied)
    return std::unexpected(std::move(applied.error()));
  if (!outcome.accepted)
    return std::unexpected(FormError::from_message(
        outcome.message ? *outcome.message : std::string(default_message) + " [ " + field.name + " ]"));
  return std::move(outcome.value);
}

FieldValue value_for_kind(FieldKind kind, const std::vector<std::string>& values) {
  switch (kind) {
    case FieldKind::CheckBox: return FieldValue::Check{!values.empty()};
    case FieldKind::Radio:
      return FieldValue::Radio{values.empty() ? std::nullopt : std::optional<std::string>(values.front())};
    case FieldKind::Combo:
    case FieldKind::List: return FieldValue::Choice{values};
    default: return FieldValue::Text{values.empty() ? std::string() : values.front()};
  }
}

}  // namespace

std::expected<std::string, FormError> run_value_events(cos::CosDocument& doc, const FormField& field, std::string value,
                                                       FormScriptRunner& runner) {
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

namespace {

constexpr std::uint32_t kFlagRequired = 0x2;
constexpr std::int64_t kAnnotHidden = 2;
constexpr std::int64_t kAnnotPrint = 4;
constexpr std::int64_t kAnnotNoView = 32;

// The widget flags of a display code, after Hidden, Print and NoView are cleared.
std::int64_t display_bits(std::uint32_t display) {
  switch (display) {
    case 1: return kAnnotHidden | kAnnotPrint;
    case 2: return 0;
    case 3: return kAnnotPrint | kAnnotNoView;
    default: return kAnnotPrint;
  }
}

// Stores a copy of the object with `key` set to the integer, when that changes it.
std::expected<void, FormError> set_integer_entry(cos::CosDocument& doc, cos::ObjectId id, std::string_view key,
                                                 std::int64_t value) {
  cos::CosObject object = detail::copy_object(doc, id);
  cos::CosDictionary* dict = detail::writable_dictionary(object);
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(id));
  dict->set(std::string(key), cos::CosObject(value));
  detail::set_object(doc, id, std::move(object));
  return {};
}

std::expected<void, FormError> apply_flags(cos::CosDocument& doc, const FormField& field, const FieldChange& change) {
  std::uint32_t flags = field.flags;
  if (change.read_only) flags = *change.read_only ? (flags | kFlagReadOnly) : (flags & ~kFlagReadOnly);
  if (change.required) flags = *change.required ? (flags | kFlagRequired) : (flags & ~kFlagRequired);
  if (flags == field.flags) return {};
  return set_integer_entry(doc, field.id, "Ff", flags);
}

std::expected<void, FormError> apply_display(cos::CosDocument& doc, const FormField& field, std::uint32_t display) {
  for (const FieldWidget& widget : field.widgets) {
    const cos::ObjectRef object = doc.get_object(widget.id.number);
    const cos::CosDictionary* dict = object->dictionary_of();
    std::int64_t old_flags = 0;
    if (dict != nullptr)
      if (const cos::CosObject* f = dict->get("F")) old_flags = detail::integer_of(*f).value_or(0);
    const std::int64_t flags = (old_flags & ~(kAnnotHidden | kAnnotPrint | kAnnotNoView)) | display_bits(display);
    if (flags == old_flags) continue;
    if (auto set = set_integer_entry(doc, widget.id, "F", flags); !set) return set;
  }
  return {};
}

}  // namespace

std::expected<void, FormError> apply_script_changes(cos::CosDocument& doc, std::span<const FieldChange> changes,
                                                    std::string_view excluded_name) {
  for (const FieldChange& change : changes) {
    const std::vector<FormField> fields = collect_fields(doc);
    const auto it =
        std::find_if(fields.begin(), fields.end(), [&](const FormField& f) { return f.name == change.name; });
    if (it == fields.end()) continue;
    if (it->kind == FieldKind::PushButton || it->kind == FieldKind::Signature) continue;
    if (change.values && change.name != excluded_name && *change.values != it->values) {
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
    if (auto flagged = apply_flags(doc, *it, change); !flagged) return flagged;
    if (change.display)
      if (auto shown = apply_display(doc, *it, *change.display); !shown) return shown;
  }
  return {};
}

std::expected<void, FormError> run_script_changes(cos::CosDocument& doc, std::span<const FieldChange> changes,
                                                  FormScriptRunner& runner) {
  if (auto applied = apply_script_changes(doc, changes, {}); !applied) return applied;
  if (auto recalculated = recalculate_fields(doc, runner); !recalculated)
    return std::unexpected(std::move(recalculated.error()));
  return {};
}

}  // namespace quirelet::forms
