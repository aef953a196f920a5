// `mcp` driven by the reference MCP client library (node), compared with `Vellumor-cli run`.
// Skips when node or the client's packages (installed by `./dev setup`) are absent.
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// Goes through PATH from left to right and returns the first `node` that may be executed; nullopt
// makes the test skip.
std::optional<std::filesystem::path> find_node() {
  const char* path = std::getenv("PATH");
  // getenv returns null when PATH is unset, and a stringstream must not be built from a null
  // pointer.
  if (path == nullptr) return std::nullopt;
  std::stringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / "node";
    // A PATH of `/a::/b` splits into `/a`, an empty piece and `/b`. The empty piece would give a
    // bare `node` in the current folder, so it is passed over.
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::string two_pages() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  // The font is object 3, so the pages become 4 and 6 and their streams 5 and 7: `5 + 2 * i` names
  // the stream added right after its page.
  for (int i = 0; i < 2; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "BT /F1 12 Tf 30 150 Td (Sheet " + std::to_string(i + 1) + ") Tj ET");
  }
  return pdf.build("/Root 1 0 R");
}

using McpSdk = ProgramFolder;

TEST_F(McpSdk, ReferenceClientSeesWhatRunSees) {
  const std::filesystem::path client_dir = QUIRELET_MCP_CLIENT_DIR;
  const auto node = find_node();
  if (!node) GTEST_SKIP() << "node is not installed";
  if (!std::filesystem::exists(client_dir / "node_modules/@modelcontextprotocol/sdk/package.json")) {
    GTEST_SKIP() << "the MCP client packages are not installed (./dev setup)";
  }
  write("a.pdf", two_pages());
  // The client script plays the whole session and prints one JSON report. Its standard output must
  // hold nothing else, or the parse below throws. The mcp-*.png files compared further down also
  // come from this run.
  const auto client = quirelet::testing::run_program_streams(
      {node->string(), (client_dir / "client.mjs").string(), QUIRELET_CLI_PATH, folder_.string(), "a.pdf"});
  ASSERT_EQ(client.exit_code, 0) << client.err;
  // `report` is const, so nlohmann::json does not allow `operator[]` with a key it lacks, not even
  // to get a null. The client has to fill in the keys read below.
  const Json report = Json::parse(client.out);

  EXPECT_EQ(report["server"]["name"], "quirelet");
  EXPECT_EQ(report["server"]["version"], "0.1.0");
  // Only the length in bytes is pinned, so an edit to the instructions that changes it needs a new
  // number here.
  EXPECT_EQ(report["instructions"].get<std::string>().size(), 554u);
  // The version asked for is on the left and the one answered on the right: 1999-01-01 is not
  // known and gets 2025-06-18. The extra parentheses keep the preprocessor from splitting the
  // braces at their commas.
  EXPECT_EQ(report["versions"], (Json{{"2025-06-18", "2025-06-18"},
                                      {"2025-03-26", "2025-03-26"},
                                      {"2024-11-05", "2024-11-05"},
                                      {"1999-01-01", "2025-06-18"}}));

  // The full list is the catalogue of `tools`; the compact one ends with the two meta-tools.
  const auto tools = run({"tools"});
  ASSERT_EQ(tools.exit_code, 0);
  std::vector<std::string> catalogue;
  for (const Json& tool : Json::parse(tools.out)) catalogue.push_back(tool["name"]);
  EXPECT_EQ(report["tools"].get<std::vector<std::string>>(), catalogue);
  const Json& compact = report["compact_tools"];
  // The size is asserted first because `compact.size() - 2` would wrap around on a list of fewer
  // than two.
  ASSERT_GE(compact.size(), 3u);
  EXPECT_EQ(compact[0], "doc_open");
  EXPECT_EQ(compact[compact.size() - 2], "tool_search");
  EXPECT_EQ(compact.back(), "tool_call");

  // Tool results carry what `run` prints for the same calls.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
      {"tool": "doc_info", "args": {"doc": 1}}, {"tool": "text_extract", "args": {"doc": 1}},
      {"tool": "page_render", "args": {"doc": 1, "page": 1, "dpi": 36}, "out": "run-render.png"}])");
  const auto cli = run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(cli.exit_code, 0) << cli.err;
  for (const char* call : {"opened", "info", "text"}) {
    EXPECT_EQ(report[call]["isError"], false) << call;
    const std::string shown = report[call]["content"][0]["text"];
    EXPECT_NE(cli.out.find(shown), std::string::npos) << call << ": " << shown;
  }
  EXPECT_EQ(report["text"]["structuredContent"]["pages"][1]["text"], "Sheet 2");
  EXPECT_EQ(report["failed"]["isError"], true);
  EXPECT_EQ(report["failed"]["content"][0]["text"], "no open document with id 9 (see doc_list)");
  EXPECT_EQ(report["render_types"], Json::array({"image"}));
  const auto rendered = quirelet::testing::read_file(folder_ / "run-render.png");
  // Two empty reads would compare as equal, so the picture must have bytes first. The three files
  // match only while the client also renders page 1 at 36 dpi, where the 300-point page is 150
  // pixels wide.
  ASSERT_FALSE(rendered.empty());
  EXPECT_EQ(quirelet::testing::read_file(folder_ / "mcp-render.png"), rendered);
  EXPECT_EQ(quirelet::testing::read_file(folder_ / "mcp-resource.png"), rendered);

  // Resources.
  EXPECT_EQ(report["resources"],
            Json::array({"quirelet://doc/1/info", "quirelet://doc/1/text", "quirelet://doc/1/page/1/image",
                         "quirelet://doc/1/page/2/image", "quirelet://document", "quirelet://commands"}));
  EXPECT_EQ(report["templates"].size(), 4u);
  EXPECT_EQ(report["read_info"]["text"], report["info"]["content"][0]["text"]);
  EXPECT_EQ(report["read_text"]["text"], "Page 1\nSheet 1\n\nPage 2\nSheet 2");
  EXPECT_EQ(report["read_page_text"]["text"], "Sheet 1");
  EXPECT_EQ(report["read_image_mime"], "image/png");
  // An unknown resource is a JSON-RPC error with a code, whereas a failed tool call, like the one
  // for document 9 above, is an ordinary result with isError set.
  EXPECT_EQ(report["read_error"]["code"], -32602);
  EXPECT_NE(report["read_error"]["message"].get<std::string>().find("unknown resource quirelet://doc/1/nothing"),
            std::string::npos);

  // Tool search and tool call in the compact list.
  EXPECT_EQ(report["search"]["structuredContent"]["tool"]["name"], "doc_info");
  for (const Json& tool : report["search_listing"]["structuredContent"]["tools"]) EXPECT_EQ(tool["category"], "text");
  // Going through the `tool_call` meta-tool must not change the result of the tool it names.
  EXPECT_EQ(report["tool_call"]["structuredContent"], report["text"]["structuredContent"]);
  EXPECT_EQ(report["tool_call_unknown"]["isError"], true);
  EXPECT_EQ(report["tool_call_unknown"]["content"][0]["text"],
            "unknown tool no_such_tool; use tool_search to find the right name");
}

}  // namespace
}  // namespace quirelet::cli
