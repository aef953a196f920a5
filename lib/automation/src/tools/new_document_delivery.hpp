#pragma once
// Handing a PDF a tool built from other documents to the caller: written to `out`, opened as a
// new unsaved document, or both.
#include <expected>
#include <string>

#include "quirelet/automation/json.hpp"
#include "quirelet/automation/session/tool_error.hpp"
#include "quirelet/automation/session/tool_session.hpp"
#include "quirelet/base/shared_bytes.hpp"

namespace quirelet::automation {

// Reads `out` and `open` from the caller's arguments. Answers {bytes} with `path` when written
// and `document` (the new document's summary, named `name`) when opened. Opening is the default
// unless a file was written.
[[nodiscard]] std::expected<Json, ToolError> deliver_new_document(ToolSession& session, const Json& args,
                                                                  std::string name, base::SharedBytes bytes);

}  // namespace quirelet::automation
