#pragma once
// Handing on a new document a tool made; edits of open documents go through apply_document_edit.
#include <string>

#include "quirelet/automation/json.hpp"
#include "quirelet/automation/session/document_edit.hpp"
#include "quirelet/automation/session/tool_session.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::automation {

// Writes `bytes` to `out` when given and opens them as a new unsaved document named `name` when
// `open` is true (by default only without `out`): {bytes, path?, document?}.
[[nodiscard]] std::expected<Json, ToolError> deliver_new_document(ToolSession& session, const Json& args,
                                                                  base::SharedBytes bytes, const std::string& name);

}  // namespace quirelet::automation
