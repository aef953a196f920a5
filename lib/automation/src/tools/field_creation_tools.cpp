// form_add_field: the kind and its settings read from the arguments, the rectangle mapped from
// the displayed page into PDF space, and the name the new field received; form_detect_fields:
// the fields suggested for flat pages, added unless asked not to.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/form_field_record.hpp"
#include "quirelet/automation/records/listing_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/engine/field_detection.hpp"

namespace quirelet::automation {
namespace {

// A missing argument gives an empty list, while one that is present but is no list of strings is
// an error. The items are copied into strings the field kind can own.
ArgResult<std::vector<std::string>> read_options_arg(const Json& args) {
  if (find_arg(args, "options") == nullptr) return std::vector<std::string>{};
  const auto listed = require_str_list_arg(args, "options");
  if (!listed) return std::unexpected(listed.error());
  return std::vector<std::string>(listed->begin(), listed->end());
}

// Folds the three outcomes of a boolean argument into two: a wrong type stays an error, and an
// absent flag becomes false.
ArgResult<bool> flag_arg(const Json& args, std::string_view key) {
  const auto value = get_bool_arg(args, key);
  if (!value) return std::unexpected(value.error());
  return value->value_or(false);
}

// Absence stays visible as an empty optional, so each caller picks its own default: "Choice1" for
// a radio export value, empty text for a button caption, and no value at all for the group and the
// field name.
ArgResult<std::optional<std::string>> text_arg(const Json& args, std::string_view key) {
  const auto value = get_str_arg(args, key);
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::optional<std::string>{};
  return std::optional<std::string>(std::string(**value));
}

// Only the arguments of the chosen kind are read.
ArgResult<forms::NewFieldKind> read_field_kind(const Json& args) {
  const auto type = require_str_arg(args, "type");
  if (!type) return std::unexpected(type.error());
  if (*type == "text") {
    const auto multiline = flag_arg(args, "multiline");
    if (!multiline) return std::unexpected(multiline.error());
    return forms::NewFieldKind::Text{*multiline};
  }
  if (*type == "date") return forms::NewFieldKind::Date{};
  if (*type == "list" || *type == "combo") {
    auto options = read_options_arg(args);
    if (!options) return std::unexpected(options.error());
    // List and combo differ just in the flag they take, so a "multi_select" given for a combo is
    // neither read nor checked.
    const auto flag = flag_arg(args, *type == "list" ? "multi_select" : "editable");
    if (!flag) return std::unexpected(flag.error());
    if (*type == "list") return forms::NewFieldKind::ListBox{std::move(*options), *flag};
    return forms::NewFieldKind::Dropdown{std::move(*options), *flag};
  }
  if (*type == "radio") {
    auto group = text_arg(args, "group");
    if (!group) return std::unexpected(group.error());
    auto export_value = text_arg(args, "export");
    if (!export_value) return std::unexpected(export_value.error());
    // A missing group is passed on as an empty optional, not as an error, and leaves the choice of
    // group to the edit.
    return forms::NewFieldKind::Radio{export_value->value_or("Choice1"), std::move(*group)};
  }
  if (*type == "image") return forms::NewFieldKind::Image{};
  if (*type == "button") {
    auto caption = text_arg(args, "caption");
    if (!caption) return std::unexpected(caption.error());
    return forms::NewFieldKind::Button{caption->value_or("")};
  }
  if (*type == "checkbox") return forms::NewFieldKind::CheckBox{};
  if (*type == "signature") return forms::NewFieldKind::Signature{};
  return std::unexpected(ToolError::invalid_argument("unknown field type " + quote_text(*type)));
}

// Taken before a field is added, so that the new one can be told apart afterwards.
std::vector<std::string> collect_field_names(const engine::DocumentSession& document) {
  std::vector<std::string> names;
  for (const forms::FormField& field : current_form_fields(document)) names.push_back(field.name);
  return names;
}

}  // namespace

// The arguments are checked before the edit, so a bad one leaves the document unchanged. Once the
// edit has been applied the call succeeds, even when the new field can't be found again.
ToolResult handle_form_add_field(ToolSession& session, const Json& args) {
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  auto kind = read_field_kind(args);
  if (!kind) return std::unexpected(kind.error());
  const auto shown = get_four_numbers_arg(args, "rect");
  // A rectangle that is missing and one that does not hold four numbers get the same error, since
  // a new field can't do without it.
  if (!shown || !*shown) return std::unexpected(ToolError::rect_shape());
  // The page index needs no range check here because resolve_page has already accepted it for the
  // same arguments.
  const Rect rect = render::page_geometry((*document)->inspection.pages[*page]).to_pdf_rect(**shown);
  // Both sides must measure at least 1 in PDF space, so a width of 0.5 is refused. Writing the
  // tests as !(x >= 1) instead of x < 1 also refuses a side that is not a number, as comparisons
  // with NaN are false.
  if (!(rect[2] - rect[0] >= 1) || !(rect[3] - rect[1] >= 1))
    return std::unexpected(ToolError::invalid_argument("rect is empty"));

  // This has to run before apply_document_edit; taken later, the list would already hold the new
  // name and nothing would count as added.
  const std::vector<std::string> before = collect_field_names(**document);
  auto name = text_arg(args, "name");
  if (!name) return std::unexpected(name.error());
  // Asked here because the kind is moved into the operation below and must not be inspected after
  // that.
  const bool radio = kind->get_if<forms::NewFieldKind::Radio>() != nullptr;

  engine::EditOperation operation =
      engine::EditOperation::AddField{std::move(*name), std::move(*kind), *page, {rect[0], rect[1], rect[2], rect[3]}};
  auto summary = apply_document_edit(session, args, operation);
  if (!summary) return std::unexpected(summary.error());

  // Stays null when the document can't be resolved again or no field is found. The edit has
  // already been made by then, so this is reported in the summary and not as a failure.
  Json field = nullptr;
  // Resolved a second time so that the field list is the one that follows the edit.
  const auto after = resolve_document(session.engine.sessions, args);
  if (after) {
    // The lookups go by the names of the services that define them (new_field_names,
    // find_group_field); the group is read only for a radio button, the one kind that has one.
    const std::vector<forms::FormField> fields = current_form_fields(**after);
    const std::vector<std::string> added = new_field_names(fields, before);
    // `created` points into `fields`, which therefore has to stay alive until the name is copied
    // out. It is null when no name was added, and a radio button then still goes through the group
    // lookup.
    const forms::FormField* created = added.empty() ? nullptr : find_form_field(fields, added.front());
    if (const forms::FormField* found = radio ? find_group_field(created, args, fields) : created) field = found->name;
  }
  (*summary)["field"] = std::move(field);
  return ToolOutputs{std::move(*summary)};
}

// Rounds to the nearest hundredth: 12.3456 becomes 1234.56, then 1235, then 12.35. It affects the
// reported rectangles and not the fields that are added.
Json two_decimals(double value) {
  return json_number(std::round(value * 100) / 100);
}

// Detection runs first and its candidates form the reply whether or not they are added. The adding
// edit is not given these candidates: it gets the same document id and pages.
ToolResult handle_form_detect_fields(ToolSession& session, const Json& args) {
  std::vector<std::uint64_t> pages;
  const auto listed = get_int_list_arg(args, "pages");
  if (!listed) return std::unexpected(listed.error());
  // The first read checks the argument's shape and tells absent from given; resolve_page_list then
  // turns it into page indices. Without the argument, `pages` stays empty.
  if (*listed) {
    const auto indices = resolve_page_list(session.engine.sessions, args);
    if (!indices) return std::unexpected(indices.error());
    pages.assign(indices->begin(), indices->end());
  }
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const std::uint64_t id = (*document)->id;
  const std::vector<engine::DetectedField> candidates = engine::detect_fields_on_pages(session.engine, id, pages);
  Json fields = Json::array();
  for (const engine::DetectedField& candidate : candidates) {
    // The page index is shifted to count from 1, and the rectangle is listed as x0, y0, x1, y1.
    fields.push_back(Json{{"kind", candidate.check_box ? "checkbox" : "text"},
                          {"name", candidate.name},
                          {"page", candidate.page + 1},
                          {"rect", Json::array({two_decimals(candidate.rect.x0), two_decimals(candidate.rect.y0),
                                                two_decimals(candidate.rect.x1), two_decimals(candidate.rect.y1)})}});
  }
  // A value that is no boolean stops the call here, ahead of the edit, so nothing is added on a
  // malformed request.
  const auto add = get_bool_arg(args, "add");
  if (!add) return std::unexpected(add.error());
  // An absent "add" counts as true. With no candidates the edit is skipped, so the document is not
  // touched for nothing.
  if (add->value_or(true) && !candidates.empty()) {
    const auto added = engine::detect_form_fields_edit(session.engine, id, pages);
    if (!added) return std::unexpected(ToolError::from_engine_error(added.error()));
  }
  return ToolOutputs{Json{{"fields", std::move(fields)}}};
}

}  // namespace quirelet::automation
