// The comparison tools on the real program: the changes between two open documents, the report
// file read back by pdftotext, the marks saved into the newer document, and the argument errors.
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "test_documents.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using CompareCommands = ProgramFolder;

// Runs one script of ten tools against documents that differ by a single word or a single page,
// then checks the printed JSON and the two PDFs it writes. Documents are numbered in the order
// they are opened: 1 is the old text, 2 the new text and 3 a second copy of the old. In each
// comparison `doc` is the newer side and `other` the older one. Results are read by position, so
// inserting a step in the script shifts the indexes used below.
TEST_F(CompareCommands, ChangesReportAndMarks) {
  write("old.pdf", text_document({"alpha beta gamma", "second page here", "third page"}));
  write("new.pdf", text_document({"alpha delta gamma", "second page here", "third page"}));
  // The second copy of old.pdf loses its second page through our own page edit.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "old.pdf"}},
    {"tool": "doc_open", "args": {"path": "new.pdf"}},
    {"tool": "doc_open", "args": {"path": "old.pdf"}},
    {"tool": "page_delete", "args": {"doc": 3, "pages": [2]}},
    {"tool": "doc_compare", "args": {"doc": 2, "other": 1, "visual": true}},
    {"tool": "doc_compare", "args": {"doc": 3, "other": 1, "limit": -4}},
    {"tool": "doc_compare", "args": {"doc": 1, "other": 1}},
    {"tool": "doc_compare_report", "args": {"doc": 2, "other": 1, "path": "report.pdf"}},
    {"tool": "doc_compare_mark", "args": {"doc": 2, "other": 1}},
    {"tool": "doc_save", "args": {"doc": 2, "path": "marked.pdf"}}])");
  // The `this->` is required: inside its own initializer, `run` already names the new variable and
  // hides the fixture's method.
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 10u) << run.out;

  // Indexes start at zero, so this is the fifth step, document 2 against document 1.
  const Json& replaced = steps[4];
  EXPECT_EQ(replaced.at("identical"), false);
  EXPECT_EQ(replaced.at("replaced"), 1);
  // The old text has 3 + 3 + 2 words over its three pages; unchanged words count too.
  EXPECT_EQ(replaced.at("old_words"), 8);
  ASSERT_EQ(replaced.at("changes").size(), 1u);
  const Json& change = replaced.at("changes").at(0);
  EXPECT_EQ(change.at("kind"), "replaced");
  EXPECT_EQ(change.at("old").at("text"), "beta");
  EXPECT_EQ(change.at("new").at("text"), "delta");
  EXPECT_EQ(change.at("new").at("page"), 1);
  ASSERT_EQ(change.at("new").at("rects").size(), 1u);
  // "alpha " in Helvetica 24 is 65.38 points wide: the changed word starts there past 72.
  EXPECT_NEAR(change.at("new").at("rects").at(0).at(0).get<double>(), 137.38, 0.5);
  // Without this check an empty list would pass the loop below. Only page 1 differs, so a region
  // on another page would be a false change.
  ASSERT_FALSE(replaced.at("visual").empty());
  for (const Json& region : replaced.at("visual")) EXPECT_EQ(region.at("page"), 1);

  const Json& deleted = steps[5];
  EXPECT_EQ(deleted.at("deleted"), 1);
  // The negative limit given to this step neither fails nor hides the change.
  EXPECT_EQ(deleted.at("changes").at(0).at("old").at("text"), "second page here");
  // The page number refers to the old document, where the deleted page was second; the new side
  // has no text to show.
  EXPECT_EQ(deleted.at("changes").at(0).at("old").at("page"), 2);
  EXPECT_EQ(deleted.at("changes").at(0).at("new").at("text"), "");
  // This step did not ask for `visual`, yet the key is present and holds an empty array.
  EXPECT_EQ(deleted.at("visual"), Json::array());

  // A document compared with itself is accepted and gives no changes.
  EXPECT_EQ(steps[6].at("identical"), true);
  EXPECT_EQ(steps[6].at("changes"), Json::array());

  EXPECT_GT(steps[7].at("bytes").get<int>(), 0);
  const std::string report = path("report.pdf");
  EXPECT_TRUE(qpdf_checks(report));
  const auto text = quirelet::testing::run_program({"/usr/bin/pdftotext", report, "-"});
  EXPECT_NE(text.output.find("Compare Report"), std::string::npos) << text.output;
  // The count is followed by "changes" even when it is 1, so the text is matched in that form.
  EXPECT_NE(text.output.find("1 changes: 1 replaced, 0 inserted, 0 deleted."), std::string::npos);
  EXPECT_NE(text.output.find("1. Replaced (old page 1, new page 1)"), std::string::npos);
  EXPECT_NE(text.output.find("Old: beta"), std::string::npos);
  EXPECT_NE(text.output.find("New: delta"), std::string::npos);

  // The single replacement gives one comment, whose subtype and text are looked for in the saved
  // file.
  EXPECT_EQ(steps[8].at("comments"), 1);
  const std::string marked = path("marked.pdf");
  EXPECT_TRUE(qpdf_checks(marked));
  const auto shown = quirelet::testing::run_program({"/usr/bin/qpdf", "--json=1", "--json-key=objects", marked});
  EXPECT_NE(shown.output.find("\"/Subtype\": \"/Highlight\""), std::string::npos);
  // qpdf prints strings as JSON, so the quotes around the words arrive with backslashes and the
  // pattern must contain them.
  EXPECT_NE(shown.output.find("Replaced: \\\"beta\\\" with \\\"delta\\\""), std::string::npos);
}

TEST_F(CompareCommands, ArgumentErrors) {
  write("a.pdf", text_document({"one"}));
  // The prefix opens a valid document as step 1, so every failure belongs to step 2. It leaves the
  // array open, and each case below supplies the closing bracket.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "a.pdf"}}, )";
  const std::vector<std::pair<std::string, std::string>> failures = {
      {R"({"tool": "doc_compare", "args": {"doc": 1, "other": -1}}])", "step 2 (doc_compare): no open document -1"},
      {R"({"tool": "doc_compare", "args": {"doc": 1, "other": 7}}])", "step 2 (doc_compare): no open document 7"},
      {R"({"tool": "doc_compare", "args": {"doc": 1, "other": 1, "limit": 2.5}}])",
       "step 2 (doc_compare): limit must be an integer"},
      {R"({"tool": "doc_compare", "args": {"doc": 1, "other": 1, "visual": "yes"}}])",
       "step 2 (doc_compare): visual must be true or false"},
      {R"({"tool": "doc_compare_mark", "args": {"doc": 1, "other": "1"}}])",
       "step 2 (doc_compare_mark): other must be an integer"},
      {R"({"tool": "doc_compare_report", "args": {"doc": 1, "other": 1, "path": 3}}])",
       "step 2 (doc_compare_report): path must be a string"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    // Equality rather than a search means nothing else may reach standard error.
    EXPECT_EQ(result.err, "Vellumor-cli: " + message + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(path("report.pdf")));
}

}  // namespace
}  // namespace quirelet::cli
