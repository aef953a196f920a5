#pragma once
// The methods `mcp_dispatch` hands requests to, one file per group.
#include "quirelet/automation/mcp/mcp_server.hpp"

namespace quirelet::automation {

[[nodiscard]] Json mcp_initialize(const McpServer& server, const Json& params);
[[nodiscard]] Json mcp_tools_list(const McpServer& server);
[[nodiscard]] McpOutcome mcp_tools_call(McpServer& server, const Json& params);
[[nodiscard]] McpOutcome mcp_resources_read(McpServer& server, const Json& params);

}  // namespace quirelet::automation
