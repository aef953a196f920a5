// Request lines through the MCP server: malformed text, nesting, batches, notifications,
// unknown methods and the shape of every reply.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "quirelet/automation/mcp/mcp_server.hpp"

namespace quirelet::automation {
namespace {

// Puts the given number of opening brackets before inner and as many closing ones after it, so
// nested(2, "1") gives [[1]] and an empty inner leaves the innermost array empty. The levels
// argument is therefore the exact nesting depth the parser sees.
std::string nested(int levels, const std::string& inner = "") {
  return std::string(static_cast<std::size_t>(levels), '[') + inner +
         std::string(static_cast<std::size_t>(levels), ']');
}

std::string reply_to(McpServer& server, const std::string& line) {
  return handle_mcp_line(server, line).value_or("<none>");
}

struct LineCase {
  std::string line;
  std::string reply;
};

// Whether the id member is present decides if there is a reply: {} has none and stays silent,
// while "id":null is answered. One server takes all the lines in turn, so a rejected line must not
// disturb the next. 127 nested arrays still parse and fail only for not being an object.
TEST(McpLine, EachLineGetsItsSpecifiedReply) {
  McpServer server;
  const LineCase cases[] = {
      {R"({"id":1,"method":"ping"})", R"({"id":1,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":1,"method":"ping"} 	)"
       "\r",
       R"({"id":1,"jsonrpc":"2.0","result":{}})"},
      {R"({"method":"ping","id":"a","params":5,"jsonrpc":"1.0"})", R"({"id":"a","jsonrpc":"2.0","result":{}})"},
      {R"({"id":null,"method":"ping"})", R"({"id":null,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":{"k":[1]},"method":"ping"})", R"({"id":{"k":[1]},"jsonrpc":"2.0","result":{}})"},
      {R"({"id":2,"method":"Ping"})",
       R"({"error":{"code":-32601,"message":"method not found: Ping"},"id":2,"jsonrpc":"2.0"})"},
      {R"({"id":2,"method":"notifications/initialized"})",
       R"({"error":{"code":-32601,"message":"method not found: notifications/initialized"},"id":2,"jsonrpc":"2.0"})"},
      {R"([{"id":1,"method":"ping"}])",
       R"({"error":{"code":-32600,"message":"expected a JSON-RPC request object"},"id":null,"jsonrpc":"2.0"})"},
      {"5", R"({"error":{"code":-32600,"message":"expected a JSON-RPC request object"},"id":null,"jsonrpc":"2.0"})"},
      {"{}", "<none>"},
      {R"({"method":"notifications/initialized"})", "<none>"},
      {R"({"method":"tools/call","params":{"name":"doc_list"}})", "<none>"},
      {R"({"id":7})", R"({"error":{"code":-32600,"message":"missing method"},"id":7,"jsonrpc":"2.0"})"},
      {R"({"id":7,"method":3})", R"({"error":{"code":-32600,"message":"missing method"},"id":7,"jsonrpc":"2.0"})"},
      {nested(127),
       R"({"error":{"code":-32600,"message":"expected a JSON-RPC request object"},"id":null,"jsonrpc":"2.0"})"},
  };
  // Replies are compared as text, not as parsed JSON, so a change in member order (alphabetical
  // here) or in spacing fails too.
  for (const LineCase& c : cases) EXPECT_EQ(reply_to(server, c.line), c.reply) << c.line;
}

// The id is null even where one could be read before the fault, as in the first case, where a
// complete request with id 1 is followed by more text. The depth limit counts objects as well as
// arrays: an object around nested(127) makes 128 levels and fails just like nested(128).
TEST(McpLine, MalformedLinesGetParseErrorsWithNullId) {
  McpServer server;
  const std::pair<std::string, std::string> cases[] = {
      {R"({"id":1,"method":"ping"} {"id":2})", ""},
      {R"({"id":1,"method":"ping"},)", ""},
      {R"({"id":1,"method":"pi)", ""},
      {"{\"id\":1,", ""},
      {"nope", ""},
      {nested(128), "recursion limit exceeded"},
      {"{\"a\":" + nested(127) + "}", "recursion limit exceeded"},
  };
  for (const auto& [line, detail] : cases) {
    const std::string reply = reply_to(server, line);
    const Json parsed = Json::parse(reply);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(reply.rfind(R"({"error":{"code":-32700,"message":"parse error: )", 0), 0u) << reply;
    EXPECT_TRUE(parsed["id"].is_null());
    EXPECT_EQ(parsed["jsonrpc"], "2.0");
    const std::string message = parsed["error"]["message"];
    EXPECT_NE(message.find(" at line 1"), std::string::npos) << message;
    // An empty detail means that only the parts common to all parse errors are checked.
    if (!detail.empty()) {
      EXPECT_NE(message.find(detail), std::string::npos) << message;
    }
  }
}

TEST(McpLine, HugeLinesAreReadWhole) {
  McpServer server;
  // 8 << 20 is 8,388,608 characters, all within one line.
  const std::string big(8 << 20, 'x');
  EXPECT_EQ(reply_to(server, R"({"id":1,"method":"ping","params":{"pad":")" + big + "\"}}"),
            R"({"id":1,"jsonrpc":"2.0","result":{}})");
  // The opening quote is never closed, so the parser has to reach the end of the text before it
  // can report the error.
  const std::string reply = reply_to(server, "\"" + big);
  EXPECT_EQ(reply.rfind(R"({"error":{"code":-32700,)", 0), 0u);
}

// Numbers a double would hold only approximately, or write otherwise, come back as written.
TEST(McpLine, NumberIdsComeBackAsWritten) {
  McpServer server;
  // Thirty digits, while the largest unsigned 64-bit value, used further down, has twenty. No
  // built-in integer case can carry this id.
  const std::string huge = "123456789012345678901234567890";
  const LineCase cases[] = {
      {R"({"id":)" + huge + R"(,"method":"ping"})", R"({"id":)" + huge + R"(,"jsonrpc":"2.0","result":{}})"},
      {R"({"method":"nope","id":-)" + huge + "}",
       R"({"error":{"code":-32601,"message":"method not found: nope"},"id":-)" + huge + R"(,"jsonrpc":"2.0"})"},
      {R"({"id":7,"method":3,"id":1E2})",
       R"({"error":{"code":-32600,"message":"missing method"},"id":1E2,"jsonrpc":"2.0"})"},
      {R"({"id":-1.50,"method":"ping"})", R"({"id":-1.50,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":0.1e-400,"method":"ping"})", R"({"id":0.1e-400,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":18446744073709551615,"method":"ping"})", R"({"id":18446744073709551615,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":-9223372036854775809,"method":"ping"})", R"({"id":-9223372036854775809,"jsonrpc":"2.0","result":{}})"},
      // The id the reader keeps is the last one given; numbers elsewhere in the request are not ids.
      {R"({"id":1.25,"id":"a","method":"ping"})", R"({"id":"a","jsonrpc":"2.0","result":{}})"},
      {R"({"id":3,"method":"ping","params":{"id":1.50}})", R"({"id":3,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":[1.50],"method":"ping"})", R"({"id":[1.5],"jsonrpc":"2.0","result":{}})"},
      {R"({"\u0069d":2.50,"method":"ping"})", R"({"id":2.50,"jsonrpc":"2.0","result":{}})"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(reply_to(server, c.line), c.reply) << c.line;
}

// U+00A0 and U+3000 take several bytes each in UTF-8, so a test made byte by byte with the ASCII
// space characters would not see them as blank.
TEST(McpLine, BlankLinesAreUnicodeWhiteSpaceOnly) {
  EXPECT_TRUE(is_blank_mcp_line(""));
  EXPECT_TRUE(is_blank_mcp_line(" \t \u00a0\u3000"));
  EXPECT_FALSE(is_blank_mcp_line(" {} "));
}

TEST(McpLine, NonAsciiTextIsWrittenAsUtf8) {
  McpServer server;
  const std::string reply = reply_to(server, "{\"id\":\"\u00e9t\u00e9\",\"method\":\"ping\"}");
  EXPECT_EQ(reply, "{\"id\":\"\u00e9t\u00e9\",\"jsonrpc\":\"2.0\",\"result\":{}}");
}

}  // namespace
}  // namespace quirelet::automation
