// page_insert_file and page_insert_blank: pages added at a 1-based position as one undo step.
#include <cmath>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"

namespace quirelet::automation {
namespace {

// Limits for each side in points, both ends allowed. The error text in handle_page_insert_blank
// spells out the same numbers, so the two have to change together.
constexpr double kMinPageSide = 1;
constexpr double kMaxPageSide = 14400;

// 1-based page numbers of another file as 0-based indices.
ArgResult<engine::PageList> take_page_indices(std::vector<std::int64_t> numbers) {
  // The numbers refer to the file being inserted, not to the open document, and are not compared
  // with that file's page count here.
  auto indices = convert_page_numbers_to_indices(numbers);
  if (!indices) return std::unexpected(indices.error());
  return engine::PageList(indices->begin(), indices->end());
}

// The displayed size of the page the new one sits next to; US Letter for a document without pages.
engine::PageSize neighbour_size(const engine::DocumentSession& document, std::size_t at) {
  const auto& pages = document.inspection.pages;
  if (pages.empty()) return {};
  // Takes the page just before the insertion point: at 3 gives index 2. At 0 there is none before,
  // so index 0 is used and the unsigned subtraction cannot wrap; the outer min holds a position
  // past the end to the last page.
  const render::PageInfo& page = pages[std::min(at == 0 ? 0 : at - 1, pages.size() - 1)];
  return {page.width, page.height};
}

// Absent or null keeps `fallback`; any finite number replaces it.
ArgResult<double> side_arg(const Json& args, std::string_view key, double fallback) {
  const Json* value = find_arg(args, key);
  if (value == nullptr) return fallback;
  // The limits on a side are not tested here; the caller does that once both sides are known.
  if (const auto number = json_finite_number(*value)) return *number;
  return std::unexpected(ToolError::invalid_argument(std::string(key) + " must be a number"));
}

}  // namespace

ToolResult handle_page_insert_file(ToolSession& session, const Json& args) {
  const auto at = read_insert_position(session.engine.sessions, args, "at");
  if (!at) return std::unexpected(at.error());
  const auto text = require_str_arg(args, "path");
  if (!text) return std::unexpected(text.error());
  const auto path = resolve_tool_path(session, *text, false);
  if (!path) return std::unexpected(path.error());
  auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  auto numbers = get_int_list_arg(args, "pages");
  if (!numbers) return std::unexpected(numbers.error());
  // Stays without a value when no pages are given, which keeps a missing selection distinct from a
  // list.
  std::optional<engine::PageList> pages;
  if (*numbers) {
    auto indices = take_page_indices(std::move(**numbers));
    if (!indices) return std::unexpected(indices.error());
    pages = std::move(*indices);
  }
  // The operation carries the file's bytes and only the last part of its path, so reports/a.pdf is
  // passed on as a.pdf and the edit does not need the file again.
  engine::EditOperation::InsertPagesFromFile insert;
  insert.file_name = path->has_filename() ? convert_path_to_text(path->filename()) : std::string();
  insert.source_pages = std::move(pages);
  insert.bytes = std::move(*bytes);
  insert.position = *at;
  return json_output(apply_document_edit(session, args, std::move(insert)));
}

ToolResult handle_page_insert_blank(ToolSession& session, const Json& args) {
  const auto at = read_insert_position(session.engine.sessions, args, "at");
  if (!at) return std::unexpected(at.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // Worked out before the sides are read, so a call may give just one of them and take the other
  // from the neighbouring page.
  const engine::PageSize fallback = neighbour_size(**document, *at);
  const auto width = side_arg(args, "width", fallback.width);
  if (!width) return std::unexpected(width.error());
  const auto height = side_arg(args, "height", fallback.height);
  if (!height) return std::unexpected(height.error());
  // Runs on the final values, so an inherited side is held to the limits as well: next to a page
  // 20000 points wide, a call without width is refused.
  for (const double side : {*width, *height}) {
    if (side < kMinPageSide || side > kMaxPageSide) {
      return std::unexpected(ToolError::invalid_argument("width and height must be between 1 and 14400 points"));
    }
  }
  return json_output(apply_document_edit(
      session, args, engine::EditOperation::InsertBlankPage{*at, engine::PageSize{*width, *height}}));
}

std::span<const HandlerRow> insert_handler_rows() {
  // The span returned below points into this array, which is static so that it outlives the call.
  static constexpr HandlerRow kRows[] = {
      {"page_insert_file", handle_page_insert_file},
      {"page_insert_blank", handle_page_insert_blank},
  };
  return kRows;
}

}  // namespace quirelet::automation
