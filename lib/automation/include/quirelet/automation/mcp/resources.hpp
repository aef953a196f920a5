#pragma once
// Open documents and two session-wide views as MCP resources, each read by running an ordinary
// tool of the session and reshaping its output.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "quirelet/automation/json.hpp"
#include "quirelet/automation/mcp/mcp_server.hpp"
#include "quirelet/automation/session/tool_output.hpp"

namespace quirelet::automation {

namespace resource {
struct SessionDocuments {};
struct CommandCatalog {};
struct DocumentInfo {
  std::uint64_t doc = 0;
};
struct DocumentText {
  std::uint64_t doc = 0;
};
struct PageText {
  std::uint64_t doc = 0;
  std::uint64_t page = 0;
};
struct PageImage {
  std::uint64_t doc = 0;
  std::uint64_t page = 0;
  std::optional<double> dpi;
};
}  // namespace resource

using McpResourceTarget = std::variant<resource::SessionDocuments, resource::CommandCatalog, resource::DocumentInfo,
                                       resource::DocumentText, resource::PageText, resource::PageImage>;

// The target of a "quirelet://" address; none for an address of no known shape.
[[nodiscard]] std::optional<McpResourceTarget> parse_resource_uri(std::string_view uri);

[[nodiscard]] Json mcp_list_resources(McpServer& server);
[[nodiscard]] Json mcp_resource_templates();
// One content item ({uri, mimeType, text|blob}) or an RPC error.
[[nodiscard]] McpOutcome mcp_read_resource(McpServer& server, std::string_view uri);

// The pages of a text-extraction result joined by blank lines, each under "Page {n}" when asked.
[[nodiscard]] std::string join_page_texts(const Json& result, bool with_headers);
// {"contents": [item]}
[[nodiscard]] Json make_resource_contents(Json item);
// The tool's outputs, or -32602 with the tool's failure text.
[[nodiscard]] std::expected<ToolOutputs, RpcError> call_tool_for_resource(ToolSession& session, std::string_view tool,
                                                                          Json arguments);

}  // namespace quirelet::automation
