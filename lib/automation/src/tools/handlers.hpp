#pragma once
// The tool handlers of this build. Each reads its arguments with the argument readers and
// answers one output list or a ToolError. A feature keeps its rows beside its handlers, in a
// `*_handler_rows()` function of its own file, and adds that function to handler_table.cpp.
#include <span>
#include <string_view>

#include "quirelet/automation/json.hpp"
#include "quirelet/automation/session/tool_output.hpp"
#include "quirelet/automation/session/tool_session.hpp"

namespace quirelet::automation {

using ToolHandler = ToolResult (*)(ToolSession& session, const Json& args);

struct HandlerRow {
  std::string_view name;
  ToolHandler handler;
};

// Every tool with a handler, by name.
[[nodiscard]] std::span<const HandlerRow> handler_table();

// The rows of each feature's tools.
[[nodiscard]] std::span<const HandlerRow> document_handler_rows();
[[nodiscard]] std::span<const HandlerRow> page_handler_rows();
[[nodiscard]] std::span<const HandlerRow> digital_id_handler_rows();

// A handler's single JSON answer as an output list.
[[nodiscard]] inline ToolResult json_output(std::expected<Json, ToolError> value) {
  if (!value) return std::unexpected(std::move(value.error()));
  return ToolOutputs{std::move(*value)};
}

ToolResult handle_doc_open(ToolSession& session, const Json& args);
ToolResult handle_doc_list(ToolSession& session, const Json& args);
ToolResult handle_doc_close(ToolSession& session, const Json& args);
ToolResult handle_doc_info(ToolSession& session, const Json& args);
ToolResult handle_doc_inspect(ToolSession& session, const Json& args);
ToolResult handle_page_render(ToolSession& session, const Json& args);
ToolResult handle_render_preview(ToolSession& session, const Json& args);
ToolResult handle_text_extract(ToolSession& session, const Json& args);
ToolResult handle_text_find(ToolSession& session, const Json& args);
ToolResult sign_id_create_tool(ToolSession& session, const Json& args);
ToolResult sign_trust_tool(ToolSession& session, const Json& args);
ToolResult handle_sign_windows_ids(ToolSession& session, const Json& args);
ToolResult handle_sign_keychain_ids(ToolSession& session, const Json& args);

}  // namespace quirelet::automation
