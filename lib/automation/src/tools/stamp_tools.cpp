// stamp_custom: a stamp made from a page of a PDF file or from an image file, centred on a point.
#include "handlers.hpp"
#include "new_document_delivery.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/records/comment_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"

namespace quirelet::automation {

// Unlike the base name used for splitting, a leading dot counts too: "logo.v2.png" gives
// "logo.v2", and ".png" gives an empty text.
std::string strip_last_extension(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  return std::string(dot == std::string_view::npos ? file_name : file_name.substr(0, dot));
}

ToolResult handle_stamp_custom(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  // The geometry of the target page, needed below to turn the given point from display into page
  // coordinates.
  const render::PageGeometry geometry = render::page_geometry((*document)->inspection.pages[*page]);
  const auto text = require_str_arg(args, "path");
  if (!text) return std::unexpected(text.error());
  const auto path = resolve_tool_path(session, *text, false);
  if (!path) return std::unexpected(path.error());
  // Not const, because the content is moved into the stamp below without copying a possibly large
  // file.
  auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  const std::string file_name = path->has_filename() ? convert_path_to_text(path->filename()) : std::string();
  const auto name = get_str_arg(args, "name");
  if (!name) return std::unexpected(name.error());
  const auto at = require_point_arg(args, "at", "a stamp (its centre)");
  if (!at) return std::unexpected(at.error());
  const auto file_page = get_int_arg(args, "file_page");
  if (!file_page) return std::unexpected(file_page.error());
  const auto author = get_str_arg(args, "author");
  if (!author) return std::unexpected(author.error());
  const Point centre = geometry.to_pdf_point(*at);
  // File pages are counted from 1 and the source from 0: 3 becomes 2. An absent number, 0 and
  // negative ones all select the first page. The inner value is read only when it is greater than
  // 1, and so only when it was given.
  const std::uint64_t source_page = file_page->value_or(1) > 1 ? static_cast<std::uint64_t>(**file_page - 1) : 0;
  // Without a name argument the stamp is called after its file, less the extension. The same
  // converted centre fills both of the last two fields.
  engine::EditOperation::AddStamp stamp{
      *name ? std::string(**name) : strip_last_extension(file_name),
      engine::StampSource{file_name, std::move(*bytes), source_page},
      std::string(author->value_or("Vellumor")),
      *page,
      {centre[0], centre[1]},
      {centre[0], centre[1]},
  };
  // All arguments have been read by now, so a bad one leaves the document unedited.
  return json_output(apply_document_edit(session, args, stamp));
}

std::span<const HandlerRow> stamp_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"stamp_custom", handle_stamp_custom},
  };
  return kRows;
}

}  // namespace quirelet::automation
