#pragma once
// How every editing tool changes a document: one EditOperation through the engine, so the change
// is a single undoable step, answered with the document's summary.
#include <expected>

#include "quirelet/automation/json.hpp"
#include "quirelet/automation/session/tool_error.hpp"
#include "quirelet/automation/session/tool_session.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::automation {

// Applies `operation` to the document named by `doc` and answers its summary afterwards; an
// engine refusal leaves the document as it was.
[[nodiscard]] std::expected<Json, ToolError> apply_document_edit(ToolSession& session, const Json& args,
                                                                 const engine::EditOperation& operation);

}  // namespace quirelet::automation
