#include "quirelet/automation/mcp/mcp_server.hpp"

#include "methods.hpp"
#include "quirelet/automation/mcp/resources.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/base/web_addresses.hpp"

namespace quirelet::automation {
namespace {

constexpr std::string_view kServerName = "quirelet";
constexpr std::string_view kServerTitle = "Quirelet";
constexpr std::string_view kServerVersion = "0.1.0";
constexpr std::string_view kWebsite = base::kProductPage;

constexpr std::string_view kInstructions =
    "Vellumor edits PDFs. Open a file with doc_open to get a document id, then inspect (doc_info, text_extract, "
    "text_find, page_render) or edit it (page_*, doc_set_info). Edits are undoable (edit_undo) and stay in memory "
    "until doc_save. Page numbers are 1-based. Open documents are also resources: quirelet://doc/{doc}/info, /text, "
    "/page/{page}/text and /page/{page}/image. command_list discovers command ids and tool schemas; command_run "
    "executes one, command_batch runs several. doc_inspect returns open document state; render_preview returns a "
    "bounded PNG.";
constexpr std::string_view kCompactInstructions =
    " Only a core set of tools is listed. Every other tool is still available: find it with tool_search (optional "
    "query and category, or name for its full input schema) and run it with tool_call.";

std::string_view negotiate_version(const Json& params) {
  if (params.is_object()) {
    const auto asked = params.find("protocolVersion");
    if (asked != params.end() && asked->is_string()) {
      for (const std::string_view version : kMcpProtocolVersions) {
        if (asked->get_ref<const std::string&>() == version) return version;
      }
    }
  }
  return kMcpProtocolVersions[0];
}

// A number id that was read as a double goes back as the client wrote it: the double's own text
// differs (1e2 is written 100.0) and may not even be the same number (an integer beyond 64 bits).
// Both reply forms hold the id right before "jsonrpc", at the start of a success and near the
// end of an error.
std::string with_id_as_written(std::string reply, const Json& id, std::string_view written) {
  const std::string id_text = compact_json(id);
  const std::string member = "\"id\":" + id_text + ",\"jsonrpc\":\"2.0\"";
  std::size_t at = std::string::npos;
  if (reply.starts_with("{" + member)) {
    at = 1;
  } else if (reply.ends_with(member + "}")) {
    at = reply.size() - member.size() - 1;
  }
  if (at != std::string::npos) reply.replace(at + 5, id_text.size(), written);
  return reply;
}

}  // namespace

Json mcp_initialize(const McpServer& server, const Json& params) {
  std::string instructions(kInstructions);
  if (server.compact) instructions += kCompactInstructions;
  return Json{
      {"protocolVersion", negotiate_version(params)},
      {"capabilities", Json{{"tools", Json{{"listChanged", false}}},
                            {"resources", Json{{"listChanged", false}, {"subscribe", false}}}}},
      {"serverInfo",
       Json{{"name", kServerName}, {"title", kServerTitle}, {"version", kServerVersion}, {"websiteUrl", kWebsite}}},
      {"instructions", std::move(instructions)}};
}

RpcResponse make_rpc_error_response(Json id, int code, std::string message) {
  return Json{
      {"error", Json{{"code", code}, {"message", std::move(message)}}}, {"id", std::move(id)}, {"jsonrpc", "2.0"}};
}

McpOutcome mcp_dispatch(McpServer& server, std::string_view method, const Json& params) {
  if (method == "initialize") return mcp_initialize(server, params);
  if (method == "ping") return Json::object();
  if (method == "tools/list") return mcp_tools_list(server);
  if (method == "tools/call") return mcp_tools_call(server, params);
  if (method == "resources/list") return mcp_list_resources(server);
  if (method == "resources/templates/list") return mcp_resource_templates();
  if (method == "resources/read") return mcp_resources_read(server, params);
  return std::unexpected(RpcError{kRpcMethodNotFound, "method not found: " + std::string(method)});
}

std::optional<RpcResponse> mcp_parse_request(McpServer& server, const Json& request) {
  if (!request.is_object()) {
    return make_rpc_error_response(nullptr, kRpcInvalidRequest, "expected a JSON-RPC request object");
  }
  const auto id_member = request.find("id");
  const std::optional<Json> id = id_member == request.end() ? std::nullopt : std::optional<Json>(*id_member);
  const auto method = request.find("method");
  if (method == request.end() || !method->is_string()) {
    if (!id) return std::nullopt;
    return make_rpc_error_response(*id, kRpcInvalidRequest, "missing method");
  }
  // Notifications (no id) are never run, whatever their method.
  if (!id) return std::nullopt;
  // The parameters are borrowed: they may be most of a long line.
  static const Json kNoParams;
  const auto params_member = request.find("params");
  RpcRequest call{*id, method->get_ref<const std::string&>(),
                  params_member == request.end() ? &kNoParams : &*params_member};
  McpOutcome outcome = call.method == "tools/call" ? call_tool_guarded(server, call.method, *call.params)
                                                   : mcp_dispatch(server, call.method, *call.params);
  if (!outcome) {
    return make_rpc_error_response(std::move(call.id), outcome.error().code, std::move(outcome.error().message));
  }
  return RpcResponse{{"id", std::move(call.id)}, {"jsonrpc", "2.0"}, {"result", std::move(*outcome)}};
}

std::optional<std::string> handle_mcp_line(McpServer& server, std::string_view line) {
  auto read = parse_json_text_keeping_number(line, "id", kMcpNestingLimit);
  if (!read) return compact_json(make_rpc_error_response(nullptr, kRpcParseError, "parse error: " + read.error()));
  const auto reply = mcp_parse_request(server, read->value);
  if (!reply) return std::nullopt;
  std::string text = compact_json(*reply);
  if (read->member_number_text) {
    if (const auto id = reply->find("id"); id != reply->end())
      text = with_id_as_written(std::move(text), *id, *read->member_number_text);
  }
  return text;
}

std::string mcp_line_too_long_reply() {
  return compact_json(make_rpc_error_response(nullptr, kRpcParseError,
                                              "parse error: the line is longer than " +
                                                  std::to_string(kMcpLineLimit >> 20) + " MiB (" +
                                                  std::to_string(kMcpLineLimit) + " bytes) and was skipped unread"));
}

bool is_blank_mcp_line(std::string_view line) noexcept {
  return base::trim_unicode_white_space(line).empty();
}

}  // namespace quirelet::automation
