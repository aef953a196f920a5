#pragma once
// The Model Context Protocol server of the automation layer: one JSON-RPC request line in, one
// reply line (or none) out. The command line owns the stdin/stdout loop; everything between a
// line and its reply lives here.
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/automation/json.hpp"
#include "quirelet/automation/session/tool_session.hpp"

namespace quirelet::automation {

// The state every request sees: the one session of the whole run and the compact-list switch.
struct McpServer {
  ToolSession session;
  bool compact = false;
};

// One request as read from its line: the id, copied unchanged into the reply; the method name;
// the parameters, null when the line has none (borrowed from the parsed line).
struct RpcRequest {
  Json id;
  std::string_view method;
  const Json* params = nullptr;
};

// One reply line: "id", "jsonrpc" "2.0" and "result", or "error" {code, message}, "id" and
// "jsonrpc" (members in ascending order, as every object of the server's JSON).
using RpcResponse = Json;

struct RpcError {
  int code = 0;
  std::string message;
};

using McpOutcome = std::expected<Json, RpcError>;

inline constexpr int kRpcParseError = -32700;
inline constexpr int kRpcInvalidRequest = -32600;
inline constexpr int kRpcMethodNotFound = -32601;
inline constexpr int kRpcInvalidParams = -32602;

// Newest first; the first is what a client asking for anything else gets.
inline constexpr std::string_view kMcpProtocolVersions[] = {"2025-06-18", "2025-03-26", "2024-11-05"};

// Request lines nest arrays and objects at most this deep.
inline constexpr int kMcpNestingLimit = 127;

// The longest request line read, in bytes before its line feed (16 MiB). Building the JSON value
// of a line takes up to some thirty times its length, so the bound keeps one request within about
// half a gigabyte; a longer line is skipped unread and answered with mcp_line_too_long_reply.
inline constexpr std::size_t kMcpLineLimit = std::size_t{16} << 20;

// The -32700 reply text, id null, to a line longer than kMcpLineLimit.
[[nodiscard]] std::string mcp_line_too_long_reply();

// The reply text for one line, compact and with sorted keys; none for a notification. Never
// fails: a line that is not JSON gets the -32700 reply.
[[nodiscard]] std::optional<std::string> handle_mcp_line(McpServer& server, std::string_view line);
// Checks one parsed request, runs it and builds its reply; none when no reply is due.
[[nodiscard]] std::optional<RpcResponse> mcp_parse_request(McpServer& server, const Json& request);
// Runs one method by its exact name.
[[nodiscard]] McpOutcome mcp_dispatch(McpServer& server, std::string_view method, const Json& params);
[[nodiscard]] RpcResponse make_rpc_error_response(Json id, int code, std::string message);
// tools/call with internal faults turned into a failed tool result, so the server keeps going.
[[nodiscard]] McpOutcome call_tool_guarded(McpServer& server, std::string_view method, const Json& params);
// The guard itself: the outcome of `run`, or the failed tool result "internal error: {text}"
// when an exception escapes it.
[[nodiscard]] McpOutcome contain_internal_fault(const std::function<McpOutcome()>& run);

// True when the line holds nothing but Unicode white space: such lines get no reply.
[[nodiscard]] bool is_blank_mcp_line(std::string_view line) noexcept;

}  // namespace quirelet::automation
