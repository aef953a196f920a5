// doc_create: a new, unsaved document made from nothing, from image files or from text, and
// opened at once.
#include <algorithm>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/created_documents.hpp"
#include "quirelet/engine/new_documents.hpp"

namespace quirelet::automation {
namespace {

// Upper bound for one blank document; larger requests are cut to it, not refused.
constexpr std::int64_t kMaxBlankPages = 10000;

// What each of the three builders hands to handle_doc_create: the finished PDF and the name it
// gets when the caller passes none.
struct CreatedBytes {
  std::string default_name;
  base::SharedBytes bytes;
};

// The image's name up to its last dot (the whole name when it has none).
std::string image_stem(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// `text` wins over `path`: when both are given the file isn't opened, though `path` must still be
// a string. With neither, the call fails.
std::expected<CreatedBytes, ToolError> create_from_text(ToolSession& session, const Json& args) {
  const Json* text = find_arg(args, "text");
  if (text != nullptr && !text->is_string())
    return std::unexpected(ToolError::invalid_argument("text must be a string"));
  const auto path = get_str_arg(args, "path");
  if (!path) return std::unexpected(path.error());
  // Used for inline text, which ends up as "Text.pdf". A file replaces it with its own stem, so
  // "notes.txt" gives "notes.pdf". The engine receives the stem too.
  std::string stem = "Text";
  std::string content;
  if (text != nullptr) {
    content = text->get<std::string>();
  } else {
    if (!*path) return std::unexpected(ToolError::invalid_argument("text needs `text` or `path`"));
    const auto resolved = resolve_tool_path(session, **path, false);
    if (!resolved) return std::unexpected(resolved.error());
    auto read = read_whole_file(*resolved);
    if (!read) return std::unexpected(read.error());
    stem = resolved->stem().string();
    // The conversion has no error to check, so a file with bytes that aren't valid UTF-8 isn't
    // refused at this step.
    content = base::utf8_lossy(read->span());
  }
  auto bytes = engine::create_text_document(session.engine.clock, stem, content);
  if (!bytes) return std::unexpected(ToolError::from_engine_error(bytes.error()));
  return CreatedBytes{stem + ".pdf", std::move(*bytes)};
}

// Checks `dpi` before opening a file, then reads the images in the order given. All of them are
// held in memory until the PDF is built, and the first path that can't be resolved or read ends
// the call with nothing created.
std::expected<CreatedBytes, ToolError> create_from_images(ToolSession& session, const Json& args) {
  std::optional<double> dpi;
  if (const Json* given = find_arg(args, "dpi")) {
    dpi = json_finite_number(*given);
    if (!dpi) return std::unexpected(ToolError::invalid_argument("dpi must be a number"));
  }
  const auto paths = require_str_list_arg(args, "paths");
  if (!paths) return std::unexpected(paths.error());
  std::vector<engine::ImageInput> files;
  for (const std::string_view text : *paths) {
    const auto resolved = resolve_tool_path(session, text, false);
    if (!resolved) return std::unexpected(resolved.error());
    auto read = read_whole_file(*resolved);
    if (!read) return std::unexpected(read.error());
    // Just the file name without its folders is kept, as it serves for naming; the contents are
    // copied, so the read buffer can go.
    files.push_back({resolved->filename().string(), {read->span().begin(), read->span().end()}});
  }
  auto bytes = session.engine.create_image_pdf(files, dpi);
  if (!bytes) return std::unexpected(ToolError::from_engine_error(bytes.error()));
  // One image lends its name, so "scan.png" gives "scan.pdf"; several share "Images.pdf". The size
  // test also guards front(), which needs a nonempty list.
  std::string name = files.size() == 1 ? image_stem(files.front().name) + ".pdf" : "Images.pdf";
  return CreatedBytes{std::move(name), std::move(*bytes)};
}

std::expected<CreatedBytes, ToolError> create_blank(ToolSession& session, const Json& args) {
  std::int64_t count = 1;
  if (const Json* pages = find_arg(args, "pages")) {
    const auto number = json_int(*pages);
    if (!number) return std::unexpected(ToolError::invalid_argument("pages must be an integer"));
    // Brings the count into 1 to 10000: 0 becomes 1 and 25000 becomes 10000. This also keeps the
    // later cast to unsigned from seeing a negative number.
    count = std::clamp<std::int64_t>(*number, 1, kMaxBlankPages);
  }
  const auto width = get_number_arg(args, "width");
  if (!width) return std::unexpected(width.error());
  const auto height = get_number_arg(args, "height");
  if (!height) return std::unexpected(height.error());
  // The defaults are US Letter in points, 8.5 by 11 inches. Each side falls back by itself, so a
  // width of 300 alone gives a page of 300 by 792.
  auto bytes = engine::create_blank_document(session.engine.clock, static_cast<std::uint64_t>(count),
                                             width->value_or(612), height->value_or(792));
  if (!bytes) return std::unexpected(ToolError::from_engine_error(bytes.error()));
  return CreatedBytes{"Untitled.pdf", std::move(*bytes)};
}

}  // namespace

// Picks a builder by `from`, opens the bytes it returns and answers with a summary of the opened
// document. The source words are matched exactly, so "Blank" is an unknown source.
ToolResult handle_doc_create(ToolSession& session, const Json& args) {
  const auto from = require_str_arg(args, "from");
  if (!from) return std::unexpected(from.error());
  // Starts out as an empty value, not an error, so each branch below must either assign it or
  // return; otherwise an empty document would be passed on.
  std::expected<CreatedBytes, ToolError> created;
  if (*from == "blank") {
    created = create_blank(session, args);
  } else if (*from == "images") {
    created = create_from_images(session, args);
  } else if (*from == "text") {
    created = create_from_text(session, args);
  } else {
    return std::unexpected(ToolError::invalid_argument("unknown source " + std::string(*from)));
  }
  if (!created) return std::unexpected(created.error());
  // Read after the build: a wrongly typed name drops the built document.
  const auto name = get_str_arg(args, "name");
  if (!name) return std::unexpected(name.error());
  // A given name is used as it stands, with no ".pdf" added here, whereas the default names
  // already end in it.
  const auto id = open_created_document(session.engine, *name ? std::string(**name) : created->default_name,
                                        std::move(created->bytes));
  if (!id) return std::unexpected(ToolError::from_open_error(id.error()));
  // Opening returns just an id, so the document is looked up again for the summary, and the null
  // check guards the dereference that follows.
  const engine::DocumentSession* document = session.engine.find(*id);
  if (document == nullptr) return std::unexpected(ToolError::failure("the document vanished"));
  return ToolOutputs{summarize_document(*document)};
}

// All three sources share this one row, since handle_doc_create chooses between them itself.
std::span<const HandlerRow> create_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"doc_create", handle_doc_create},
  };
  return kRows;
}

}  // namespace quirelet::automation
