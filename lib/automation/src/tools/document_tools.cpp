// Opening, listing, closing and reporting documents.
#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/automation/records/listing_records.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"

namespace quirelet::automation {

ToolResult handle_doc_open(ToolSession& session, const Json& args) {
  const auto text = require_str_arg(args, "path");
  if (!text) return std::unexpected(text.error());
  const auto path = resolve_tool_path(session, *text, false);
  if (!path) return std::unexpected(path.error());
  auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  const auto password = get_str_arg(args, "password");
  if (!password) return std::unexpected(password.error());
  std::optional<std::string> password_text;
  if (*password) password_text = std::string(**password);
  const std::string name = path->has_filename() ? convert_path_to_text(path->filename()) : std::string();
  const auto id = open_in_engine_guarded(session.engine, name, *path, std::move(*bytes), password_text);
  if (!id) return std::unexpected(ToolError::from_open_error(id.error()));
  const engine::DocumentSession* document = session.engine.find(*id);
  if (document == nullptr) return std::unexpected(ToolError::failure("the document vanished"));
  return ToolOutputs{summarize_document(*document)};
}

ToolResult handle_doc_list(ToolSession& session, const Json&) {
  return ToolOutputs{Json{{"documents", summarize_open_documents(session.engine.sessions)}}};
}

ToolResult handle_doc_info(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  return ToolOutputs{build_document_report(**document)};
}

ToolResult handle_doc_inspect(ToolSession& session, const Json& args) {
  if (const Json* doc = find_arg(args, "doc")) {
    if (!json_int(*doc)) return std::unexpected(ToolError::invalid_argument("doc must be an integer"));
    return handle_doc_info(session, args);
  }
  Json reports = Json::array();
  for (const engine::DocumentSession& document : session.engine.sessions) {
    reports.push_back(build_document_report(document));
  }
  return ToolOutputs{Json{{"documents", std::move(reports)}}};
}

std::span<const HandlerRow> document_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"doc_open", handle_doc_open},
      {"doc_list", handle_doc_list},
      {"doc_info", handle_doc_info},
      {"doc_inspect", handle_doc_inspect},
  };
  return kRows;
}

}  // namespace quirelet::automation
