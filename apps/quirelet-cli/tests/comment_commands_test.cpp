// The comment tools through the real program: a script adds, reviews and lists a comment and
// writes the summary of comments; a replacement and custom stamps are saved and checked; a
// refused call prints the tool's message. The summary is laid out as a text document.
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"
#include "test_documents.hpp"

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

using Json = nlohmann::json;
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

// The summary is an ordinary text document: US Letter, one-inch margins, 11-point lines at 1.25
// leading, titled after the document.
TEST_F(CommentCommands, TheSummaryIsLaidOutAsATextDocument) {
  write("a.pdf", one_page());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
    {"tool": "comment_add", "args": {"doc": 1, "page": 1, "type": "note", "at": [50, 50],
                                     "contents": "first line\nsecond line"}},
    {"tool": "comments_summarize", "args": {"doc": 1, "out": "summary.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto info = quirelet::testing::run_shell("pdfinfo '" + path("summary.pdf") + "' 2>&1");
  if (info.exit_code == 127) GTEST_SKIP() << "pdfinfo is not installed";
  EXPECT_NE(info.output.find("Title:           Summary of Comments on a.pdf"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("612 x 792 pts"), std::string::npos) << info.output;
  const auto boxes = quirelet::testing::run_shell("pdftotext -bbox '" + path("summary.pdf") + "' - 2>&1");
  ASSERT_EQ(boxes.exit_code, 0) << boxes.output;
  std::vector<double> lefts;
  std::vector<double> tops;
  for (std::size_t at = boxes.output.find("<word "); at != std::string::npos;
       at = boxes.output.find("<word ", at + 1)) {
    const auto attribute = [&](std::string_view name) {
      const std::size_t value = boxes.output.find(std::string(name) + "=\"", at) + name.size() + 2;
      return std::stod(boxes.output.substr(value, 16));
    };
    lefts.push_back(attribute("xMin"));
    if (tops.empty() || attribute("yMin") > tops.back() + 1) tops.push_back(attribute("yMin"));
  }
  ASSERT_GE(tops.size(), 4U) << boxes.output;
  EXPECT_NEAR(*std::min_element(lefts.begin(), lefts.end()), 72, 0.01) << boxes.output;
  for (std::size_t i = 1; i < tops.size(); ++i) {
    const double lines = (tops[i] - tops[0]) / 13.75;
    EXPECT_NEAR(lines, std::round(lines), 0.01) << "line " << i << " is off the 13.75-point grid\n" << boxes.output;
  }
}

// Typewriter text made elsewhere often spells its intent FreeTextTypewriter: it is still a
// typewriter comment, named so in the summary and flattened with the other Fill & Sign marks.
TEST_F(CommentCommands, TypewriterTextIsKnownWhateverTheCaseOfItsIntent) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R] >>");
  const auto free_text = [](std::string_view intent, std::string_view text, int y) {
    return "<< /Type /Annot /Subtype /FreeText " + std::string(intent) + " /Contents (" + std::string(text) +
           ") /DA (0 g /Helv 12 Tf) /Rect [72 " + std::to_string(y) + " 272 " + std::to_string(y + 20) + "] >>";
  };
  pdf.add(free_text("/IT /FreeTextTypewriter", "typed here", 700));
  pdf.add(free_text("/IT /FreeTextTypeWriter", "typed there", 650));
  pdf.add(free_text("", "boxed", 600));
  write("a.pdf", pdf.build("/Root 1 0 R"));
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
    {"tool": "comments_summarize", "args": {"doc": 1, "out": "summary.pdf"}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "flat.pdf", "flatten_fill_sign": true}},
    {"tool": "comment_list", "args": {"doc": 1}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 4u) << run.out;
  const auto text = quirelet::testing::run_shell("pdftotext '" + path("summary.pdf") + "' - 2>&1");
  if (text.exit_code == 127) GTEST_SKIP() << "pdftotext is not installed";
  std::size_t typewriters = 0;
  for (std::size_t at = text.output.find("Subject: Typewriter"); at != std::string::npos;
       at = text.output.find("Subject: Typewriter", at + 1))
    ++typewriters;
  EXPECT_EQ(typewriters, 2u) << text.output;
  EXPECT_NE(text.output.find("Subject: Text Box"), std::string::npos) << text.output;
  ASSERT_EQ(steps[3].at("count"), 1) << steps[3];
  EXPECT_EQ(steps[3].at("comments")[0].at("contents"), "boxed") << steps[3];
}

// A replacement is a strike-out over the old words and a caret holding the new ones; the file
// saved with both passes qpdf's check.
TEST_F(CommentCommands, ReplacementStrikesOutAndInserts) {
  write("a.pdf", one_page());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
    {"tool": "comment_add", "args": {"doc": 1, "page": 1, "type": "replace", "find": "Quarterly",
                                     "contents": "Annual", "color": "#FF0000"}},
    {"tool": "comment_list", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "replaced.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 4u) << run.out;
  EXPECT_EQ(steps[1].at("undo"), "Replace text");
  // The caret points at the strike-out through /IRT, so it lists among its replies.
  const Json& comments = steps[2].at("comments");
  ASSERT_EQ(comments.size(), 1u) << comments.dump();
  const Json& strike = comments[0];
  EXPECT_EQ(strike.at("type"), "StrikeOut");
  EXPECT_EQ(strike.at("color"), "#FF0000");
  ASSERT_EQ(strike.at("replies").size(), 1u) << strike.dump();
  const Json& caret = strike.at("replies")[0];
  EXPECT_EQ(caret.at("type"), "Caret");
  EXPECT_EQ(caret.at("contents"), "Annual");
  EXPECT_EQ(caret.at("color"), "#0078D6") << "the caret keeps its own colour";
  EXPECT_NE(caret.at("id"), strike.at("id"));
  EXPECT_TRUE(qpdf_checks(path("replaced.pdf")));
}

// Geometry given in whole points or hundredths is written as the page values it maps to, not as
// the digits of a single-precision approximation of them.
TEST_F(CommentCommands, NewCommentsWriteTheirCoordinatesAsGiven) {
  write("a.pdf", one_page());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
    {"tool": "comment_add", "args": {"doc": 1, "page": 1, "type": "rectangle", "rect": [100, 300, 300, 400]}},
    {"tool": "comment_add", "args": {"doc": 1, "page": 1, "type": "ink", "strokes": [[[5, 787], [50, 700]]]}},
    {"tool": "comment_add", "args": {"doc": 1, "page": 1, "type": "textbox", "rect": [72.3, 60, 200, 71.01],
                                     "contents": "boxed"}},
    {"tool": "comment_list", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "drawn.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The listing gives the box back in displayed points with two decimals, as it was given.
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 6u) << run.out;
  const Json& comments = steps[4].at("comments");
  ASSERT_EQ(comments.size(), 3u) << comments.dump();
  const auto boxed = std::ranges::find_if(comments, [](const Json& c) { return c.at("contents") == "boxed"; });
  ASSERT_NE(boxed, comments.end()) << comments.dump();
  EXPECT_EQ(boxed->at("rect").dump(), "[72.3,60.0,200.0,71.01]") << *boxed;
  ASSERT_TRUE(qpdf_checks(path("drawn.pdf")));
  // qpdf keeps every number's text and puts each on a line of its own: one space stands for each
  // run of white space here.
  const std::string expanded =
      quirelet::testing::run_program({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", path("drawn.pdf"), "-"})
          .output;
  std::string flat;
  for (const char c : expanded) {
    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (!space) {
      flat += c;
    } else if (!flat.empty() && flat.back() != ' ') {
      flat += ' ';
    }
  }
  for (const char* written : {"/Rect [ 100 392 300 492 ]", "/BBox [ 100 392 300 492 ]", "/InkList [ [ 5 5 50 92 ] ]",
                              "/Rect [ 72.3 720.99 200 732 ]", "/BBox [ 72.3 720.99 200 732 ]"}) {
    EXPECT_NE(flat.find(written), std::string::npos) << written << "\n" << flat;
  }
}

// A note the file gave no /NM and one it named: replies, statuses and marks to either are listed
// under their parent's name, and the saved file still links them for other readers.
TEST_F(CommentCommands, RepliesToACommentWithoutANameFindTheirParent) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Text /Rect [50 700 70 720] /Contents (unnamed) >>");
  pdf.add("<< /Type /Annot /Subtype /Text /Rect [90 700 110 720] /Contents (named) /NM (given-name) >>");
  write("a.pdf", pdf.build("/Root 1 0 R"));
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
    {"tool": "comment_reply", "args": {"doc": 1, "page": 1, "index": 1, "text": "first answer"}},
    {"tool": "comment_reply", "args": {"doc": 1, "page": 1, "index": 1, "text": "second answer"}},
    {"tool": "comment_set_status", "args": {"doc": 1, "page": 1, "index": 1, "status": "accepted"}},
    {"tool": "comment_mark", "args": {"doc": 1, "page": 1, "index": 1, "marked": true}},
    {"tool": "comment_reply", "args": {"doc": 1, "page": 1, "index": 2, "text": "answer to named"}},
    {"tool": "comment_list", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "out.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 8u) << run.out;
  const Json& comments = steps[6].at("comments");
  ASSERT_EQ(comments.size(), 2u) << comments.dump(1);
  const Json& unnamed = comments.at(0);
  EXPECT_EQ(unnamed.at("contents"), "unnamed");
  ASSERT_TRUE(unnamed.at("id").is_string()) << unnamed.dump();
  EXPECT_FALSE(unnamed.at("id").get<std::string>().empty());
  ASSERT_EQ(unnamed.at("replies").size(), 2u) << unnamed.dump(1);
  EXPECT_EQ(unnamed.at("replies").at(0).at("contents"), "first answer");
  EXPECT_EQ(unnamed.at("replies").at(1).at("contents"), "second answer");
  EXPECT_EQ(unnamed.at("status"), "Accepted");
  EXPECT_EQ(unnamed.at("marked"), true);
  const Json& named = comments.at(1);
  EXPECT_EQ(named.at("id"), "given-name");
  ASSERT_EQ(named.at("replies").size(), 1u) << named.dump(1);
  EXPECT_EQ(named.at("replies").at(0).at("contents"), "answer to named");
  // qpdf's reading of the saved file: the note holds that name and the reply points at the note.
  const Json qpdf = Json::parse(
      quirelet::testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", path("out.pdf")}).output, nullptr,
      false);
  ASSERT_TRUE(qpdf.is_object() && qpdf.contains("qpdf")) << "qpdf could not read the saved file";
  std::string note_key;
  std::string reply_parent;
  for (const auto& [key, object] : qpdf["qpdf"][1].items()) {
    const Json value = object.value("value", Json());
    if (!value.is_object()) continue;
    if (value.value("/Contents", "") == "u:unnamed") {
      note_key = key.substr(4);  // "obj:N 0 R" names the object as "N 0 R"
      EXPECT_EQ(value.value("/NM", ""), "u:" + unnamed.at("id").get<std::string>()) << value.dump();
    }
    if (value.value("/Contents", "") == "u:first answer") reply_parent = value.value("/IRT", "");
  }
  EXPECT_FALSE(note_key.empty());
  EXPECT_EQ(reply_parent, note_key);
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

// A stamp made from a picture file sits centred on the click, at most 200 points on its longer
// side; one made from a PDF page shows that page; both are one undo step each.
TEST_F(CommentCommands, CustomStampsFromPicturesAndPages) {
  write("a.pdf", one_page());
  write("mark.pdf", text_document({"APPROVED"}));
  make_jpeg(folder_, "seal.jpg");
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
    {"tool": "stamp_custom", "args": {"doc": 1, "page": 1, "path": "seal.jpg", "at": [300, 400]}},
    {"tool": "stamp_custom", "args": {"doc": 1, "page": 1, "path": "mark.pdf", "at": [300, 100], "name": "Approved",
                                      "author": "Reviewer"}},
    {"tool": "comment_list", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "stamped.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 5u) << run.out;
  EXPECT_EQ(steps[1].at("undo"), "Add stamp");
  const Json& comments = steps[3].at("comments");
  ASSERT_EQ(comments.size(), 2u) << comments.dump();
  const auto named = [&](const char* contents) {
    for (const Json& comment : comments)
      if (comment.at("contents") == contents) return comment;
    return Json();
  };
  const Json seal = named("seal");
  const Json approved = named("Approved");
  ASSERT_TRUE(seal.is_object() && approved.is_object()) << comments.dump();
  EXPECT_EQ(seal.at("type"), "Stamp");
  // The 32 x 20 picture keeps its size, centred on the click (displayed coordinates).
  EXPECT_EQ(seal.at("rect"), Json::array({284, 390, 316, 410})) << seal;
  EXPECT_EQ(seal.at("author"), "Vellumor");
  // The Letter page shrinks to 200 points high.
  EXPECT_EQ(approved.at("rect").at(3).get<double>() - approved.at("rect").at(1).get<double>(), 200) << approved;
  EXPECT_EQ(approved.at("author"), "Reviewer");
  const std::string saved = path("stamped.pdf");
  EXPECT_TRUE(qpdf_checks(saved));
  const std::vector<std::string> pages = pdftotext_pages(saved);
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(pages[0].find("APPROVED"), std::string::npos) << pages[0];
}

// A custom stamp without its file or its point is refused in the stamp tool's own words; the
// other required arguments keep the generic message.
TEST_F(CommentCommands, CustomStampRefusalsNameWhatIsMissing) {
  write("a.pdf", one_page());
  make_jpeg(folder_, "seal.jpg");
  const std::pair<std::string, std::string> failures[] = {
      {R"({"doc": 1, "page": 1, "at": [300, 400]})", "missing argument path"},
      {R"({"doc": 1, "page": 1, "path": null, "at": [300, 400]})", "missing argument path"},
      {R"({"doc": 1, "page": 1, "path": "seal.jpg"})", "a stamp (its centre) needs `at`"},
      {R"({"doc": 1, "page": 1, "path": "seal.jpg", "at": null})", "a stamp (its centre) needs `at`"},
      {R"({"doc": 1, "page": 1, "path": "seal.jpg", "at": [300]})", "at must be an array of 2 numbers"},
      {R"({"doc": 1, "path": "seal.jpg", "at": [300, 400]})", "stamp_custom: missing argument page"},
  };
  for (const auto& [args, message] : failures) {
    const std::string script = write("bad.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
      {"tool": "stamp_custom", "args": )" + args + "}]");
    const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(run.exit_code, 1) << args;
    EXPECT_EQ(run.err, "Vellumor-cli: step 2 (stamp_custom): " + message + "\n") << args;
  }
}

// A text box's size and colour come from the numbers of its /DA; a word such as "0x10" is not a
// number there, so the box keeps the 12-point black default that a plain "16" would replace.
TEST_F(CommentCommands, TextBoxKeepsTheDefaultForWordsThatAreNoNumbers) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /FreeText /Rect [72 600 300 650] /Contents (old) /DA (/Helv 0x10 Tf 0x1p-1 g) >>");
  write("a.pdf", pdf.build("/Root 1 0 R"));
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "a.pdf"}},
    {"tool": "comment_edit", "args": {"doc": 1, "page": 1, "index": 1, "contents": "new words"}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "b.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ASSERT_TRUE(qpdf_checks(path("b.pdf")));
  const std::string expanded =
      quirelet::testing::run_program({"/usr/bin/qpdf", "--qdf", "--object-streams=disable", path("b.pdf"), "-"}).output;
  EXPECT_NE(expanded.find("new words"), std::string::npos) << expanded;
  EXPECT_NE(expanded.find(" 12 Tf"), std::string::npos) << expanded;
  EXPECT_NE(expanded.find("0 0 0 rg"), std::string::npos) << expanded;
  EXPECT_EQ(expanded.find(" 16 Tf"), std::string::npos) << expanded;
  EXPECT_EQ(expanded.find("0.5 0.5 0.5 rg"), std::string::npos) << expanded;
}

}  // namespace
}  // namespace quirelet::cli
