// `tools` and `run` on the real program: listings, single calls, scripts, images, and every
// failure with its message and exit status.
#include <nlohmann/json.hpp>

#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// Builds a two-page PDF whose references depend on the order of the add calls. Objects 1 to 3 are
// the catalog, the page tree and the font, then each turn of the loop adds a page and its content:
// 4 and 5 for the first, 6 and 7 for the second. An object added before the loop would shift the
// numbers that /Kids, /Parent and /Contents rely on.
std::string two_pages() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 2; ++i) {
    // The page names its content before that exists: 5 + 2 * i is 5 for i = 0 and 7 for i = 1, the
    // number the stream added next will get.
    pdf.add(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        std::to_string(5 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (Page " + std::to_string(i + 1) + ") Tj ET");
  }
  return pdf.build("/Root 1 0 R");
}

using ToolCommands = ProgramFolder;

TEST_F(ToolCommands, ToolsListsEveryEntryWithFiveKeys) {
  const auto run = this->run({"tools"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json listing = Json::parse(run.out);
  // An exact count, so adding or removing a tool means changing it here too.
  ASSERT_EQ(listing.size(), 140u);
  EXPECT_EQ(listing[0]["name"], "doc_open");
  EXPECT_EQ(listing[0]["command"], "file.open");
  // A tool with no matching command still has the "command" key, set to null, which keeps the key
  // count at five for every entry.
  EXPECT_TRUE(listing[1]["command"].is_null());
  for (const Json& entry : listing) EXPECT_EQ(entry.size(), 5u) << entry["name"];
  // The 19 characters fix the layout as well as the content: an array, an indent of two spaces a
  // level, and "command" as the first key printed.
  EXPECT_EQ(run.out.substr(0, 19), "[\n  {\n    \"command\"");
}

TEST_F(ToolCommands, SingleCallsPrintResultsAndImages) {
  write("a.pdf", two_pages());
  const auto opened = run({"run", "doc_open", "path=a.pdf", "--root", folder_.string()});
  ASSERT_EQ(opened.exit_code, 0) << opened.err;
  EXPECT_EQ(Json::parse(opened.out)["pages"], 2);

  // An argument's value is read as JSON where it can be, so a bare 3 arrives as a number and is
  // refused as a path. With quotes inside the word it is a string, and the call gets as far as
  // failing on a file named 3.
  const auto numeric = run({"run", "doc_open", "path=3", "--root", folder_.string()});
  EXPECT_EQ(numeric.exit_code, 1);
  EXPECT_EQ(numeric.err, "Vellumor-cli: path must be a string\n");
  const auto quoted = run({"run", "doc_open", "path=\"3\"", "--root", folder_.string()});
  EXPECT_EQ(quoted.exit_code, 1);
  EXPECT_EQ(quoted.err.rfind("Vellumor-cli: 3: ", 0), 0u) << quoted.err;

  // Both ways of returning an image in one script: the second step has no "out" and so prints a
  // hint, the third saves to a file named relative to the root. Document 1 is the one the first
  // step opened.
  const std::string script = write("render.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
    {"tool": "page_render", "args": {"doc": 1, "page": 2, "dpi": 72}},
    {"tool": "page_render", "args": {"doc": 1, "page": 1, "dpi": 36}, "out": "shot.png"}])");
  const auto rendered = run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  EXPECT_NE(rendered.out.find("\"hint\": \"pass --out file.png to save it\""), std::string::npos);
  // The page is 612 points wide, and at 72 dpi one point is one pixel. The 36 dpi render would be
  // 306, so this matches the second step.
  EXPECT_NE(rendered.out.find("\"width\": 612"), std::string::npos);
  EXPECT_NE(rendered.out.find("\"image\": \"" + path("shot.png") + "\""), std::string::npos) << rendered.out;
  // The second byte of a PNG signature is 'P', which shows that image data was written without
  // comparing pixels.
  EXPECT_EQ(quirelet::testing::read_file(path("shot.png")).at(1), 'P');
}

// Words that have no part in a run are passed over rather than refused: anything after `tools`,
// a tool name and arguments beside a script, and a `--script` left without its file.
TEST_F(ToolCommands, WordsWithoutAPartInTheRunArePassedOver) {
  write("a.pdf", two_pages());
  const std::string root = folder_.string();
  const std::string script = write("open.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}}])");
  // Three plain runs give the expected outputs. Each case below must print exactly what its plain
  // run printed.
  const auto listing = run({"tools"});
  ASSERT_EQ(listing.exit_code, 0) << listing.err;
  const auto scripted = run({"run", "--script", script, "--root", root});
  ASSERT_EQ(scripted.exit_code, 0) << scripted.err;
  const auto listed = run({"run", "doc_list"});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  struct Same {
    std::vector<std::string> words;
    std::string out;
  };
  // Beside a script the extra words would fail if they were used: document 9 is not open,
  // no_such_tool is not a tool and oops is not a key=value pair. Success with the script's own
  // output shows they were not looked at.
  const Same cases[] = {
      {{"tools", "extra", "--json"}, listing.out},
      {{"tools", "--out"}, listing.out},
      {{"run", "doc_info", "--script", script, "doc=9", "--root", root}, scripted.out},
      {{"run", "--script", script, "no_such_tool", "oops", "--root", root}, scripted.out},
      {{"run", "doc_list", "--script"}, listed.out},
  };
  for (const Same& c : cases) {
    const auto got = run(c.words);
    EXPECT_EQ(got.exit_code, 0) << c.words.back() << ": " << got.err;
    EXPECT_EQ(got.out, c.out) << c.words.back();
  }
  // A `--script` without its file does not hide the tool name, which is still looked up and
  // refused.
  EXPECT_EQ(run({"run", "no_such_tool", "--script"}).err, "Vellumor-cli: unknown tool no_such_tool\n");
}

// One failing run. The message leaves out the program's prefix and the final newline, which the
// loop adds; nullptr means that the loop checks only the status and the prefix.
struct Failure {
  std::vector<std::string> words;
  const char* message;
};

TEST_F(ToolCommands, EveryFailureEndsWithStatusOne) {
  write("a.pdf", two_pages());
  const std::string empty_steps = write("empty.json", " [] \n");
  const std::string object = write("object.json", "{}");
  const std::string bad = write("bad.json", "[{\"tool\": ");
  const std::string no_tool = write("no_tool.json", R"([{"tool": 5}])");
  const std::string array_args = write("array_args.json", R"([{"tool": "doc_list", "args": [1]}])");
  // The middle step fails, so the output shows whether step 1 is kept and step 3 is skipped.
  const std::string three = write("three.json", R"([{"tool": "doc_list"}, {"tool": "doc_info", "args": {"doc": 9}},
      {"tool": "doc_list"}])");
  const std::string outside = write("outside.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
      {"tool": "page_render", "args": {"doc": 1, "page": 1, "dpi": 10}, "out": "../x.png"}])");
  // Nests 130 arrays as the value of v: each turn puts "[" right after "v=" and "]" at the end, so
  // two turns give v=[[]]. The run must still end with the ordinary message about an unknown
  // argument.
  std::string deep = "v=";
  for (int i = 0; i < 130; ++i) deep.insert(2, "[").append("]");

  // A script with no steps is valid, even with white space around the array, and prints nothing.
  const auto fine = run({"run", "--script", empty_steps});
  EXPECT_EQ(fine.exit_code, 0);
  EXPECT_EQ(fine.out, "");

  const std::string root = folder_.string();
  // doc_list takes no arguments, so the list after "expected:" is empty. The word "=x" has an
  // empty key, which leaves two spaces in its message, and "key=a=b" is split at the first "=", so
  // the key reported is "key".
  const Failure failures[] = {
      {{"run"}, "run: missing tool name (see `Vellumor-cli tools`)"},
      {{"run", "doc_list", "oops"}, "run: expected key=value, got oops"},
      {{"run", "doc_list", "=x"}, "doc_list: unknown argument  (expected: )"},
      {{"run", "doc_list", "key=a=b"}, "doc_list: unknown argument key (expected: )"},
      {{"run", "no_such_tool"}, "unknown tool no_such_tool"},
      {{"run", "page_delete", "doc=1", "pages=[1]"}, "no open document with id 1 (see doc_list)"},
      {{"run", "doc_list", "--root", path("missing")}, nullptr},
      {{"run", "doc_open", "path=../a.pdf", "--root", root}, nullptr},
      {{"run", "doc_list", deep}, "doc_list: unknown argument v (expected: )"},
      {{"run", "--script", object}, nullptr},
      {{"run", "--script", bad}, nullptr},
      {{"run", "--script", path("missing.json")}, nullptr},
      {{"run", "--script", no_tool}, "step 1: missing \"tool\""},
      {{"run", "--script", array_args}, "step 1 (doc_list): arguments must be a JSON object"},
      {{"run", "--script", three}, "step 2 (doc_info): no open document with id 9 (see doc_list)"},
      {{"run", "--script", outside, "--root", root}, nullptr},
  };
  for (const Failure& failure : failures) {
    const auto result = run(failure.words);
    EXPECT_EQ(result.exit_code, 1) << failure.words.back();
    // An assertion rather than an expectation, so a wrong prefix ends the test at the first such
    // case.
    ASSERT_EQ(result.err.rfind("Vellumor-cli: ", 0), 0u) << result.err;
    if (failure.message != nullptr) {
      EXPECT_EQ(result.err, "Vellumor-cli: " + std::string(failure.message) + "\n");
    }
  }
  // Cases left as nullptr in the table are run again here for the part of the message that
  // matters, without fixing the rest of its wording.
  EXPECT_NE(run({"run", "--script", object}).err.find(object + ": invalid type: object"), std::string::npos);
  EXPECT_NE(run({"run", "--script", bad}).err.find("line 1"), std::string::npos);
  EXPECT_NE(run({"run", "doc_open", "path=../a.pdf", "--root", root}).err.find("is outside the allowed directory"),
            std::string::npos);
  const auto stopped = run({"run", "--script", three});
  // Exactly one empty document list: step 1 was printed before step 2 failed, and step 3 added
  // nothing.
  EXPECT_EQ(stopped.out, "{\n  \"documents\": []\n}\n");
  const auto refused = run({"run", "--script", outside, "--root", root});
  EXPECT_NE(refused.err.find("step 2 (page_render): ../x.png is outside the allowed directory"), std::string::npos);
  // "../x.png" taken from the root would land in the parent folder, so that is where a file
  // written in spite of the refusal would be.
  EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "x.png"));
}

}  // namespace
}  // namespace quirelet::cli
