#pragma once
// The single entry through which every automation tool runs: find the tool in the catalogue,
// check the argument keys against its schema, run its handler.
#include <string_view>

#include "quirelet/automation/json.hpp"
#include "quirelet/automation/session/tool_output.hpp"
#include "quirelet/automation/session/tool_session.hpp"

namespace quirelet::automation {

// Null arguments count as an empty object; any other non-object is refused before the lookup.
[[nodiscard]] ToolResult dispatch_tool(ToolSession& session, std::string_view name, Json arguments);

// Whether a handler of this build does the tool's work; the others answer "not available".
[[nodiscard]] bool tool_is_available(std::string_view name);

}  // namespace quirelet::automation
