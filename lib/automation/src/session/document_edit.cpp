/*
 * Applies one edit operation to the document that the arguments select and answers with a summary
 * of its state afterwards. The document is resolved twice, before and after the edit, and an error
 * from either lookup or from the engine ends the call.
 */
#include "quirelet/automation/session/document_edit.hpp"

#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/document_records.hpp"

namespace quirelet::automation {

std::expected<Json, ToolError> apply_document_edit(ToolSession& session, const Json& args,
                                                   const engine::EditOperation& operation) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  // The id is copied out as a plain number, so the pointer is no longer needed once the edit
  // begins.
  const std::uint64_t id = (*document)->id;
  if (auto applied = engine::apply_session_edit(session.engine, id, operation); !applied) {
    return std::unexpected(ToolError::from_engine_error(applied.error()));
  }
  // The edit may have rebuilt the list of sessions, so the document is looked up again.
  const auto changed = resolve_document(session.engine.sessions, args);
  if (!changed) return std::unexpected(changed.error());
  return summarize_document(**changed);
}

}  // namespace quirelet::automation
