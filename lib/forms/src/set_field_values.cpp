// Setting one field's value: what each kind accepts, how the given value maps onto what the
// field stores, and the checks run before anything is written.
#include <algorithm>
#include <array>
#include <type_traits>

#include "field_lookup.hpp"
#include "object_store.hpp"
#include "quirelet/forms/af_format.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_readers.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/forms/form_updates.hpp"
#include "quirelet/forms/text_rules.hpp"

namespace quirelet::forms {

namespace {

FormError cannot_take(const FormField& field, const FieldValue& value) {
  return FormError::from_message(quoted_text(field.name) + " is a " + std::string(field_kind_name(field.kind)) +
                                 " field and can't take " + debug_text(value));
}

FormError no_option(const FormField& field, std::string_view option, const std::vector<std::string>& list) {
  std::string joined;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) joined += ", ";
    joined += list[i];
  }
  return FormError::from_message(quoted_text(field.name) + " has no option " + quoted_text(option) +
                                 " (options: " + joined + ")");
}

std::expected<void, FormError> set_text(cos::CosDocument& doc, const FormField& field, const FieldValue& value,
                                        FormScriptRunner& runner) {
  const auto* text = std::get_if<FieldValue::Text>(&value);
  if (text == nullptr) return std::unexpected(cannot_take(field, value));
  if (field.max_len && detail::code_point_count(text->text) > *field.max_len)
    return std::unexpected(FormError::from_message(quoted_text(field.name) + " takes at most " +
                                                   std::to_string(*field.max_len) + " characters"));
  const KeystrokeResult keystroke = check_field_keystroke(field.format, field.name, text->text);
  if (!keystroke.kept) return std::unexpected(FormError::from_message(keystroke.message));
  if (auto message = check_field_range(field.range, *keystroke.kept))
    return std::unexpected(FormError::from_message(std::move(*message)));
  auto final_text = run_value_events(doc, field, *keystroke.kept, runner);
  if (!final_text) return std::unexpected(std::move(final_text.error()));
  if (auto written = write_text_value(doc, field.id, *final_text); !written) return written;
  const std::array<std::string, 1> values{*final_text};
  return refresh_field_appearances(doc, field, values, runner);
}

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), text) != words.end();
}

std::expected<void, FormError> set_check(cos::CosDocument& doc, const FormField& field, const FieldValue& value) {
  std::string on_name = "Yes";
  for (const auto& widget : field.widgets) {
    if (widget.on_state) {
      on_name = *widget.on_state;
      break;
    }
  }
  const FormError not_understood =
      FormError::from_message(quoted_text(field.name) + " is a check box: use true or false");
  bool on = false;
  std::optional<std::string> typed;
  if (const auto* check = std::get_if<FieldValue::Check>(&value)) {
    on = check->on;
  } else if (const auto* radio = std::get_if<FieldValue::Radio>(&value)) {
    if (radio->state) typed = *radio->state;
  } else if (const auto* text = std::get_if<FieldValue::Text>(&value)) {
    typed = text->text;
  } else {
    return std::unexpected(not_understood);
  }
  if (typed) {
    const std::string trimmed(detail::trim_white_space(*typed));
    const std::string lower = detail::lower_text(trimmed);
    if (trimmed == on_name || find_on_state(field, trimmed) ||
        is_one_of(lower, {"1", "x", "on", "yes", "true", "checked"}))
      on = true;
    else if (trimmed.empty() || is_one_of(lower, {"0", "no", "off", "false", "unchecked"}))
      on = false;
    else
      return std::unexpected(not_understood);
  }
  return set_button_state(doc, field, on ? std::optional<std::string>(on_name) : std::nullopt);
}

std::expected<void, FormError> set_radio(cos::CosDocument& doc, const FormField& field, const FieldValue& value) {
  std::optional<std::string> requested;
  if (const auto* text = std::get_if<FieldValue::Text>(&value)) {
    if (!text->text.empty()) requested = text->text;
  } else if (const auto* check = std::get_if<FieldValue::Check>(&value)) {
    if (check->on)
      return std::unexpected(
          FormError::from_message(quoted_text(field.name) + " is a radio group: choose one of its options"));
  } else if (const auto* radio = std::get_if<FieldValue::Radio>(&value)) {
    requested = radio->state;
  } else {
    return std::unexpected(
        FormError::from_message(quoted_text(field.name) + " is a radio group: choose one of its options"));
  }
  if (requested)
    if (auto translated = find_on_state(field, *requested)) requested = std::move(translated);
  if (!requested) {
    if ((field.flags & kFlagNoToggleToOff) != 0 && !field.values.empty())
      return std::unexpected(FormError::from_message(quoted_text(field.name) + " must keep one option selected"));
    return set_button_state(doc, field, std::nullopt);
  }
  for (const auto& widget : field.widgets)
    if (widget.on_state == *requested) return set_button_state(doc, field, requested);
  std::vector<std::string> list;
  const bool by_option = field.options.size() == field.widgets.size();
  for (std::size_t i = 0; i < field.widgets.size(); ++i) {
    if (!field.widgets[i].on_state) continue;
    list.push_back(by_option ? field.options[i].export_value : *field.widgets[i].on_state);
  }
  return std::unexpected(no_option(field, *requested, list));
}

std::expected<void, FormError> set_choice(cos::CosDocument& doc, const FormField& field, const FieldValue& value,
                                          FormScriptRunner& runner) {
  std::vector<std::string> requested;
  if (const auto* text = std::get_if<FieldValue::Text>(&value)) {
    if (!text->text.empty()) requested.push_back(text->text);
  } else if (const auto* choice = std::get_if<FieldValue::Choice>(&value)) {
    requested = choice->texts;
  } else {
    return std::unexpected(cannot_take(field, value));
  }
  if (requested.size() > 1 && !(field.kind == FieldKind::List && (field.flags & kFlagMultiSelect) != 0))
    return std::unexpected(FormError::from_message(quoted_text(field.name) + " takes a single value"));
  const bool strict = !(field.kind == FieldKind::Combo && (field.flags & kFlagEdit) != 0);

  std::vector<std::string> stored;
  for (const std::string& text : requested) {
    if (field.options.empty()) {
      stored.push_back(text);
      continue;
    }
    auto by_export = std::find_if(field.options.begin(), field.options.end(),
                                  [&](const FieldOption& o) { return o.export_value == text; });
    if (by_export == field.options.end())
      by_export = std::find_if(field.options.begin(), field.options.end(),
                               [&](const FieldOption& o) { return o.display_text == text; });
    if (by_export != field.options.end())
      stored.push_back(by_export->export_value);
    else if (strict)
      return std::unexpected(no_option(field, text, option_display_texts(field.options)));
    else
      stored.push_back(text);
  }
  cos::CosArray indices;
  for (const std::string& text : stored) {
    const auto it = std::find_if(field.options.begin(), field.options.end(),
                                 [&](const FieldOption& o) { return o.export_value == text; });
    if (it != field.options.end()) indices.emplace_back(static_cast<std::int64_t>(it - field.options.begin()));
  }

  cos::CosObject object = detail::copy_object(doc, field.id);
  cos::CosDictionary* dict = detail::writable_dictionary(object);
  if (dict == nullptr) return std::unexpected(FormError::not_dictionary(field.id));
  if (stored.size() == 1) {
    dict->set("V", cos::CosObject(cos::CosString::from_text(stored.front())));
  } else if (stored.size() > 1) {
    dict->set("V", cos::CosObject(detail::text_list_to_pdf_strings(stored)));
  } else {
    dict->remove("V");
  }
  if (!indices.empty())
    dict->set("I", cos::CosObject(std::move(indices)));
  else
    dict->remove("I");
  detail::set_object(doc, field.id, std::move(object));
  return refresh_field_appearances(doc, field, stored, runner);
}

}  // namespace

std::optional<std::string> find_on_state(const FormField& field, std::string_view text) {
  if (field.widgets.empty()) return std::nullopt;
  for (const auto& widget : field.widgets)
    if (widget.on_state && *widget.on_state == text) return widget.on_state;
  if ((field.kind == FieldKind::CheckBox || field.kind == FieldKind::Radio) &&
      field.options.size() == field.widgets.size()) {
    for (std::size_t i = 0; i < field.widgets.size(); ++i)
      if (field.widgets[i].on_state && field.options[i].export_value == text) return field.widgets[i].on_state;
  }
  return std::nullopt;
}

std::expected<void, FormError> set_field_values(cos::CosDocument& doc, const FormField& field, const FieldValue& value,
                                                FormScriptRunner& runner) {
  switch (field.kind) {
    case FieldKind::Text: return set_text(doc, field, value, runner);
    case FieldKind::CheckBox: return set_check(doc, field, value);
    case FieldKind::Radio: return set_radio(doc, field, value);
    case FieldKind::Combo:
    case FieldKind::List:
      if (std::holds_alternative<FieldValue::Check>(value) || std::holds_alternative<FieldValue::Radio>(value))
        return std::unexpected(cannot_take(field, value));
      return set_choice(doc, field, value, runner);
    case FieldKind::PushButton:
      return std::unexpected(FormError::from_message(quoted_text(field.name) + " is a button; it has no value"));
    case FieldKind::Signature:
      return std::unexpected(FormError::from_message(
          quoted_text(field.name) + " is a signature field; sign it with Fill & Sign or a digital ID"));
  }
  return std::unexpected(cannot_take(field, value));
}

std::expected<void, FormError> set_field_value_by_name(cos::CosDocument& doc, std::string_view name,
                                                       const FieldValue& value, FormScriptRunner& runner) {
  const std::vector<FormField> fields = collect_fields(doc);
  if (fields.empty()) return std::unexpected(FormError::no_form_fields());
  const auto it = std::find_if(fields.begin(), fields.end(), [&](const FormField& f) { return f.name == name; });
  if (it == fields.end()) return std::unexpected(FormError::no_such_field(std::string(name)));
  if ((it->flags & kFlagReadOnly) != 0) return std::unexpected(FormError::field_read_only(std::string(name)));
  if (auto set = set_field_values(doc, *it, value, runner); !set) return set;
  if (auto recalculated = recalculate_fields(doc, runner); !recalculated)
    return std::unexpected(std::move(recalculated.error()));
  return {};
}

}  // namespace quirelet::forms
