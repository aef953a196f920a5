// A form filled in by another viewer may carry its values only in the XFA data: they are set on
// the fields of a copy, which becomes the opened document, so that every viewer and every tool
// sees what the user typed.
#include <algorithm>
#include <optional>
#include <variant>

#include "form_processing_steps.hpp"
#include "quirelet/base/exception_text.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/xfa/acroform_fields.hpp"
#include "quirelet/xfa/field_data.hpp"

namespace quirelet::engine {
namespace {

using forms::FieldKind;

constexpr std::size_t kNamesListed = 5;

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string joined_lines(const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) out += (i == 0 ? "" : "\n") + values[i];
  return out;
}

// The value to set when the XFA data disagrees with the field, none when they agree.
std::optional<forms::FieldValue> differing_value(const forms::FormField& field, const xfa::XfaFieldUpdate& update) {
  if (const auto* text = std::get_if<xfa::XfaFieldText>(&update.value)) {
    const bool choice = field.kind == FieldKind::Combo || field.kind == FieldKind::List;
    if (choice && (field.flags & forms::kFlagMultiSelect) != 0) {
      std::vector<std::string> wanted;
      const std::string_view all = text->text;
      for (std::size_t start = 0;;) {
        const auto end = all.find('\n', start);
        const std::string_view line = trimmed(all.substr(start, end == std::string_view::npos ? end : end - start));
        if (!line.empty()) wanted.push_back(choice_export_value(field.options, line));
        if (end == std::string_view::npos) break;
        start = end + 1;
      }
      if (field.values == wanted) return std::nullopt;
      return forms::FieldValue::Choice{std::move(wanted)};
    }
    if (choice) {
      std::string wanted = choice_export_value(field.options, trimmed(text->text));
      if (field.values.size() == 1 && field.values.front() == wanted) return std::nullopt;
      return forms::FieldValue::Choice{{std::move(wanted)}};
    }
    if (joined_lines(field.values) == text->text) return std::nullopt;
    return forms::FieldValue::Text{text->text};
  }
  if (const auto* check = std::get_if<xfa::XfaFieldCheck>(&update.value)) {
    if (check->checked == !field.values.empty()) return std::nullopt;
    return forms::FieldValue::Check{check->checked};
  }
  const auto& radio = std::get<xfa::XfaFieldRadio>(update.value);
  const bool same =
      radio.selected ? !field.values.empty() && field.values.front() == *radio.selected : field.values.empty();
  if (same) return std::nullopt;
  return forms::FieldValue::Radio{radio.selected};
}

std::string taken_over_warning(const std::vector<std::string>& names) {
  const std::size_t n = names.size();
  std::string listed;
  for (std::size_t i = 0; i < std::min(n, kNamesListed); ++i) listed += (i == 0 ? "" : ", ") + names[i];
  const std::string more = n > kNamesListed ? " and " + std::to_string(n - kNamesListed) + " more" : "";
  return std::to_string(n) + " form field value" + (n == 1 ? "" : "s") +
         " were taken from this form's XFA data (filled in by another viewer): " + listed + more;
}

constexpr std::string_view kNotApplied = "The values in this form's XFA data could not be applied: ";

void apply_data_values(FormProcessing& forms, const cos::CosDocument& document) {
  cos::CosDocument copy = clone_cos_document(document);
  const std::vector<xfa::XfaFieldUpdate> values = xfa::apply_xfa_data_to_fields(copy, xfa::read_xfa_field_states(copy));
  const std::vector<forms::FormField> fields = forms::collect_fields(copy);
  forms::NoScriptRunner no_script;
  std::vector<std::string> names;
  for (const xfa::XfaFieldUpdate& value : values) {
    const auto field = std::ranges::find(fields, value.name, &forms::FormField::name);
    if (field == fields.end()) continue;
    const std::optional<forms::FieldValue> wanted = differing_value(*field, value);
    if (!wanted) continue;
    if (forms::set_field_value_by_name(copy, field->name, *wanted, no_script)) names.push_back(field->name);
  }
  if (names.empty()) return;
  auto reopened = reopen_from_saved_copy(copy, forms.save_options(), forms.view_password, forms.given_password);
  if (!reopened) {
    forms.state.inspection.warnings.push_back(std::string(kNotApplied) + reopened.error());
    return;
  }
  take_reopened_copy(forms, std::move(*reopened));
  forms.state.inspection.warnings.push_back(taken_over_warning(names));
}

}  // namespace

std::string choice_export_value(const std::vector<forms::FieldOption>& options, std::string_view value) {
  const auto found = std::ranges::find_if(options, [&](const forms::FieldOption& option) {
    return option.export_value == value || option.display_text == value;
  });
  return std::string(found == options.end() ? value : std::string_view(found->export_value));
}

void take_over_xfa_data(FormProcessing& forms, const cos::CosDocument& document) {
  try {
    apply_data_values(forms, document);
  } catch (...) {
    forms.state.inspection.warnings.push_back(std::string(kNotApplied) + "reading its data failed unexpectedly (" +
                                              base::current_exception_text() + ")");
  }
}

}  // namespace quirelet::engine
