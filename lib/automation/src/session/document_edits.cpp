/*
 * Opens documents in the engine and applies edits to them on behalf of the tools. Opening goes
 * through open_in_engine_guarded, which open_created_document also uses for bytes that come from
 * no file. An edit resolves its document from the arguments, runs in the engine and ends with a
 * summary of the changed document.
 */
#include "quirelet/automation/session/document_edits.hpp"

#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/document_records.hpp"

namespace quirelet::automation {

std::expected<std::uint64_t, engine::DocumentLoadError> open_in_engine_guarded(
    engine::Engine& engine, std::string display_name, std::optional<std::filesystem::path> path,
    base::SharedBytes bytes, std::optional<std::string> password) {
  return engine::open_session_guarded(engine, std::move(display_name), std::move(path), std::move(bytes), password);
}

std::expected<Json, ToolError> apply_document_edit(ToolSession& session, const Json& args,
                                                   const engine::EditOperation& operation) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto applied = engine::apply_session_edit(session.engine, (*document)->id, operation);
  if (!applied) return std::unexpected(ToolError::from_engine_error(applied.error()));
  // The edit may have changed the list of sessions, so the document is looked up afresh.
  const auto edited = resolve_document(session.engine.sessions, args);
  if (!edited) return std::unexpected(edited.error());
  return summarize_document(**edited);
}

// The new session gets neither a path nor a password.
std::expected<std::uint64_t, engine::DocumentLoadError> open_created_document(engine::Engine& engine, std::string name,
                                                                              base::SharedBytes bytes) {
  const auto id = open_in_engine_guarded(engine, std::move(name), std::nullopt, std::move(bytes), std::nullopt);
  if (!id) return std::unexpected(id.error());
  // The content exists in no file yet, so the document starts out as modified. If the engine no
  // longer finds the id, the flag is skipped and the id is returned all the same.
  if (engine::DocumentSession* document = engine.find(*id)) document->modified = true;
  return *id;
}

}  // namespace quirelet::automation
