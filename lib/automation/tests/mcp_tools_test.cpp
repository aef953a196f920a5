// initialize, tools/list and tools/call through the MCP server, the tool-result shapes, and the
// guard that turns an internal fault of a tool into a failed result.
#include <gtest/gtest.h>

#include <stdexcept>

#include "fixtures.hpp"
#include "quirelet/automation/catalogue/tool_catalog.hpp"
#include "quirelet/automation/mcp/mcp_server.hpp"
#include "quirelet/automation/mcp/tool_results.hpp"
#include "quirelet/base/byte_views.hpp"

namespace quirelet::automation {
namespace {

// Returns the whole reply, so the caller picks "result" or "error". The fixed id makes sure that a
// reply is due.
Json request(McpServer& server, const std::string& method, const Json& params) {
  const Json line{{"id", 1}, {"method", method}, {"params", params}};
  return Json::parse(handle_mcp_line(server, line.dump()).value());
}

// The arguments are passed on unchecked, so a test can send something other than an object.
Json call(McpServer& server, const std::string& tool, const Json& arguments) {
  return request(server, "tools/call", Json{{"name", tool}, {"arguments", arguments}});
}

// A known version is echoed back. An unknown one, a number, null params and params in an array all
// fall back to 2025-06-18 instead of failing.
TEST(McpInitialize, NegotiatesOneOfTheThreeVersions) {
  McpServer server;
  const std::pair<Json, std::string> cases[] = {
      {Json{{"protocolVersion", "2025-06-18"}}, "2025-06-18"},
      {Json{{"protocolVersion", "2025-03-26"}}, "2025-03-26"},
      {Json{{"protocolVersion", "2024-11-05"}}, "2024-11-05"},
      {Json{{"protocolVersion", "2023-01-01"}}, "2025-06-18"},
      {Json{{"protocolVersion", 20241105}}, "2025-06-18"},
      {Json(nullptr), "2025-06-18"},
      {Json::array({"2024-11-05"}), "2025-06-18"},
  };
  for (const auto& [params, version] : cases) {
    const Json reply = request(server, "initialize", params);
    EXPECT_EQ(reply["result"]["protocolVersion"], version) << params;
  }
  const Json result = request(server, "initialize", nullptr)["result"];
  EXPECT_EQ(result["capabilities"], Json::parse(R"({"resources":{"listChanged":false,"subscribe":false},
                                                   "tools":{"listChanged":false}})"));
  EXPECT_EQ(result["serverInfo"]["name"], "quirelet");
  EXPECT_EQ(result["serverInfo"]["title"], "Quirelet");
  EXPECT_EQ(result["serverInfo"]["version"], "0.1.0");
  const std::string instructions = result["instructions"];
  // The exact length is fixed, so an edit to the instructions must change this number and the two
  // offsets of 554 below together.
  EXPECT_EQ(instructions.size(), 554u);
  EXPECT_EQ(instructions.find("tool_search"), std::string::npos);
  // The flag is read on each request, so switching it on a live server shows in the next reply.
  server.compact = true;
  const std::string compact = request(server, "initialize", nullptr)["result"]["instructions"];
  // The compact instructions are the normal ones with more text appended, which is why the first
  // 554 characters must match.
  EXPECT_EQ(compact.substr(0, 554), instructions);
  EXPECT_EQ(compact.substr(554, 40), " Only a core set of tools is listed. Eve");
}

TEST(McpToolsList, FullAndCompactLists) {
  McpServer server;
  const Json full = request(server, "tools/list", Json{{"cursor", "x"}})["result"];
  // A single member means "tools" alone, with no cursor for a next page: the cursor sent above is
  // ignored and the whole list comes at once.
  ASSERT_EQ(full.size(), 1u);
  ASSERT_EQ(full["tools"].size(), kToolCount);
  const Json& first = full["tools"][0];
  EXPECT_EQ(first["name"], "doc_open");
  EXPECT_EQ(first["inputSchema"], find_tool_spec("doc_open")->input_schema);
  EXPECT_EQ(first["annotations"]["openWorldHint"], false);

  server.compact = true;
  const Json compact = request(server, "tools/list", nullptr)["result"]["tools"];
  std::vector<std::string> names;
  for (const Json& tool : compact) names.push_back(tool["name"]);
  const std::vector<std::string> expected = {
      "doc_open",      "doc_info",    "doc_save",       "doc_close",   "page_render",  "text_extract",
      "text_find",     "doc_combine", "doc_split",      "edit_undo",   "command_list", "command_run",
      "command_batch", "doc_inspect", "render_preview", "tool_search", "tool_call"};
  // Expected names missing from the catalogue are dropped, so the test holds whichever of these
  // tools are registered. The names starting with tool_ are kept without a lookup. The order still
  // counts in the comparison.
  std::vector<std::string> present;
  for (const std::string& name : expected) {
    if (name.starts_with("tool_") || find_tool_spec(name) != nullptr) present.push_back(name);
  }
  EXPECT_EQ(names, present);
  EXPECT_EQ(compact.back()["inputSchema"]["required"], Json::array({"name"}));
}

// Failures come in two layers. A missing tool name, an unknown tool or an unknown argument name is
// a JSON-RPC error with code -32602. A call that is well addressed but cannot be carried out is a
// normal result with isError set to true.
TEST(McpToolsCall, ProtocolErrorsAndFailedResults) {
  McpServer server;
  fixtures::open_in(server.session, fixtures::letter_pages(2));
  const auto error_of = [](const Json& reply) {
    return std::to_string(reply["error"]["code"].get<int>()) + " " + reply["error"]["message"].get<std::string>();
  };
  EXPECT_EQ(error_of(request(server, "tools/call", Json::array())), "-32602 tools/call needs a tool name");
  EXPECT_EQ(error_of(request(server, "tools/call", Json{{"name", 5}})), "-32602 tools/call needs a tool name");
  // Both arguments are unknown, but bogus is the one named although zz is written first, because
  // the object keeps its keys in sorted order.
  EXPECT_EQ(error_of(call(server, "doc_info", Json{{"zz", 1}, {"bogus", 2}})),
            "-32602 doc_info: unknown argument bogus (expected: doc)");
  EXPECT_EQ(error_of(call(server, "no_such_tool", Json::object())), "-32602 unknown tool no_such_tool");
  // While compact is off, the meta tools do not exist for callers.
  EXPECT_EQ(error_of(call(server, "tool_search", Json::object())), "-32602 unknown tool tool_search");

  const Json failed = call(server, "doc_info", Json{{"doc", 9}})["result"];
  EXPECT_EQ(
      failed,
      (Json{{"content", Json::array({Json{{"text", "no open document with id 9 (see doc_list)"}, {"type", "text"}}})},
            {"isError", true}}));
  // Arguments of the wrong kind give a failed result, not a protocol error. Leaving them out, as
  // in the doc_list request below, is allowed.
  const Json not_object = call(server, "doc_list", 5)["result"];
  EXPECT_EQ(not_object["content"][0]["text"], "arguments must be a JSON object");

  const Json listed = request(server, "tools/call", Json{{"name", "doc_list"}})["result"];
  EXPECT_EQ(listed["isError"], false);
  EXPECT_EQ(listed["structuredContent"]["documents"][0]["pages"], 2);
  // The text item is the indented form of the structured content, so a client reading either one
  // gets the same data.
  EXPECT_EQ(listed["content"][0]["text"], pretty_json(listed["structuredContent"]));
}

TEST(McpToolsCall, PageRenderAnswersOneImageItem) {
  McpServer server;
  fixtures::open_in(server.session, fixtures::letter_pages(1));
  const Json result = call(server, "page_render", Json{{"doc", 1}, {"page", 1}, {"dpi", 18}})["result"];
  ASSERT_EQ(result["content"].size(), 1u);
  const Json& item = result["content"][0];
  EXPECT_EQ(item["type"], "image");
  EXPECT_EQ(item["mimeType"], "image/png");
  // Eight base64 characters carry 48 bits, so this compares the first six bytes of the picture.
  EXPECT_EQ(item["data"].get<std::string>().substr(0, 8), "iVBORw0K");  // the PNG signature
  // An image is the tool's only output, and without a JSON object there is nothing to put in
  // structuredContent.
  EXPECT_FALSE(result.contains("structuredContent"));
}

TEST(McpToolsCall, CompactMetaToolsSearchAndCall) {
  McpServer server;
  server.compact = true;
  fixtures::open_in(server.session, fixtures::letter_pages(3));
  const Json search = call(server, "tool_search", Json{{"name", "text_find"}})["result"];
  EXPECT_EQ(search["isError"], false);
  // The search result spells the key input_schema, while tools/list sends the same schema as
  // inputSchema.
  EXPECT_EQ(search["structuredContent"]["tool"]["input_schema"], find_tool_spec("text_find")->input_schema);
  // A misspelt argument name is a protocol error, but a search for a tool that does not exist is a
  // failed result whose text says what to do next.
  EXPECT_EQ(call(server, "tool_search", Json{{"nme", "x"}})["error"]["message"],
            "tool_search: unknown argument nme (expected: query, category, name)");
  EXPECT_EQ(call(server, "tool_search", Json{{"name", "nope"}})["result"]["content"][0]["text"],
            "unknown tool nope; call tool_search without name to list the tools");

  const Json direct = call(server, "text_extract", Json{{"doc", 1}, {"pages", {2}}})["result"];
  const Json inner =
      call(server, "tool_call", Json{{"name", "text_extract"}, {"arguments", {{"doc", 1}, {"pages", {2}}}}})["result"];
  // Running a tool through tool_call must add no wrapping: both routes give equal results for
  // equal arguments.
  EXPECT_EQ(inner, direct);
  // No tool is called x, yet the message is about extra, so argument names are checked before the
  // tool is looked up.
  EXPECT_EQ(call(server, "tool_call", Json{{"name", "x"}, {"extra", 1}})["error"]["message"],
            "tool_call: unknown argument extra (expected: name, arguments)");
  // These all pass the check on argument names and fail later, so each one is a result with
  // isError set. The third case shows that tool_call refuses to run itself.
  const std::pair<Json, std::string> failures[] = {
      {Json{{"name", "no_tool"}}, "unknown tool no_tool; use tool_search to find the right name"},
      {Json{{"name", "doc_list"}, {"arguments", 5}}, "tool_call: arguments must be an object"},
      {Json{{"name", "tool_call"}}, "tool_search and tool_call are called directly, not through tool_call"},
      {Json{{"arguments", Json::object()}}, "tool_call needs the name of the tool to run; find it with tool_search"},
      {Json{{"name", "doc_info"}, {"arguments", {{"doc", -1}}}}, "doc must be positive"},
  };
  for (const auto& [arguments, text] : failures) {
    const Json result = call(server, "tool_call", arguments)["result"];
    EXPECT_EQ(result["isError"], true) << arguments;
    EXPECT_EQ(result["content"][0]["text"], text) << arguments;
  }
}

TEST(McpGuard, InternalFaultsBecomeFailedResults) {
  // Besides returning the text, this checks that the outcome holds a result and that the result is
  // marked as failed.
  const auto text_of = [](const McpOutcome& outcome) {
    EXPECT_TRUE(outcome.has_value());
    EXPECT_EQ((*outcome)["isError"], true);
    return (*outcome)["content"][0]["text"].get<std::string>();
  };
  EXPECT_EQ(text_of(contain_internal_fault([]() -> McpOutcome { throw std::out_of_range("index 9 of 3"); })),
            "internal error: index 9 of 3");
  // A thrown value that is not a standard exception has no message to show, so a fixed text takes
  // its place.
  EXPECT_EQ(text_of(contain_internal_fault([]() -> McpOutcome { throw 42; })), "internal error: unknown error");
  // An RpcError that is returned, not thrown, is an ordinary outcome and passes through the guard
  // unchanged.
  const McpOutcome passed =
      contain_internal_fault([]() -> McpOutcome { return std::unexpected(RpcError{-32602, "x"}); });
  ASSERT_FALSE(passed);
  EXPECT_EQ(passed.error().message, "x");

  // A fault leaves the session as the tool left it; the next request is served normally.
  McpServer server;
  // The document is opened before the throw, and the guard does not roll it back, so the doc_list
  // call below still finds one document.
  const McpOutcome fault = contain_internal_fault([&]() -> McpOutcome {
    fixtures::open_in(server.session, fixtures::letter_pages(1));
    throw std::runtime_error("broken invariant");
  });
  EXPECT_EQ(text_of(fault), "internal error: broken invariant");
  EXPECT_EQ(call(server, "doc_list", Json::object())["result"]["structuredContent"]["documents"].size(), 1u);
}

TEST(McpToolResults, ContentItemsAndStructuredContent) {
  // Four bytes are enough, because the result builder encodes them without decoding the picture.
  // They become "iVBORw==".
  const ToolImage image{{0x89, 'P', 'N', 'G'}, 1, 1};
  const Json object{{"a", 1}};
  const Json second{{"b", Json::object()}};
  Json result = mcp_tool_result(ToolOutputs{image});
  EXPECT_EQ(result.dump(),
            R"({"content":[{"data":"iVBORw==","mimeType":"image/png","type":"image"}],"isError":false})");
  // An array is written as text but is not offered as structuredContent, which is kept for
  // objects.
  result = mcp_tool_result(ToolOutputs{Json::array({1, 2})});
  EXPECT_EQ(result.dump(), R"({"content":[{"text":"[\n  1,\n  2\n]","type":"text"}],"isError":false})");
  // Both objects become text items, but only the first becomes structuredContent. In the next call
  // the image is passed over and the object after it is used.
  result = mcp_tool_result(ToolOutputs{object, second});
  EXPECT_EQ(result["content"].size(), 2u);
  EXPECT_EQ(result["content"][1]["text"], "{\n  \"b\": {}\n}");
  EXPECT_EQ(result["structuredContent"], object);
  result = mcp_tool_result(ToolOutputs{image, second});
  EXPECT_EQ(result["content"][0]["type"], "image");
  EXPECT_EQ(result["content"][1]["type"], "text");
  EXPECT_EQ(result["structuredContent"], second);

  // A batch counts as failed only when "failed" is an integer above zero. The string "2", the
  // fraction 1.5 and -1 leave isError false.
  const std::pair<Json, bool> batches[] = {{Json::parse(R"({"failed":0})"), false},
                                           {Json::parse(R"({"failed":2,"steps":[]})"), true},
                                           {Json::parse(R"({"failed":"2"})"), false},
                                           {Json::parse(R"({"failed":1.5})"), false},
                                           {Json::parse(R"({"failed":-1})"), false}};
  for (const auto& [report, failed] : batches) {
    const Json batch = make_mcp_success_result("command_batch", ToolOutputs{report});
    EXPECT_EQ(batch["isError"], failed) << report;
    // The report stays in the result even when the batch is marked as failed, so the caller can
    // see which steps went wrong.
    EXPECT_EQ(batch["structuredContent"], report);
    // The failed count has a meaning for command_batch alone; the same report from another tool is
    // a success.
    EXPECT_EQ(make_mcp_success_result("doc_list", ToolOutputs{report})["isError"], false);
  }
  EXPECT_EQ(make_mcp_error_result("a \"quoted\"\nline").dump(),
            R"({"content":[{"text":"a \"quoted\"\nline","type":"text"}],"isError":true})");
}

TEST(McpToolResults, Base64UsesPaddedStandardAlphabet) {
  // Inputs of no, one, two, three and four bytes cover each padding length. The last pair reaches
  // the two symbols of the alphabet: the bits of fb ff split into 62, 63 and 60, which are written
  // as +, / and 8, and then one pad.
  const std::pair<std::string, std::string> cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
                                                       {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xfb\xff", "+/8="}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(base::byte_view(plain)), encoded);
  }
}

}  // namespace
}  // namespace quirelet::automation
