// Ending a document's edits: doc_save writes it (in place as an update, elsewhere in full) and
// doc_close takes it out of the session, refusing to drop unsaved changes unasked.
#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/output_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"

namespace quirelet::automation {
namespace {

// The components of a path written either way round, without empty and "." components.
std::vector<std::string> path_components(const std::string& text) {
  std::vector<std::string> components;
  std::string current;
  // Ends the component being gathered. Doubled separators leave an empty one, which is dropped,
  // but ".." is kept as an ordinary component and is not folded into its parent.
  const auto flush = [&] {
    if (!current.empty() && current != ".") components.push_back(current);
    current.clear();
  };
  for (const char c : text) {
    if (c == '/' || c == '\\') {
      flush();
    } else {
      current += c;
    }
  }
  // The last component has no separator after it, so without this call the file name itself would
  // be lost.
  flush();
  return components;
}

// Compares by spelling alone, without touching the disk: "docs\a.pdf" equals "docs/./a.pdf", but
// links are not followed and letter case counts. Whether a path starts with a separator is
// compared apart, because the component lists of "/docs/a.pdf" and "docs/a.pdf" are equal.
bool same_file_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  const bool a_rooted = !a.empty() && (a.native().front() == '/' || a.native().front() == '\\');
  const bool b_rooted = !b.empty() && (b.native().front() == '/' || b.native().front() == '\\');
  return a_rooted == b_rooted && path_components(convert_path_to_text(a)) == path_components(convert_path_to_text(b));
}

std::expected<Json, ToolError> save_document(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // The id and path are copied out now, since the flattening and the reload below both change the
  // open document.
  const std::uint64_t id = (*document)->id;
  const std::optional<std::filesystem::path> own_path = (*document)->path;

  std::filesystem::path target;
  const Json* path = find_arg(args, "path");
  if (path == nullptr) {
    if (!own_path) return std::unexpected(ToolError::failure("the document has never been saved: pass a path"));
    target = *own_path;
  } else if (!path->is_string()) {
    return std::unexpected(ToolError::invalid_argument("path must be a string"));
  } else {
    // The last argument is true for paths that will be written; the tools that read an input file
    // pass false.
    auto resolved = resolve_tool_path(session, path->get_ref<const std::string&>(), true);
    if (!resolved) return std::unexpected(resolved.error());
    target = std::move(*resolved);
  }
  // A document with no path of its own counts as going elsewhere, so it is written in full by
  // default.
  const bool differs = !own_path || !same_file_path(target, *own_path);

  // The target only sets the default: an explicit full argument wins both ways, so a save in place
  // can be full and a save elsewhere can be an update.
  bool full = differs;
  if (const Json* given = find_arg(args, "full")) {
    if (!given->is_boolean()) return std::unexpected(ToolError::invalid_argument("full must be true or false"));
    full = given->get<bool>();
  }
  const auto flatten = get_bool_arg(args, "flatten_fill_sign");
  if (!flatten) return std::unexpected(flatten.error());
  // Flattening has to come before the bytes are taken, or the written file would lack it. It is an
  // edit of the open document, and nothing here takes it back if a later step fails.
  if (flatten->value_or(false)) {
    auto flattened = apply_document_edit(session, args, engine::EditOperation::FlattenFillAndSign{});
    if (!flattened) return std::unexpected(flattened.error());
  }

  // Some damaged files can only be written anew, whichever way was asked for.
  const bool incremental = !full && !session.engine.document_bytes_rewritten(id);
  auto bytes = full ? session.engine.save_rewritten(id) : session.engine.document_bytes(id);
  if (!bytes) return std::unexpected(ToolError::from_engine_error(bytes.error()));
  // Read before the reload below, which starts the document afresh from the written bytes.
  const std::optional<std::string> note = full ? std::nullopt : session.engine.earlier_revision_note(id);
  // The file is written before the session is touched: if writing fails, the function returns
  // without reloading and the open document keeps its unsaved edits.
  if (auto written = atomic_write(target, bytes->span()); !written) return std::unexpected(written.error());
  // Taken here because the bytes are moved away in the next step.
  const std::size_t length = bytes->size();
  // Passing the target along with the bytes ties the reloaded document to the file just written.
  if (auto saved = session.engine.reload_from_bytes(id, std::move(*bytes), target); !saved) {
    return std::unexpected(ToolError::from_engine_error(saved.error()));
  }
  // Looked up afresh so that the summary describes the reloaded document and not the state before
  // it.
  const auto after = resolve_document(session.engine.sessions, args);
  if (!after) return std::unexpected(after.error());
  Json result{{"bytes", length},
              {"document", summarize_document(**after)},
              {"incremental", incremental},
              {"path", convert_path_to_text(target)}};
  if (note) result["note"] = *note;
  return result;
}

std::expected<Json, ToolError> close_document(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto discard = get_bool_arg(args, "discard_changes");
  if (!discard) return std::unexpected(discard.error());
  // The refusal comes before anything is closed, so after it the document is still open and can be
  // saved. An unmodified document closes without the flag.
  if (!discard->value_or(false) && (*document)->modified) {
    return std::unexpected(
        ToolError::failure("the document has unsaved changes: save it with doc_save, or pass discard_changes: true"));
  }
  // Copied first, because the document is gone once the engine has closed it and the id is still
  // needed twice.
  const std::uint64_t id = (*document)->id;
  session.engine.close(id);
  // The session is told separately from the engine, so that what it keeps under this id goes as
  // well.
  session.forget_document(id);
  return Json{{"closed", id}};
}

}  // namespace

ToolResult handle_doc_save(ToolSession& session, const Json& args) {
  return json_output(save_document(session, args));
}

ToolResult handle_doc_close(ToolSession& session, const Json& args) {
  return json_output(close_document(session, args));
}

std::span<const HandlerRow> save_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"doc_save", handle_doc_save},
      {"doc_close", handle_doc_close},
  };
  return kRows;
}

}  // namespace quirelet::automation
