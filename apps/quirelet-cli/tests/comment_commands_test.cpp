// The comment tools through the real program: a script adds, reviews and lists a comment and
// writes the summary of comments; a refused call prints the tool's message.
#include <nlohmann/json.hpp>

#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

std::string one_page() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
      "/Contents 5 0 R >>");
  pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (Quarterly figures) Tj ET");
  return pdf.build("/Root 1 0 R");
}

using CommentCommands = ProgramFolder;

TEST_F(CommentCommands, ScriptAddsReviewsListsAndSummarises) {
  write("a.pdf", one_page());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
    {"tool": "comment_add", "args": {"doc": 1, "page": 1, "type": "highlight", "find": "figures",
                                     "contents": "check these figures"}},
    {"tool": "comment_set_status", "args": {"doc": 1, "page": 1, "index": 1, "status": "completed"}},
    {"tool": "comment_list", "args": {"doc": 1}},
    {"tool": "comments_summarize", "args": {"doc": 1, "out": "summary.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("\"status\": \"Completed\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"type\": \"Highlight\""), std::string::npos) << run.out;
  const auto text = quirelet::testing::run_shell("pdftotext '" + path("summary.pdf") + "' - 2>&1");
  if (text.exit_code == 127) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(text.output.find("check these figures"), std::string::npos) << text.output;
}

TEST_F(CommentCommands, RefusedCallsPrintTheToolsMessage) {
  write("a.pdf", one_page());
  const std::string script = write("bad.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
    {"tool": "comment_add", "args": {"doc": 1, "page": 1, "type": "arrow", "from": [1, 1], "to": [9, 9],
                                     "endings": ["OpenArrow"]}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("a line or polyline needs two endings, the start and the end"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace quirelet::cli
