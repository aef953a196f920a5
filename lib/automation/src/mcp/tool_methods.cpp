// tools/list and tools/call, with the meta-tools of the compact list and the guard that keeps an
// internal fault of one tool from ending the server.
#include <array>
#include <exception>

#include "methods.hpp"
#include "quirelet/automation/catalogue/tool_catalog.hpp"
#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/automation/mcp/tool_results.hpp"
#include "quirelet/automation/mcp/tool_search.hpp"
#include "quirelet/base/exception_text.hpp"

namespace quirelet::automation {
namespace {

// The array order is also the order of the compact list, because mcp_tools_list loops over these
// names on the outside. A name with no match in the catalogue adds nothing and raises no error, so
// a renamed tool has to be renamed here too.
constexpr std::array<std::string_view, 15> kCoreTools = {
    "doc_open",     "doc_info",    "doc_save",      "doc_close",   "page_render",
    "text_extract", "text_find",   "doc_combine",   "doc_split",   "edit_undo",
    "command_list", "command_run", "command_batch", "doc_inspect", "render_preview"};

RpcError invalid_params(std::string message) {
  return RpcError{kRpcInvalidParams, std::move(message)};
}

// The names returned are the allowed set that mcp_tools_call hands to check_argument_keys. A
// schema without an object under "properties" gives an empty list, and then any key in the
// arguments is refused.
std::vector<std::string> schema_property_names(const ToolSpec& spec) {
  std::vector<std::string> names;
  if (!spec.input_schema.is_object()) return names;
  const auto properties = spec.input_schema.find("properties");
  if (properties == spec.input_schema.end() || !properties->is_object()) return names;
  for (const auto& [name, schema] : properties->items()) names.push_back(name);
  return names;
}

// Failures leave in two forms: a stray key becomes an RPC error, while a wrongly typed value or an
// unknown tool name, found by tool_search, becomes a result with isError set.
McpOutcome run_meta_search(const Json& arguments) {
  if (auto stray = check_argument_keys("tool_search", arguments, tool_search_keys())) {
    return std::unexpected(invalid_params(std::move(*stray)));
  }
  auto found = tool_search(arguments);
  if (!found) return make_mcp_error_result(std::move(found.error()));
  return mcp_tool_result(ToolOutputs{std::move(*found)});
}

McpOutcome run_meta_call(McpServer& server, const Json& arguments) {
  if (auto stray = check_argument_keys("tool_call", arguments, tool_call_keys())) {
    return std::unexpected(invalid_params(std::move(*stray)));
  }
  auto call = parse_tool_call_arguments(arguments);
  if (!call) return make_mcp_error_result(std::move(call.error()));
  auto& [name, inner] = *call;
  // Only inner is moved away. The binding name still refers into call and is needed for the result
  // and the message below.
  auto result = dispatch_tool(server.session, name, std::move(inner));
  if (result) return make_mcp_success_result(name, *result);
  // An unknown inner name is a tool result with isError here, whereas mcp_tools_call answers an
  // unknown outer name with an RPC error.
  if (std::holds_alternative<ToolError::UnknownTool>(result.error().kind())) {
    return make_mcp_error_result("unknown tool " + name + "; use tool_search to find the right name");
  }
  return make_mcp_error_result(result.error().text());
}

}  // namespace

Json mcp_tools_list(const McpServer& server) {
  const std::vector<ToolSpec> catalog = build_tool_catalog();
  Json tools = Json::array();
  // The full list leaves the meta-tools out, in step with mcp_tools_call, which handles them only
  // when compact is set.
  if (!server.compact) {
    for (const ToolSpec& spec : catalog) tools.push_back(mcp_tool_descriptor(spec));
    return Json{{"tools", std::move(tools)}};
  }
  for (const std::string_view core : kCoreTools) {
    for (const ToolSpec& spec : catalog) {
      if (spec.name != core) continue;
      tools.push_back(mcp_tool_descriptor(spec));
      break;
    }
  }
  for (Json& meta : meta_tool_descriptors()) tools.push_back(std::move(meta));
  return Json{{"tools", std::move(tools)}};
}

McpOutcome mcp_tools_call(McpServer& server, const Json& params) {
  if (!params.is_object()) return std::unexpected(invalid_params("tools/call needs a tool name"));
  const auto name_member = params.find("name");
  if (name_member == params.end() || !name_member->is_string()) {
    return std::unexpected(invalid_params("tools/call needs a tool name"));
  }
  const std::string& name = name_member->get_ref<const std::string&>();
  const auto arguments_member = params.find("arguments");
  // A missing member is passed on as null. This is a copy, so moving it into dispatch_tool leaves
  // params, and the name reference into it, intact.
  Json arguments = arguments_member == params.end() ? Json(nullptr) : *arguments_member;

  if (server.compact && name == "tool_search") return run_meta_search(arguments);
  if (server.compact && name == "tool_call") return run_meta_call(server, arguments);

  // An unknown name skips the key check, so the answer comes from dispatch_tool as UnknownTool and
  // not as a complaint about an argument.
  if (const ToolSpec* spec = find_tool_spec(name)) {
    const std::vector<std::string> declared = schema_property_names(*spec);
    if (auto stray = check_argument_keys(name, arguments, declared)) {
      return std::unexpected(invalid_params(std::move(*stray)));
    }
  }
  auto result = dispatch_tool(server.session, name, std::move(arguments));
  if (result) return make_mcp_success_result(name, *result);
  if (std::holds_alternative<ToolError::UnknownTool>(result.error().kind())) {
    return std::unexpected(invalid_params("unknown tool " + name));
  }
  return make_mcp_error_result(result.error().text());
}

McpOutcome contain_internal_fault(const std::function<McpOutcome()>& run) {
  try {
    return run();
  } catch (...) {
    // The text has to be fetched inside the handler, because the current exception exists only
    // there.
    return make_mcp_error_result("internal error: " + base::current_exception_text());
  }
}

McpOutcome call_tool_guarded(McpServer& server, std::string_view method, const Json& params) {
  // Capturing by reference is enough, since contain_internal_fault calls the lambda before it
  // returns.
  return contain_internal_fault([&] { return mcp_dispatch(server, method, params); });
}

}  // namespace quirelet::automation
