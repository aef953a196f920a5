// One edit of an open document by a tool: one undo step, then the document's summary.
#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/document_records.hpp"

namespace quirelet::automation {

std::expected<Json, ToolError> apply_document_edit(ToolSession& session, const Json& args,
                                                   const engine::EditOperation& operation) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const std::uint64_t id = (*document)->id;
  if (auto applied = engine::apply_session_edit(session.engine, id, operation); !applied) {
    return std::unexpected(ToolError::from_engine_error(applied.error()));
  }
  const engine::DocumentSession* edited = session.engine.find(id);
  if (edited == nullptr) return std::unexpected(ToolError::failure("the document vanished"));
  return summarize_document(*edited);
}

}  // namespace quirelet::automation
