// doc_header_footer, doc_watermark, doc_background and doc_remove_marks: each turns its
// arguments into one page-stamp edit of the document, one undoable step.
#include <algorithm>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"

namespace quirelet::automation {
namespace {

using Op = engine::EditOperation;

template <class T>
ArgResult<T> number_or(const Json& args, std::string_view key, T fallback) {
  // A value that cannot be read is an error, and only an absent one takes the fallback. T is
  // deduced from the fallback, so callers write 1.0 and not 1: a plain 1 would make the result an
  // int and cut off fractions.
  const auto value = get_number_arg(args, key);
  if (!value) return std::unexpected(value.error());
  return value->value_or(fallback);
}

// An explicit null counts as absent and gives the fallback. A string that does not parse is an
// error and never falls back quietly.
ArgResult<annot::RgbColor> get_colour_arg_or(const Json& args, annot::RgbColor fallback) {
  const Json* value = find_arg(args, "color");
  if (value == nullptr || value->is_null()) return fallback;
  if (!value->is_string()) return std::unexpected(ToolError::invalid_argument("color must be a string"));
  const auto colour = parse_colour(value->get_ref<const std::string&>());
  if (!colour) return std::unexpected(colour.error());
  return annot::RgbColor{(*colour)[0], (*colour)[1], (*colour)[2]};
}

// Has three outcomes: no value when file is absent or null, a source holding the file's bytes, or
// an error. Callers must check for the error before they look at the optional inside.
ArgResult<std::optional<engine::StampSource>> get_picture_file_arg(const ToolSession& session, const Json& args) {
  const Json* file = find_arg(args, "file");
  if (file == nullptr || file->is_null()) return std::nullopt;
  if (!file->is_string()) return std::unexpected(ToolError::invalid_argument("file must be a string"));
  const auto path = resolve_tool_path(session, file->get_ref<const std::string&>(), false);
  if (!path) return std::unexpected(path.error());
  auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  // file_page is looked at only when a file was given. Without one the function has already
  // returned.
  const Json* page = find_arg(args, "file_page");
  std::int64_t number = 1;
  if (page != nullptr && !page->is_null()) {
    const auto value = json_int(*page);
    if (!value) return std::unexpected(ToolError::invalid_argument("file_page must be an integer"));
    number = *value;
  }
  const std::string name = path->has_filename() ? convert_path_to_text(path->filename()) : std::string();
  // The 1-based file_page becomes an index: 3 gives 2. Zero and negative numbers give 0, the first
  // page, and the comparison keeps them from wrapping round in the unsigned cast.
  return engine::StampSource{name, std::move(*bytes), number > 1 ? static_cast<std::uint64_t>(number - 1) : 0};
}

ArgResult<Op> watermark(const ToolSession& session, const Json& args, engine::PageList pages, bool replace) {
  // The picture slot comes after the options here, but before them in SetBackground. Both are
  // filled by position, so take care when copying one line to the other.
  Op::SetWatermark op{std::move(pages), {}, std::nullopt, replace};
  // The picture is read before the text because it decides whether text is required: without a
  // picture there would be nothing to draw, while with one the text may be left out and becomes
  // empty.
  auto picture = get_picture_file_arg(session, args);
  if (!picture) return std::unexpected(picture.error());
  op.picture = std::move(*picture);
  if (!op.picture) {
    const auto text = require_str_arg(args, "text");
    if (!text) return std::unexpected(text.error());
    op.options.text = std::string(*text);
  } else {
    const auto text = get_str_arg(args, "text");
    if (!text) return std::unexpected(text.error());
    op.options.text = std::string(text->value_or(""));
  }
  const auto scale = number_or(args, "scale", 0.5);
  if (!scale) return std::unexpected(scale.error());
  // The scale is held between 0.01 and 1, so 0 becomes 0.01 and 3 becomes 1. Font size, opacity
  // and rotation are handed on as given.
  op.options.scale = std::clamp(*scale, 0.01, 1.0);
  const auto size = number_or(args, "font_size", 0.0);
  if (!size) return std::unexpected(size.error());
  op.options.font_size = *size;
  const auto colour = get_colour_arg_or(args, {0.6, 0.6, 0.6});
  if (!colour) return std::unexpected(colour.error());
  op.options.color = *colour;
  const auto opacity = number_or(args, "opacity", 0.5);
  if (!opacity) return std::unexpected(opacity.error());
  op.options.opacity = *opacity;
  const auto rotation = number_or(args, "rotation", 45.0);
  if (!rotation) return std::unexpected(rotation.error());
  op.options.rotation = *rotation;
  const auto behind = get_bool_arg(args, "behind");
  if (!behind) return std::unexpected(behind.error());
  op.options.behind = behind->value_or(false);
  // Wrapped in the general operation type so that all four builders return the same thing and
  // page_stamp_edit can choose between them in one expression.
  return Op(std::move(op));
}

// The colour is white unless given and is set even when a picture is supplied, so the operation
// can carry both. Neither is required.
ArgResult<Op> background(const ToolSession& session, const Json& args, engine::PageList pages, bool replace) {
  Op::SetBackground op{std::move(pages), std::nullopt, {}, replace};
  const auto colour = get_colour_arg_or(args, {1, 1, 1});
  if (!colour) return std::unexpected(colour.error());
  op.options.color = *colour;
  const auto opacity = number_or(args, "opacity", 1.0);
  if (!opacity) return std::unexpected(opacity.error());
  op.options.opacity = *opacity;
  const auto scale = number_or(args, "scale", 1.0);
  if (!scale) return std::unexpected(scale.error());
  op.options.scale = std::clamp(*scale, 0.01, 1.0);
  auto picture = get_picture_file_arg(session, args);
  if (!picture) return std::unexpected(picture.error());
  op.picture = std::move(*picture);
  return Op(std::move(op));
}

ArgResult<Op> header_footer(const Json& args, engine::PageList pages, bool replace) {
  Op::SetHeaderFooter op{std::move(pages), {}, replace};
  engine::HeaderFooterOptions& o = op.options;
  // Each key is paired with a pointer into op.options, so the loop writes straight into the
  // operation. The pointers hold only while op stays where it is, which is why op is moved only at
  // the end.
  const std::pair<std::string_view, std::string*> boxes[] = {
      {"header_left", &o.left_header}, {"header_center", &o.center_header}, {"header_right", &o.right_header},
      {"footer_left", &o.left_footer}, {"footer_center", &o.center_footer}, {"footer_right", &o.right_footer},
  };
  for (const auto& [key, box] : boxes) {
    const Json* value = find_arg(args, key);
    // An absent or null box keeps the value the options start with. It is not an error, even if
    // all six are missing.
    if (value == nullptr || value->is_null()) continue;
    if (!value->is_string())
      return std::unexpected(ToolError::invalid_argument(std::string(key) + " must be a string"));
    *box = value->get<std::string>();
  }
  const auto size = number_or(args, "font_size", 8.0);
  if (!size) return std::unexpected(size.error());
  o.font_size = *size;
  const auto colour = get_colour_arg_or(args, {0, 0, 0});
  if (!colour) return std::unexpected(colour.error());
  o.color = *colour;
  if (const Json* margins = find_arg(args, "margins"); margins != nullptr && margins->is_array()) {
    const std::vector<double> numbers = collect_json_numbers(*margins);
    if (numbers.size() != 4) return std::unexpected(ToolError::invalid_argument("margins must be 4 numbers"));
    // The order is top, bottom, left, right: [36, 40, 72, 50] gives 36 at the top, 40 at the
    // bottom, 72 on the left and 50 on the right.
    o.margin_top = numbers[0];
    o.margin_bottom = numbers[1];
    o.margin_left = numbers[2];
    o.margin_right = numbers[3];
  }
  const auto start = get_int_arg(args, "start_number");
  if (!start) return std::unexpected(start.error());
  // Without start_number the options keep their own first number. A given one is held between 1
  // and the largest unsigned 32-bit value, so -4 becomes 1.
  if (*start) o.first_number = static_cast<std::uint64_t>(std::clamp<std::int64_t>(**start, 1, 4294967295));
  return Op(std::move(op));
}

// The operation holds just the kind of mark, with no page list, so the pages argument does not
// narrow what is removed.
ArgResult<Op> remove_marks(const Json& args) {
  const auto kind = require_str_arg(args, "kind");
  if (!kind) return std::unexpected(kind.error());
  if (*kind == "header_footer") return Op(Op::RemovePageStamps{engine::StampKind::HeaderFooter});
  if (*kind == "watermark") return Op(Op::RemovePageStamps{engine::StampKind::Watermark});
  if (*kind == "background") return Op(Op::RemovePageStamps{engine::StampKind::Background});
  return std::unexpected(ToolError::invalid_argument("unknown kind " + std::string(*kind)));
}

// The steps common to all four tools: find the document, read pages and replace, let the matching
// builder make the operation, apply it. Building comes before applying, so an argument error
// leaves the document as it was. Pages and replace are checked for doc_remove_marks too, although
// its builder does not receive them.
std::expected<Json, ToolError> page_stamp_edit(ToolSession& session, std::string_view tool, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  auto indices = resolve_listed_or_all_pages(session.engine.sessions, args);
  if (!indices) return std::unexpected(indices.error());
  engine::PageList pages(indices->begin(), indices->end());
  const Json* replace_arg = find_arg(args, "replace");
  if (replace_arg != nullptr && !replace_arg->is_null() && !replace_arg->is_boolean())
    return std::unexpected(ToolError::invalid_argument("replace must be true or false"));
  // Absent and null both mean false; other non-boolean values were refused just above.
  const bool replace = replace_arg != nullptr && replace_arg->is_boolean() && replace_arg->get<bool>();
  // Just one branch of the chain runs, so pages is moved at most once. The last branch takes
  // whatever name is left over, so a new tool needs its own test ahead of it.
  ArgResult<Op> operation = tool == "doc_watermark"       ? watermark(session, args, std::move(pages), replace)
                            : tool == "doc_background"    ? background(session, args, std::move(pages), replace)
                            : tool == "doc_header_footer" ? header_footer(args, std::move(pages), replace)
                                                          : remove_marks(args);
  if (!operation) return std::unexpected(operation.error());
  return apply_document_edit(session, args, std::move(*operation));
}

}  // namespace

// The tool name must be spelled exactly as in the chain inside page_stamp_edit, since a name that
// matches none of its tests is handled as mark removal.
ToolResult handle_page_stamp_tool(ToolSession& session, std::string_view tool, const Json& args) {
  return json_output(page_stamp_edit(session, tool, args));
}

// A handler in the table receives a session and arguments but not the name it was called by. This
// wrapper and the three after it supply that name.
ToolResult handle_doc_header_footer(ToolSession& session, const Json& args) {
  return handle_page_stamp_tool(session, "doc_header_footer", args);
}
ToolResult handle_doc_watermark(ToolSession& session, const Json& args) {
  return handle_page_stamp_tool(session, "doc_watermark", args);
}
ToolResult handle_doc_background(ToolSession& session, const Json& args) {
  return handle_page_stamp_tool(session, "doc_background", args);
}
ToolResult handle_doc_remove_marks(ToolSession& session, const Json& args) {
  return handle_page_stamp_tool(session, "doc_remove_marks", args);
}

// The span points at a static table, so it stays valid for as long as the program runs.
std::span<const HandlerRow> page_stamp_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"doc_header_footer", handle_doc_header_footer},
      {"doc_watermark", handle_doc_watermark},
      {"doc_background", handle_doc_background},
      {"doc_remove_marks", handle_doc_remove_marks},
  };
  return kRows;
}

}  // namespace quirelet::automation
