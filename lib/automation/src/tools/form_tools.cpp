// Listing, filling and resetting the fields of a document's form, and its tab order.
#include <algorithm>
#include <string>
#include <utility>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/form_field_record.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"

namespace quirelet::automation {
namespace {

using engine::EditOperation;
using forms::FieldKind;

constexpr std::string_view kWrongValueType =
    "use a string (text, radio option, choice), true/false (check box) or an array (multi-select list)";

// The message starts with the field's name, so a form_fill call with many values shows which one
// was refused.
ToolError wrong_value(const std::string& field) {
  return ToolError::invalid_argument(field + ": " + std::string(kWrongValueType));
}

// Booleans and numbers reach a field that does not take them as the text a JSON writer prints.
std::optional<forms::FieldValue> scalar_as_text(const Json& value) {
  // true becomes "true" and 12.5 becomes "12.5". Null, arrays and objects have no text form here
  // and give nullopt, which the caller turns into an error.
  if (value.is_boolean()) return forms::FieldValue::Text{value.get<bool>() ? "true" : "false"};
  if (value.is_number()) return forms::FieldValue::Text{value.dump()};
  // Strings are taken out with `get`, not `dump`, because `dump` would wrap them in quotes and
  // escape characters inside them.
  if (value.is_string()) return forms::FieldValue::Text{value.get<std::string>()};
  return std::nullopt;
}

// The value a field of this kind receives for one JSON value of form_fill.
ArgResult<forms::FieldValue> field_value_for(const forms::FormField& field, const Json& value) {
  // A case returns when the JSON type suits the field's kind. When it does not, `break` leads to
  // the text conversion after the switch, so a mismatch is not yet an error: the number 1 for a
  // check box goes on as the text "1", while an array for it is refused.
  switch (field.kind) {
    case FieldKind::CheckBox:
      if (value.is_boolean()) return forms::FieldValue::Check{value.get<bool>()};
      break;
    case FieldKind::Radio:
      // Null gives a radio value with no option in it. Radio is the one kind that takes null; for
      // the others it falls through to the error at the end.
      if (value.is_null()) return forms::FieldValue::Radio{std::nullopt};
      if (value.is_string()) return forms::FieldValue::Radio{value.get<std::string>()};
      break;
    case FieldKind::Combo:
    case FieldKind::List:
      if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // An empty string means no choice at all, so it becomes a list with no entries, not a list
        // holding one empty entry.
        if (text.empty()) return forms::FieldValue::Choice{};
        return forms::FieldValue::Choice{{text}};
      }
      // Arrays are taken for both Combo and List. A failure to decode one is returned at once and
      // never falls back to text.
      if (value.is_array()) {
        auto texts = decode_list_values(value, field.name);
        if (!texts) return std::unexpected(texts.error());
        return forms::FieldValue::Choice{std::move(*texts)};
      }
      break;
    // Kinds without a case of their own get whatever text the scalar conversion can make.
    default: break;
  }
  if (auto text = scalar_as_text(value)) return std::move(*text);
  return std::unexpected(wrong_value(field.name));
}

ToolError no_such_field(std::string_view name) {
  return ToolError::failure("there is no field named " + quote_text(name) + " (see form_fields)");
}

// The field names in the order Tab visits their widgets; consecutive widgets of one field
// (a radio group's buttons) give one name, a field split across the sequence appears again.
Json list_tab_order_names(const std::vector<forms::FormField>& fields) {
  // The pairs point at the names inside `fields` instead of copying them, so `fields` must outlive
  // this vector. The names are copied only when they go into the JSON array.
  std::vector<std::pair<std::uint64_t, const std::string*>> positions;
  for (const forms::FormField& field : fields) {
    for (const forms::FieldWidget& widget : field.widgets) {
      // A widget that is on no page has no place in the sequence and is left out, so a field with
      // only such widgets is not named.
      if (widget.page) positions.emplace_back(widget.tab_index, &field.name);
    }
  }
  // The tab index decides, and the field name breaks ties so the answer does not depend on the
  // order of `fields`. Widgets "b" and "a" that both have index 4 come out as "a", "b".
  std::ranges::stable_sort(positions, [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : *a.second < *b.second;
  });
  Json names = Json::array();
  const std::string* previous = nullptr;
  for (const auto& [position, name] : positions) {
    // Only the name just before is compared, by its text. The sequence g, g, name, g gives g,
    // name, g.
    if (previous == nullptr || *previous != *name) names.push_back(*name);
    previous = name;
  }
  return names;
}

// Three outcomes must be kept apart by the caller: an error for a value that is not a string, an
// empty optional when the argument is not found, and the text otherwise.
ArgResult<std::optional<std::string>> optional_text_arg(const Json& args, std::string_view key) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return std::optional<std::string>{};
  if (!value->is_string()) return std::unexpected(ToolError::invalid_argument(std::string(key) + " must be a string"));
  return std::optional<std::string>(value->get<std::string>());
}

// Builds the edit without applying it. The call has two forms: with `field`, one field moves by
// `move`; without it, `order` is required and covers the pages. When both are given, `field` wins
// and `order` is not looked at.
ArgResult<EditOperation> tab_order_operation(const std::vector<engine::DocumentSession>& sessions, const Json& args) {
  // The page list is read first, also when a field is moved and the pages do not matter, so a
  // bad `pages` is refused the same way whichever form of the call it comes with.
  const auto pages = resolve_listed_or_all_pages(sessions, args);
  if (!pages) return std::unexpected(pages.error());
  const auto field = optional_text_arg(args, "field");
  if (!field) return std::unexpected(field.error());
  if (*field) {
    const auto move = optional_text_arg(args, "move");
    if (!move) return std::unexpected(move.error());
    // A field given without `move` is moved earlier.
    const std::string direction = move->value_or("earlier");
    if (direction != "earlier" && direction != "later") {
      return std::unexpected(
          ToolError::invalid_argument("move must be earlier or later, not " + quote_text(direction)));
    }
    // The flag is 1 for earlier and 0 for later.
    return EditOperation::SetPageTabOrder{std::move(**field), static_cast<std::uint8_t>(direction == "earlier")};
  }
  const auto order = require_str_arg(args, "order");
  if (!order) return std::unexpected(order.error());
  // Several words share one number: "row" and "rows" both give 0, "annotations" and "unspecified"
  // both give 3. The match is exact, so "Row" is refused.
  static constexpr std::pair<std::string_view, std::uint8_t> kOrders[] = {
      {"row", 0}, {"rows", 0}, {"column", 1}, {"columns", 1}, {"structure", 2}, {"annotations", 3}, {"unspecified", 3}};
  const auto known = std::ranges::find(kOrders, *order, &std::pair<std::string_view, std::uint8_t>::first);
  if (known == std::end(kOrders)) {
    return std::unexpected(
        ToolError::invalid_argument("unknown order " + quote_text(*order) + " (row, column, structure, annotations)"));
  }
  return EditOperation::SetTabOrder{{pages->begin(), pages->end()}, known->second};
}

}  // namespace

ToolResult handle_form_fields(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  Json records = Json::array();
  const std::vector<forms::FormField> fields = current_form_fields(**document);
  // The whole field list goes along with each field, so the list has to stay in place until the
  // loop ends.
  for (const forms::FormField& field : fields) records.push_back(describe_form_field(**document, field, fields));
  // Taken before the answer is built, because `records` is moved into that answer.
  const std::size_t count = records.size();
  return ToolOutputs{Json{{"count", count}, {"fields", std::move(records)}}};
}

ToolResult handle_form_fill(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const Json* values = find_arg(args, "values");
  if (values == nullptr || !values->is_object()) {
    return std::unexpected(ToolError::invalid_argument("values must be an object of field name \u2192 value"));
  }
  // Refusing an empty object guarantees at least one fill below, which `fills.front()` relies on.
  if (values->empty()) return std::unexpected(ToolError::invalid_argument("values is empty"));
  const std::vector<forms::FormField> fields = current_form_fields(**document);
  // Every value is converted before anything changes, so one bad member leaves the form alone.
  std::vector<EditOperation> fills;
  for (const auto& [name, value] : values->items()) {
    // The result points into `fields`, which therefore stays unchanged through the loop. The edit
    // is given the found field's own name, not the text of the caller's key.
    const forms::FormField* field = find_form_field(fields, name);
    if (field == nullptr) return std::unexpected(no_such_field(name));
    auto converted = field_value_for(*field, value);
    if (!converted) return std::unexpected(converted.error());
    fills.emplace_back(EditOperation::FillField{field->name, std::move(*converted)});
  }
  // Must be read before the next statement, which moves out of `fills`.
  const std::size_t filled = fills.size();
  // One value is sent as a plain FillField. Two or more are wrapped in a single Batch, so three
  // values still make one call to apply_document_edit.
  EditOperation operation =
      filled == 1 ? std::move(fills.front()) : EditOperation(EditOperation::Batch{"Fill in form", std::move(fills)});
  auto summary = apply_document_edit(session, args, operation);
  if (!summary) return std::unexpected(summary.error());
  (*summary)["filled"] = filled;
  return ToolOutputs{std::move(*summary)};
}

ToolResult handle_form_reset(ToolSession& session, const Json& args) {
  // Stays nullopt when `fields` is absent, so ClearForm can tell "no list given" from a list the
  // caller named.
  std::optional<std::vector<std::string>> names;
  if (find_arg(args, "fields") != nullptr) {
    const auto listed = require_str_list_arg(args, "fields");
    if (!listed) return std::unexpected(listed.error());
    names.emplace(listed->begin(), listed->end());
  }
  return json_output(apply_document_edit(session, args, EditOperation::ClearForm{std::move(names)}));
}

ToolResult handle_form_delete_field(ToolSession& session, const Json& args) {
  const auto name = require_str_arg(args, "field");
  if (!name) return std::unexpected(name.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // The field list is a temporary that is gone after this condition, so the pointer may be
  // compared with null but must not be kept.
  if (find_form_field(current_form_fields(**document), *name) == nullptr) return std::unexpected(no_such_field(*name));
  return json_output(apply_document_edit(session, args, EditOperation::DeleteField{std::string(*name)}));
}

// Applies the edit and then answers with the resulting order, so a caller sees the effect of a
// move without a second call.
ToolResult handle_form_tab_order(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  auto operation = tab_order_operation(session.engine.sessions, args);
  if (!operation) return std::unexpected(operation.error());
  auto summary = apply_document_edit(session, args, *operation);
  if (!summary) return std::unexpected(summary.error());
  // Looked up afresh, since the names reported must come from the document as it is after the
  // edit.
  const auto after = resolve_document(session.engine.sessions, args);
  if (!after) return std::unexpected(after.error());
  (*summary)["tab_order"] = list_tab_order_names(current_form_fields(**after));
  return ToolOutputs{std::move(*summary)};
}

// The picture file is read here; the engine checks that it is an image and the field a button.
ToolResult handle_form_set_image(ToolSession& session, const Json& args) {
  // The path is resolved and the file read before `field` is looked at, so an unreadable picture
  // is reported ahead of a missing field name.
  const auto text = require_str_arg(args, "path");
  if (!text) return std::unexpected(text.error());
  const auto path = resolve_tool_path(session, *text, false);
  if (!path) return std::unexpected(path.error());
  auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  const auto name = require_str_arg(args, "field");
  if (!name) return std::unexpected(name.error());
  return json_output(
      apply_document_edit(session, args, EditOperation::SetButtonImage{std::string(*name), std::move(*bytes)}));
}

std::span<const HandlerRow> form_handler_rows() {
  // A row may point at a handler defined in another source file, as long as handlers.hpp declares
  // it; form_set_props, form_add_field and form_detect_fields are wired this way.
  static constexpr HandlerRow kRows[] = {
      {"form_fields", handle_form_fields},
      {"form_fill", handle_form_fill},
      {"form_reset", handle_form_reset},
      {"form_set_props", handle_form_set_props},
      {"form_set_image", handle_form_set_image},
      {"form_add_field", handle_form_add_field},
      {"form_delete_field", handle_form_delete_field},
      {"form_tab_order", handle_form_tab_order},
      {"form_detect_fields", handle_form_detect_fields},
  };
  return kRows;
}

}  // namespace quirelet::automation
