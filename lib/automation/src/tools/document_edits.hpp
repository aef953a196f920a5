#pragma once
// Applying one tool's change to an open document (one engine edit, so one undo step, answered
// with the document's summary), and handing on a new document a tool made.
#include <string>

#include "quirelet/automation/json.hpp"
#include "quirelet/automation/session/tool_session.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::automation {

// Applies `operation` to the document named by `doc`; an engine refusal leaves it unchanged.
[[nodiscard]] std::expected<Json, ToolError> apply_document_edit(ToolSession& session, const Json& args,
                                                                 const engine::EditOperation& operation);

// Writes `bytes` to `out` when given and opens them as a new unsaved document named `name` when
// `open` is true (by default only without `out`): {bytes, path?, document?}.
[[nodiscard]] std::expected<Json, ToolError> deliver_new_document(ToolSession& session, const Json& args,
                                                                  base::SharedBytes bytes, const std::string& name);

}  // namespace quirelet::automation
