// `mcp` on the real program: request lines on standard input, reply lines on standard output,
// the notice and fatal errors on standard error, and the exit status.
#include <nlohmann/json.hpp>

#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

std::string one_page() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>");
  pdf.add_stream("", "BT /F1 12 Tf 20 100 Td (Hello mcp) Tj ET");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.build("/Root 1 0 R");
}

class McpCommand : public ProgramFolder {
 protected:
  // The program with standard input read from a file of the given bytes.
  quirelet::testing::ProgramStreams serve(std::string_view input, const std::string& options = "",
                                          bool reader_gone = false) {
    const std::string in = write("input.txt", input);
    return quirelet::testing::run_program_streams(
        {"/bin/sh", "-c", "exec '" + std::string(QUIRELET_CLI_PATH) + "' mcp " + options + " < '" + in + "'"},
        reader_gone);
  }
  static std::vector<Json> replies(const std::string& out) {
    std::vector<Json> lines;
    std::size_t start = 0;
    while (start < out.size()) {
      const std::size_t end = out.find('\n', start);
      lines.push_back(Json::parse(out.substr(start, end - start)));
      start = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
  }
};

TEST_F(McpCommand, ServesLinesInOrderUntilInputEnds) {
  const auto run = serve(
      "\n   \t\n"
      "{\"id\":1,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"2024-11-05\"}}\r\n"
      "{\"method\":\"notifications/initialized\"}\n"
      "[1,2]\n"
      "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"doc_info\",\"arguments\":{\"doc\":3}}}\n"
      "not json\n"
      "{\"id\":3,\"method\":\"ping\"}");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "Vellumor-cli: MCP server on stdio (protocol 2025-06-18); close stdin to stop\n");
  const std::vector<Json> lines = replies(run.out);
  ASSERT_EQ(lines.size(), 5u) << run.out;
  EXPECT_EQ(lines[0]["result"]["protocolVersion"], "2024-11-05");
  EXPECT_EQ(lines[1]["error"]["code"], -32600);
  EXPECT_EQ(lines[2]["result"]["isError"], true);
  EXPECT_EQ(lines[3]["error"]["code"], -32700);
  EXPECT_EQ(run.out.substr(run.out.size() - 37), "{\"id\":3,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST_F(McpCommand, CompactNoticeAndFatalFailures) {
  const auto compact = serve("", "--compact");
  EXPECT_EQ(compact.exit_code, 0);
  EXPECT_EQ(compact.out, "");
  EXPECT_EQ(compact.err,
            "Vellumor-cli: MCP server on stdio (protocol 2025-06-18, compact tool list); close stdin to stop\n");

  const auto gone = serve("{\"id\":1,\"method\":\"ping\"}\n", "", true);
  EXPECT_EQ(gone.exit_code, 1);
  EXPECT_NE(gone.err.find("Vellumor-cli: stdout: "), std::string::npos) << gone.err;

  const auto bad_root = serve("{\"id\":1,\"method\":\"ping\"}\n", "--root '" + path("missing") + "'");
  EXPECT_EQ(bad_root.exit_code, 1);
  EXPECT_EQ(bad_root.out, "");
  EXPECT_EQ(bad_root.err.find("MCP server"), std::string::npos) << bad_root.err;
}

TEST_F(McpCommand, ALineThatIsNotUtf8IsOneBadRequest) {
  write("a.pdf", one_page());
  // The document opened before the bad line is still open after it.
  const auto run = serve(
      "{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"doc_open\",\"arguments\":{\"path\":\"a.pdf\"}}}\n"
      "{\"id\":2,\"method\":\"ping\",\"params\":\"\xff\xfe\"}\r\n"
      "\xc3\n"
      "{\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":\"doc_info\",\"arguments\":{\"doc\":1}}}\n",
      "--root '" + folder_.string() + "'");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> lines = replies(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  for (const std::size_t bad : {1U, 2U}) {
    EXPECT_EQ(lines[bad],
              Json::parse(R"({"error":{"code":-32700,"message":"parse error: the line is not valid UTF-8"},)"
                          R"("id":null,"jsonrpc":"2.0"})"));
  }
  EXPECT_EQ(lines[3]["id"], 3);
  EXPECT_FALSE(lines[3]["result"].value("isError", false)) << lines[3].dump();
}

TEST_F(McpCommand, HugeLineIsReadWhole) {
  const std::string pad(6 << 20, 'x');
  const auto run = serve("{\"id\":1,\"method\":\"ping\",\"params\":\"" + pad + "\"}\n{\"id\":2,\"method\":\"ping\"}\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(replies(run.out).size(), 2u);
}

TEST_F(McpCommand, ToolResultsAgreeWithRun) {
  write("a.pdf", one_page());
  const std::string root = "--root '" + folder_.string() + "'";
  const auto run = serve(
      "{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"doc_open\",\"arguments\":{\"path\":\"a.pdf\"}}}\n"
      "{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"text_extract\",\"arguments\":{\"doc\":1}}}\n"
      "{\"id\":3,\"method\":\"resources/read\",\"params\":{\"uri\":\"quirelet://doc/1/page/1/text\"}}\n",
      root);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> lines = replies(run.out);
  ASSERT_EQ(lines.size(), 3u);
  const auto script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
      {"tool": "text_extract", "args": {"doc": 1}}])");
  const auto cli = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(cli.exit_code, 0) << cli.err;
  const std::string extracted = lines[1]["result"]["content"][0]["text"];
  EXPECT_NE(cli.out.find(extracted), std::string::npos) << cli.out;
  EXPECT_EQ(lines[1]["result"]["structuredContent"]["pages"][0]["text"], "Hello mcp");
  EXPECT_EQ(lines[2]["result"]["contents"][0]["text"], "Hello mcp");
}

}  // namespace
}  // namespace quirelet::cli
