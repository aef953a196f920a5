// form_set_props: every property the caller gave, checked and gathered into one field change.
#include <cmath>
#include <string>

#include "handlers.hpp"
#include "quirelet/automation/arguments/field_property_values.hpp"
#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/automation/records/form_field_record.hpp"
#include "quirelet/automation/records/listing_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::automation {
namespace {

using forms::FieldFlagChange;

// Ties a name under "flags" to the bit it changes. read_flags turns each entry the caller gives
// into a mask and the state that bit should take.
struct FlagName {
  std::string_view name;
  std::uint32_t mask;
  bool inverted;  // the bit says "do not", so true clears it
};

// rich_text and radios_in_unison share a bit: the standard gives it one meaning for text fields
// and another for radio buttons.
constexpr FlagName kFlagNames[] = {
    {"password", 0x2000, false},
    {"editable", 0x40000, false},
    {"sort", 0x80000, false},
    {"file_select", 0x100000, false},
    {"multi_select", 0x200000, false},
    {"spell_check", 0x400000, true},
    {"scroll", 0x800000, true},
    {"comb", 0x1000000, false},
    {"rich_text", 0x2000000, false},
    {"radios_in_unison", 0x2000000, false},
    {"commit_immediately", 0x4000000, false},
};

// Reads a property with `read` when the argument is present; an absent one leaves `target` alone.
template <class Target, class Read>
std::optional<ToolError> read_into(std::optional<Target>& target, Read read) {
  // Two layers are unwrapped: the outer one tells whether reading failed, the inner one whether
  // the argument was there. The function's own result runs the other way round, with nullopt for
  // success and a value for the error, which is what lets callers write `if (auto failed = ...)
  // return failed;`.
  auto value = read();
  if (!value) return value.error();
  if (*value) target = std::move(**value);
  return std::nullopt;
}

// The new rectangle comes in displayed page coordinates, so it can be mapped only with the
// geometry of a page. That page is taken from the field's first widget, even when the field has
// several.
ArgResult<std::optional<std::array<double, 4>>> read_field_rect(const engine::DocumentSession& document,
                                                                const forms::FormField& field, const Json& args,
                                                                std::string_view field_name) {
  const auto given = get_four_numbers_arg(args, "rect");
  if (!given) return std::unexpected(ToolError::rect_shape());
  // Without a rectangle the function returns before it looks at the widgets, so a field that is on
  // no page can still have its other properties changed.
  if (!*given) return std::nullopt;
  const forms::FieldWidget* first = field.widgets.empty() ? nullptr : &field.widgets.front();
  // Three cases share one error: no widget, a widget without a page, and a page index past the
  // end. The order matters, because each test relies on the one before it.
  if (first == nullptr || !first->page || *first->page >= document.inspection.pages.size()) {
    return std::unexpected(ToolError::field_not_on_page(field_name));
  }
  const render::PageGeometry geometry = render::page_geometry(document.inspection.pages[*first->page]);
  const Rect& shown = **given;
  // Two opposite corners are mapped separately, and the mapping may swap which is lower or further
  // left. The result is therefore sorted for each axis: corners that come out as (10, 772) and
  // (110, 742) give 10, 742, 110, 772.
  const auto a = geometry.to_pdf_point32({static_cast<float>(shown[0]), static_cast<float>(shown[1])});
  const auto b = geometry.to_pdf_point32({static_cast<float>(shown[2]), static_cast<float>(shown[3])});
  // fmin and fmax take the other value of a pair when one is not a number.
  return std::array<double, 4>{std::fmin(a[0], b[0]), std::fmin(a[1], b[1]), std::fmax(a[0], b[0]),
                               std::fmax(a[1], b[1])};
}

// The first entry that is no boolean or has an unknown name ends the reading, and the changes
// gathered so far are dropped with it.
ArgResult<std::vector<FieldFlagChange>> read_flags(const Json& args) {
  std::vector<FieldFlagChange> changes;
  const Json* flags = find_arg(args, "flags");
  if (flags == nullptr) return changes;
  if (!flags->is_object()) return std::unexpected(ToolError::flags_not_object());
  for (const auto& [name, value] : flags->items()) {
    if (!value.is_boolean())
      return std::unexpected(ToolError::invalid_argument("flags." + name + " must be true or false"));
    const auto* known = std::ranges::find(kFlagNames, std::string_view(name), &FlagName::name);
    if (known == std::end(kFlagNames))
      return std::unexpected(ToolError::invalid_argument("unknown flag " + quote_text(name)));
    // The comparison flips the value for inverted flags: "spell_check": true gives true != true,
    // so the bit is cleared, while "comb": true gives true != false, so it is set. Names that
    // share a mask each add their own change, in the order the object yields them.
    changes.push_back({known->mask, value.get<bool>() != known->inverted});
  }
  return changes;
}

// Absent means no change. The names must match exactly, and both spellings of the centre are
// accepted although the error lists one.
ArgResult<std::optional<forms::FieldAlignment>> read_alignment(const Json& args) {
  const auto align = get_str_arg(args, "align");
  if (!align) return std::unexpected(align.error());
  if (!*align) return std::nullopt;
  if (**align == "left") return forms::FieldAlignment::Left;
  if (**align == "center" || **align == "centre") return forms::FieldAlignment::Center;
  if (**align == "right") return forms::FieldAlignment::Right;
  return std::unexpected(
      ToolError::invalid_argument("unknown alignment " + quote_text(**align) + " (left, center, right)"));
}

ArgResult<std::optional<std::int64_t>> read_rotation(const Json& args) {
  const auto rotation = get_int_arg(args, "rotation");
  // An error and an absent value are handed on as they are, so the comparison below always has a
  // number to look at.
  if (!rotation || !*rotation) return rotation;
  // Values are not brought into range: 360 and -90 are refused instead of being read as 0 and 270.
  if (**rotation != 0 && **rotation != 90 && **rotation != 180 && **rotation != 270) {
    return std::unexpected(
        ToolError::invalid_argument("rotation must be 0, 90, 180 or 270, not " + std::to_string(**rotation)));
  }
  return rotation;
}

ArgResult<std::optional<forms::CheckStyle>> read_check_style(const Json& args) {
  const auto name = get_str_arg(args, "check_style");
  if (!name) return std::unexpected(name.error());
  if (!*name) return std::nullopt;
  // A name with no matching style leaves this condition empty and falls through to the error that
  // lists the styles.
  if (const auto style = match_check_style(**name)) return style;
  return std::unexpected(ToolError::invalid_argument("unknown check style " + quote_text(**name) +
                                                     " (check, circle, cross, diamond, square, star)"));
}

ArgResult<std::optional<std::uint64_t>> read_max_length(const Json& args) {
  const auto length = get_int_arg(args, "max_length");
  if (!length) return std::unexpected(length.error());
  if (!*length) return std::nullopt;
  // The sign has to be checked before the cast, since -1 as an unsigned 64-bit number would become
  // an enormous limit.
  if (**length < 0) return std::unexpected(ToolError::invalid_argument("max_length must be 0 (no limit) or more"));
  return static_cast<std::uint64_t>(**length);
}

template <class T>
ArgResult<std::optional<T>> optional_copy(ArgResult<std::optional<std::string_view>> text) {
  if (!text) return std::unexpected(text.error());
  if (!*text) return std::nullopt;
  return T(**text);
}

// Steps 5 to 17 of the property reading, after the field and its rectangle are known.
std::optional<ToolError> read_properties(const engine::DocumentSession& document, const forms::FormField& field,
                                         const Json& args, forms::FieldProperties& props) {
  if (auto failed = read_into(props.name, [&] { return optional_copy<std::string>(get_str_arg(args, "name")); }))
    return failed;
  if (auto failed = read_into(props.tooltip, [&] { return optional_copy<std::string>(get_str_arg(args, "tooltip")); }))
    return failed;
  // The pairs hold pointers to the members, so one loop can fill three of them. They have to be of
  // one type to share a list; a property that is not an optional boolean needs its own read_into
  // call.
  for (const auto& [key, target] : {std::pair{"read_only", &props.read_only}, std::pair{"required", &props.required},
                                    std::pair{"multiline", &props.multiline}}) {
    const std::string_view name = key;
    if (auto failed = read_into(*target, [&] { return get_bool_arg(args, name); })) return failed;
  }
  if (auto failed = read_into(props.max_length, [&] { return read_max_length(args); })) return failed;
  if (find_arg(args, "options") != nullptr) {
    const auto options = require_str_list_arg(args, "options");
    if (!options) return options.error();
    // An empty array still sets the property, so "options": [] is a change to an empty list and
    // differs from leaving the argument out.
    props.options.emplace(options->begin(), options->end());
  }
  if (auto failed = read_into(props.font_size, [&] { return get_number_arg(args, "font_size"); })) return failed;
  if (const Json* appearance = find_arg(args, "appearance")) {
    if (field.widgets.empty()) return ToolError::field_without_widget();
    // The parser is given the field's current appearance along with the argument, which is why a
    // field without a widget is refused first.
    auto parsed = parse_appearance_property(*appearance, forms::read_field_appearance(*document.document, field));
    if (!parsed) return parsed.error();
    props.appearance = std::move(*parsed);
  }
  if (const Json* format = find_arg(args, "format")) {
    auto parsed = parse_format_property(*format);
    if (!parsed) return parsed.error();
    props.format = std::move(*parsed);
  }
  if (const Json* validate = find_arg(args, "validate")) {
    auto parsed = parse_validate_property(*validate);
    if (!parsed) return parsed.error();
    props.validate = std::move(*parsed);
  }
  if (const Json* calculate = find_arg(args, "calculate")) {
    auto parsed = parse_calculate_property(*calculate);
    if (!parsed) return parsed.error();
    props.calculate = std::move(*parsed);
  }
  if (auto failed = read_into(props.align, [&] { return read_alignment(args); })) return failed;
  const auto default_text = get_str_arg(args, "default");
  if (!default_text) return default_text.error();
  if (*default_text) props.default_value = default_value_text(**default_text);
  if (auto failed = read_into(props.locked, [&] { return get_bool_arg(args, "locked"); })) return failed;
  // A missing "flags" argument is not a failure here; it yields an empty list of changes.
  auto flags = read_flags(args);
  if (!flags) return flags.error();
  props.flags = std::move(*flags);
  if (auto failed = read_into(props.rotation, [&] { return read_rotation(args); })) return failed;
  if (auto failed = read_into(props.check_style, [&] { return read_check_style(args); })) return failed;
  return std::nullopt;
}

}  // namespace

ToolResult handle_form_set_props(ToolSession& session, const Json& args) {
  const auto field_name = require_str_arg(args, "field");
  if (!field_name) return std::unexpected(field_name.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const std::vector<forms::FormField> fields = current_form_fields(**document);
  // The result points into `fields`, so that vector has to live as long as `field` is used by the
  // readers below.
  const forms::FormField* field = find_form_field(fields, *field_name);
  if (field == nullptr) {
    return std::unexpected(
        ToolError::failure("there is no field named " + quote_text(*field_name) + " (see form_fields)"));
  }
  forms::FieldProperties props;
  // The rectangle is read before the other properties, so its error is the one reported when
  // several are wrong.
  auto rect = read_field_rect(**document, *field, args, *field_name);
  if (!rect) return std::unexpected(rect.error());
  props.rect = *rect;
  if (auto failed = read_properties(**document, *field, args, props)) return std::unexpected(std::move(*failed));
  // A request that names a field but no property ends here, before an edit is applied.
  if (props.empty()) return std::unexpected(ToolError::invalid_argument("nothing to change"));
  // The field editor trims the new partial name and keeps the parents' part of the full name.
  std::string result_name(*field_name);
  if (props.name) {
    // `partial` is a view into props.name, so the result name must be built before props is moved
    // into the edit below.
    const std::string_view partial = base::trim_unicode_white_space(*props.name);
    const std::size_t dot = result_name.rfind('.');
    // Renaming "address.city" to " town " reports "address.town". When the caller repeats the full
    // name "address.city", it is kept as it is, because adding the parent part would give
    // "address.address.city". A name without a dot has no parent part.
    if (partial != result_name)
      result_name = (dot == std::string::npos ? std::string() : result_name.substr(0, dot + 1)) + std::string(partial);
  }
  auto summary = apply_document_edit(
      session, args, engine::EditOperation::SetFieldProperties{std::string(*field_name), std::move(props)});
  if (!summary) return std::unexpected(summary.error());
  (*summary)["field"] = result_name;
  return ToolOutputs{std::move(*summary)};
}

}  // namespace quirelet::automation
