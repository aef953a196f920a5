#pragma once
// The MCP tool-result object a tools/call answers: the outputs as content items, the first JSON
// object again as structured content, and whether the call failed.
#include <span>
#include <string>
#include <string_view>

#include "quirelet/automation/json.hpp"
#include "quirelet/automation/session/tool_output.hpp"

namespace quirelet::automation {

// The standard alphabet with "=" padding and no line breaks.
[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);

[[nodiscard]] Json mcp_tool_result(const ToolOutputs& outputs);
// As mcp_tool_result; a `command_batch` whose report counts failed steps is marked as an error.
[[nodiscard]] Json make_mcp_success_result(std::string_view tool, const ToolOutputs& outputs);
[[nodiscard]] Json make_mcp_error_result(std::string text);

}  // namespace quirelet::automation
