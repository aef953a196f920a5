// comments_summarize on real documents: the summary PDF passes qpdf's check and pdftotext reads
// every comment's contents back; its name, sort order and delivery follow the arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../src/tools/handlers.hpp"
#include "fixtures.hpp"
#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/testing/qpdf.hpp"

namespace quirelet::automation {
namespace {

// A refused call is recorded as a test failure but does not stop the test: the caller gets a null
// Json and goes on. Tests that cannot continue without a key assert its presence themselves.
Json call_ok(ToolSession& session, std::string_view tool, Json args) {
  auto result = dispatch_tool(session, tool, args);
  EXPECT_TRUE(result.has_value()) << tool << " " << args.dump() << ": " << (result ? "" : result.error().text());
  return result ? std::get<Json>(result->front()) : Json();
}

TEST(CommentsSummarize, WritesACheckedPdfHoldingEveryComment) {
  const fixtures::ScratchFolder folder("comment-summary");
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, fixtures::letter_pages(3), "report.final.pdf");
  // The last text is 107 characters long, with unbroken runs of 30 and 40 letters, so it has to
  // wrap in the summary and may be broken inside a run.
  const std::vector<std::string> texts = {
      "first remark on page one", "second remark", "a note on page three",
      std::string(30, 'w') + " long text wrapped over the line end " + std::string(40, 'z')};
  call_ok(session, "comment_add",
          Json{{"doc", doc}, {"page", 1}, {"type", "note"}, {"at", {50, 50}}, {"contents", texts[0]}});
  // This is the one comment with an author of its own; the others get the default, Vellumor, which
  // gives the author sort two names to order.
  call_ok(session, "comment_add",
          Json{{"doc", doc},
               {"page", 1},
               {"type", "oval"},
               {"rect", {50, 300, 90, 340}},
               {"contents", texts[1]},
               {"author", "Bea"}});
  call_ok(session, "comment_add",
          Json{{"doc", doc}, {"page", 3}, {"type", "textbox"}, {"rect", {50, 300, 200, 340}}, {"contents", texts[2]}});
  // The text box is the first comment on page 3, so index 1 addresses it. The reply carries the
  // long text, which shows that replies reach the summary too.
  call_ok(session, "comment_reply", Json{{"doc", doc}, {"page", 3}, {"index", 1}, {"text", texts[3]}});
  // Taken after the comments are added, so that the comparison below shows the summary leaves the
  // source document's history alone.
  const std::size_t steps = session.engine.find(doc)->undo.size();

  // The sort name is given in upper case to show that its case does not matter.
  const Json result = call_ok(session, "comments_summarize",
                              Json{{"doc", doc}, {"sort", "AUTHOR"}, {"out", (folder.path() / "s.pdf").string()}});
  EXPECT_FALSE(result.contains("document")) << "written files are not opened unless asked";
  EXPECT_EQ(result["path"], (folder.path() / "s.pdf").string());
  EXPECT_EQ(session.engine.sessions.size(), 1U);
  EXPECT_EQ(session.engine.find(doc)->undo.size(), steps);
  const std::vector<std::uint8_t> file = testing::read_file(folder.path() / "s.pdf");
  EXPECT_EQ(result["bytes"], file.size());
  if (testing::qpdf_available()) {
    const testing::QpdfRun check = testing::run_qpdf("--check", file, testing::QpdfOutput::None);
    EXPECT_EQ(check.exit_code, 0) << check.messages;
  }
  // GTEST_SKIP leaves the test at this point, so the checks of the file, its size and its
  // structure have already been made when pdftotext is absent.
  if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const testing::ProgramResult text =
      testing::run_shell("pdftotext -layout '" + (folder.path() / "s.pdf").string() + "' - 2>&1");
  ASSERT_EQ(text.exit_code, 0) << text.output;
  std::string flat;  // wrapped lines joined again
  for (const char c : text.output) flat += (c == '\n') ? ' ' : c;
  EXPECT_NE(flat.find("Summary of Comments on report.final.pdf"), std::string::npos) << text.output;
  for (const std::string& contents : texts) {
    // The text is looked for in pieces of 20 characters. Pieces without a space are skipped, as a
    // long run may be split across lines, and so are short tails. Of the 107-character text, the
    // pieces from 20, 40 and 60 are searched, and those from 0, 80 and 100 are not.
    for (std::size_t from = 0; from < contents.size(); from += 20) {
      const std::string piece = contents.substr(from, 20);
      if (piece.find(' ') == std::string::npos || piece.size() < 20) continue;
      EXPECT_NE(flat.find(piece), std::string::npos) << piece << "\n" << text.output;
    }
    // This covers texts too short for a full piece: "second remark" has 13 characters and is
    // checked only here.
    EXPECT_NE(flat.find(contents.substr(0, 12)), std::string::npos) << contents << "\n" << text.output;
  }
  EXPECT_LT(flat.find("Author: Bea"), flat.find("Author: Vellumor")) << "sorted by author";
}

TEST(CommentsSummarize, OpensTheSummaryAsANewDocumentByDefault) {
  ToolSession session;
  const std::uint64_t doc = fixtures::open_in(session, fixtures::letter_pages(1), "notes");
  // Without out the summary becomes a second open document, and the result describes it under
  // document instead of giving a path.
  const Json result = call_ok(session, "comments_summarize", Json{{"doc", doc}});
  ASSERT_TRUE(result.contains("document"));
  EXPECT_EQ(result["document"]["name"], "Summary of comments on notes.pdf");
  EXPECT_EQ(session.engine.sessions.size(), 2U);
  const auto refused = dispatch_tool(session, "comments_summarize", Json{{"doc", doc}, {"sort", "size"}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "unknown sort \"size\"");
  // A sort of the wrong type gets a different message from an unknown sort name, so both paths are
  // checked.
  const auto wrong = dispatch_tool(session, "comments_summarize", Json{{"doc", doc}, {"sort", 2}});
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().text(), "sort must be a string");
}

TEST(CommentsSummarize, NamesTheSummaryAfterTheDocumentsStem) {
  struct Case {
    std::string document;
    std::string summary;
  };
  // Directories are dropped, and only the last extension is taken off before .pdf is added, so
  // report.final.pdf keeps its inner dot. In ".pdf" the leading dot starts the name and not an
  // extension, which gives ".pdf.pdf".
  for (const Case& c :
       {Case{"report.final.pdf", "Summary of comments on report.final.pdf"},
        Case{".pdf", "Summary of comments on .pdf.pdf"}, Case{"notes", "Summary of comments on notes.pdf"},
        Case{"dir/a.b.pdf", "Summary of comments on a.b.pdf"}, Case{"", "Summary of comments on .pdf"}}) {
    EXPECT_EQ(summary_document_name(c.document), c.summary) << c.document;
  }
}

}  // namespace
}  // namespace quirelet::automation
