/*
 * Describes form fields as JSON and offers the lookups that go with them. describe_form_field
 * writes the common keys, then adds format, validation, calculation and kind-specific keys where
 * they apply, each from its own helper. Position, page and rotation come from the field's first
 * widget alone. The lookup helpers return pointers into the list they are given, so that list must
 * outlive the result and stay unchanged meanwhile.
 */
#include "quirelet/automation/records/form_field_record.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/field_property_values.hpp"
#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/automation/records/listing_records.hpp"
#include "quirelet/forms/af_format.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_properties.hpp"

namespace quirelet::automation {
namespace {

using forms::FieldKind;

constexpr std::uint32_t kFlagRequired = 0x2;
constexpr std::uint32_t kFlagMultiline = 0x1000;

bool has_flag(const forms::FormField& field, std::uint32_t mask) {
  return (field.flags & mask) != 0;
}

// Only the first value is shown, even when the field holds several.
Json first_value_or_null(const forms::FormField& field) {
  return field.values.empty() ? Json(nullptr) : Json(field.values.front());
}

// A radio group shows the export value of the option that sits at the chosen widget's place when
// the options and widgets pair up one to one, else the widget's on-state name.
Json radio_value(const forms::FormField& field) {
  if (field.values.empty()) return nullptr;
  const std::string& chosen = field.values.front();
  // Options and widgets are matched by position, which makes sense only when the counts agree.
  // With three of each, choosing the second widget shows the second option's export value; with
  // two options and three widgets, the on-state name is shown.
  const bool paired = field.options.size() == field.widgets.size();
  for (std::size_t k = 0; k < field.widgets.size(); ++k) {
    if (field.widgets[k].on_state == chosen) return paired ? field.options[k].export_value : chosen;
  }
  // No widget has this on-state, so the stored value is passed through unchanged instead of being
  // dropped.
  return chosen;
}

// The JSON type follows the field kind: a boolean for a check box, an array for a multi-select
// list, and otherwise a single value or null. A check box counts as checked as soon as it holds a
// value, whatever that value is.
Json value_json(const forms::FormField& field) {
  switch (field.kind) {
    case FieldKind::CheckBox: return !field.values.empty();
    case FieldKind::Radio: return radio_value(field);
    case FieldKind::List:
      if (has_flag(field, forms::kFlagMultiSelect)) return Json(field.values);
      return first_value_or_null(field);
    default: return first_value_or_null(field);
  }
}

Json rect_json(const engine::DocumentSession& document, const forms::FormField& field) {
  if (field.widgets.empty()) return nullptr;
  const forms::FieldWidget& widget = field.widgets.front();
  // The widget may have no page, or an index past the inspected pages. Both give null here,
  // because without a page there is no geometry to convert the rectangle with.
  if (!widget.page || *widget.page >= document.inspection.pages.size()) return nullptr;
  std::array<float, 4> stored{};
  // Narrowed to float because the page geometry works on float rectangles. The target has four
  // slots, so the widget's rectangle must not hold more than four values.
  std::ranges::transform(widget.rect, stored.begin(), [](double value) { return static_cast<float>(value); });
  const auto shown = render::page_geometry(document.inspection.pages[*widget.page]).to_display_rect(stored);
  Json values = Json::array();
  for (const float value : shown) values.push_back(json_number(value));
  return values;
}

// Codes 0 to 2 have names of their own, and every other code reads as ssn.
std::string_view special_name(std::uint8_t kind) {
  switch (kind) {
    case 0: return "zip";
    case 1: return "zip4";
    case 2: return "phone";
    default: return "ssn";
  }
}

// The alternative held by the variant picks the type text and the keys beside it. Alternatives not
// listed give null; describe_form_field tests for NoFormat first, so that case does not reach this
// function from there.
Json format_json(const forms::FieldFormat& format) {
  return std::visit(
      [](const auto& variant) -> Json {
        using T = std::decay_t<decltype(variant)>;
        if constexpr (std::is_same_v<T, forms::NumberFormat>) {
          return Json{{"type", "number"}, {"decimals", variant.decimals}, {"currency", variant.currency}};
        } else if constexpr (std::is_same_v<T, forms::PercentFormat>) {
          return Json{{"type", "percent"}, {"decimals", variant.decimals}};
        } else if constexpr (std::is_same_v<T, forms::DateFormat>) {
          return Json{{"type", "date"}, {"pattern", variant.picture}};
        } else if constexpr (std::is_same_v<T, forms::TimeFormat>) {
          return Json{{"type", "time"}, {"pattern", variant.picture}};
        } else if constexpr (std::is_same_v<T, forms::SpecialFormat>) {
          return Json{{"type", special_name(variant.kind)}};
        } else if constexpr (std::is_same_v<T, forms::MaskFormat>) {
          return Json{{"type", "mask"}, {"mask", variant.mask}};
        } else {
          return nullptr;
        }
      },
      format);
}

// Shows the first value as its format would print it. Null stands both for a field without a value
// and for a formatter result that is empty.
Json display_json(const forms::FormField& field) {
  if (field.values.empty()) return nullptr;
  std::string shown = forms::format_field_value(field.format, field.values.front());
  if (shown.empty()) return nullptr;
  return shown;
}

// JSON has no infinity or NaN, so such a bound is written as null, just like one that is not set.
Json bound_json(const std::optional<double>& bound) {
  return bound && std::isfinite(*bound) ? Json(*bound) : Json(nullptr);
}

Json calculation_json(const forms::FieldCalculation& calculation) {
  if (const auto* over = std::get_if<forms::FieldsCalculation>(&calculation)) {
    std::string op(forms::calc_operation_code(over->operation));
    // The shift is right only for the letters A to Z, turning S into s for example, so operation
    // codes must consist of uppercase letters. A digit or an underscore would be changed into
    // another character.
    std::ranges::transform(op, op.begin(), [](char c) { return static_cast<char>(c - 'A' + 'a'); });
    return Json{{"op", op}, {"fields", over->names}};
  }
  if (const auto* notation = std::get_if<forms::NotationCalculation>(&calculation)) {
    return Json{{"notation", notation->text}};
  }
  // Null tells describe_form_field to leave the calculate key out.
  return nullptr;
}

Json choice_options(const forms::FormField& field) {
  Json options = Json::array();
  for (const forms::FieldOption& option : field.options) {
    options.push_back(Json{{"value", option.export_value}, {"label", option.display_text}});
  }
  return options;
}

// Pairs options and widgets by the same rule as radio_value, so a chosen value that matches a
// widget appears in this list in the same form.
Json radio_options(const forms::FormField& field) {
  const bool paired = field.options.size() == field.widgets.size();
  Json options = Json::array();
  for (std::size_t k = 0; k < field.widgets.size(); ++k) {
    // A widget without an on-state cannot be chosen, so it is skipped and the list may be shorter
    // than the widget count. The index k still advances, which keeps the remaining pairs aligned.
    if (!field.widgets[k].on_state) continue;
    options.push_back(paired ? field.options[k].export_value : *field.widgets[k].on_state);
  }
  return options;
}

// Adds keys that make sense for one kind only. Kinds that fall to the default, such as check boxes
// and signatures, gain nothing here.
void add_kind_keys(const forms::FormField& field, Json& record) {
  switch (field.kind) {
    case FieldKind::Combo:
    case FieldKind::List:
      record["options"] = choice_options(field);
      record["multi_select"] = has_flag(field, forms::kFlagMultiSelect);
      record["editable"] = has_flag(field, forms::kFlagEdit);
      break;
    case FieldKind::Text:
      record["multiline"] = has_flag(field, kFlagMultiline);
      // The key is left out when no limit is set, so a reader must treat its absence as unlimited,
      // not as zero.
      if (field.max_len) record["max_length"] = *field.max_len;
      break;
    case FieldKind::Radio: record["options"] = radio_options(field); break;
    default: break;
  }
}

// Named after the first listed field of the same name, which for a damaged form that repeats a
// name may not be the field being described.
std::optional<std::string> check_style_json(const engine::DocumentSession& document, const forms::FormField& field,
                                            const std::vector<forms::FormField>& fields) {
  // An empty result makes the caller omit check_style; it also covers names not found in the list
  // and kinds other than check boxes and radio groups.
  if (!document.document) return std::nullopt;
  const forms::FormField* first = find_form_field(fields, field.name);
  if (first == nullptr) return std::nullopt;
  if (first->kind != forms::FieldKind::CheckBox && first->kind != forms::FieldKind::Radio) return std::nullopt;
  return ascii_lower(check_style_name(forms::field_check_style(*document.document, *first)));
}

}  // namespace

// Returns a copy, so the caller can keep the list as it was and compare it after an edit. The
// session's field list must be present.
std::vector<forms::FormField> current_form_fields(const engine::DocumentSession& document) {
  return *document.fields;
}

// When a name is repeated, the first field in list order is returned; null means that no field has
// it.
const forms::FormField* find_form_field(const std::vector<forms::FormField>& fields, std::string_view name) {
  const auto found = std::ranges::find_if(fields, [&](const forms::FormField& field) { return field.name == name; });
  return found == fields.end() ? nullptr : &*found;
}

// A field already found wins. Otherwise the group argument is tried as a field name, and a missing
// or non-string group gives null, not an error.
const forms::FormField* find_group_field(const forms::FormField* found, const Json& args,
                                         const std::vector<forms::FormField>& fields) {
  if (found != nullptr) return found;
  const Json* group = find_arg(args, "group");
  if (group == nullptr || !group->is_string()) return nullptr;
  return find_form_field(fields, group->get_ref<const std::string&>());
}

// Compares the current fields with names taken earlier and keeps list order. With earlier names a
// and b and fields a, c, b, d, the result is c, d. A new name that occurs twice is returned twice.
std::vector<std::string> new_field_names(const std::vector<forms::FormField>& fields,
                                         std::span<const std::string> earlier) {
  // The set holds views into the earlier strings, so no text is copied; those strings must stay
  // alive and unchanged until the function returns.
  const std::unordered_set<std::string_view> before(earlier.begin(), earlier.end());
  std::vector<std::string> names;
  for (const forms::FormField& field : fields)
    if (!before.contains(field.name)) names.push_back(field.name);
  return names;
}

// Empty text means that the default value is to be removed, so an empty string cannot be set as a
// default through this function.
std::variant<forms::RemoveProperty, std::string> default_value_text(std::string_view text) {
  if (text.empty()) return forms::RemoveProperty{};
  return std::string(text);
}

std::string_view form_field_type_name(forms::FieldKind kind) noexcept {
  switch (kind) {
    case FieldKind::Text: return "text";
    case FieldKind::CheckBox: return "checkbox";
    case FieldKind::Radio: return "radio";
    case FieldKind::PushButton: return "button";
    case FieldKind::Combo: return "combo";
    case FieldKind::List: return "list";
    case FieldKind::Signature: return "signature";
  }
  // Reached only by a value outside the listed enumerators, which is then reported as text.
  return "text";
}

// Uses the session's own field list. Callers that already hold a list can pass it to the other
// overload, which searches it for the check style.
Json describe_form_field(const engine::DocumentSession& document, const forms::FormField& field) {
  return describe_form_field(document, field, *document.fields);
}

Json describe_form_field(const engine::DocumentSession& document, const forms::FormField& field,
                         const std::vector<forms::FormField>& fields) {
  Json record = Json::object();
  record["name"] = field.name;
  record["type"] = form_field_type_name(field.kind);
  record["value"] = value_json(field);
  const forms::FieldWidget* first = field.widgets.empty() ? nullptr : &field.widgets.front();
  // One-based like the other page numbers. The index is not compared with the page count here, so
  // a page can be given while rect is null.
  record["page"] = first != nullptr && first->page ? Json(*first->page + 1) : Json(nullptr);
  record["rect"] = rect_json(document, field);
  record["rotation"] = first != nullptr ? first->rotation : 0;
  record["read_only"] = has_flag(field, forms::kFlagReadOnly);
  record["required"] = has_flag(field, kFlagRequired);
  if (field.tooltip) record["tooltip"] = *field.tooltip;
  if (auto style = check_style_json(document, field, fields)) record["check_style"] = std::move(*style);
  // Unformatted fields get neither key. A formatted field without a value has both, with display
  // set to null.
  if (!std::holds_alternative<forms::NoFormat>(field.format)) {
    record["format"] = format_json(field.format);
    record["display"] = display_json(field);
  }
  if (field.range)
    record["validate"] = Json{{"min", bound_json(field.range->min)}, {"max", bound_json(field.range->max)}};
  // Built once and tested in the same statement, so the key appears only for the calculation kinds
  // that calculation_json can express.
  if (Json calculation = calculation_json(field.calculation); !calculation.is_null()) {
    record["calculate"] = std::move(calculation);
  }
  if (!field.script_events.empty()) {
    Json scripts = Json::array();
    for (const std::string_view event : field.script_events) scripts.push_back(std::string(event));
    record["unsupported_scripts"] = std::move(scripts);
  }
  add_kind_keys(field, record);
  // Viewers that go by the form's field list do not offer such a field, so the caller is told.
  if (!field.listed) {
    record["listed"] = false;
    record["note"] = "not in the form's /Fields: found through its widget on the page";
  }
  return record;
}

}  // namespace quirelet::automation
