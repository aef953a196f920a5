// The accessibility tools on the real program: the check, the HTML report read by an HTML
// parser, the figure list, alternate text and decorative figures, the fixes, each one undo step,
// and the saved structure tree as qpdf describes it; then the argument refusals.
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;

// Objects: 1 catalog, 2 pages, 3 page (with a link, no Tabs), 4 content, 5 tree root, 6 Sect,
// 7 figure (MCID 0, a 50-point square), 8 paragraph, 9 parent tree, 10 link.
std::string tagged_document() {
  // The builder numbers objects in the order they are added, and the dictionaries below refer to
  // each other by those numbers. Adding an object anywhere but at the end shifts the references
  // here and the figure numbers 7 and 8 used in the tests.
  quirelet::testing::PdfBuilder pdf;
  // The catalog sets a language and is marked as tagged, but there are no viewer preferences, and
  // the trailer given to build() names only the root, so the title rule has something to report.
  pdf.add("<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 5 0 R /MarkInfo << /Marked true >> /Lang (en) >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /StructParents 0 /Annots [10 0 R] >>");
  // The operands of re are x, y, width and height, so the figure covers (10, 10) to (60, 60),
  // measured from the bottom of the page.
  pdf.add_stream("", "/Figure << /MCID 0 >> BDC 10 10 50 50 re f EMC /P << /MCID 1 >> BDC 0 0 1 1 re f EMC");
  pdf.add("<< /Type /StructTreeRoot /K 6 0 R /ParentTree 9 0 R >>");
  pdf.add("<< /Type /StructElem /S /Sect /P 5 0 R /K [7 0 R 8 0 R] >>");
  pdf.add("<< /Type /StructElem /S /Figure /P 6 0 R /Pg 3 0 R /K 0 >>");
  pdf.add("<< /Type /StructElem /S /P /P 6 0 R /Pg 3 0 R /K 1 >>");
  // Key 0 is the page's /StructParents value, and the position inside its array is the MCID: entry
  // 0 is the figure (object 7) and entry 1 is the paragraph (object 8).
  pdf.add("<< /Nums [0 [7 0 R 8 0 R]] >>");
  pdf.add("<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] /StructParent 1 >>");
  return pdf.build("/Root 1 0 R");
}

// The objects qpdf lists in its JSON description, by "obj:N 0 R".
Json qpdf_objects(const std::string& path) {
  // In version 2 of qpdf's JSON the "qpdf" value is an array of two: a header first, then the map
  // of objects, hence at(1). Output that is not JSON makes parse throw, which fails the calling
  // test.
  const auto run = quirelet::testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", path});
  return Json::parse(run.output).at("qpdf").at(1);
}

// Returns null for a rule the check did not list, which lets a test tell an absent rule from a
// failed one. The pointer leads into the caller's JSON, so that value must outlive it.
const Json* find_rule(const Json& check, std::string_view id) {
  // The loop variable must stay a reference: the address of a copy would dangle once the function
  // returns.
  for (const Json& result : check.at("results"))
    if (result.at("rule") == id) return &result;
  return nullptr;
}

using AccessibilityCommands = ProgramFolder;

// One run of the program carries the whole sequence, since later steps depend on the edits of
// earlier ones. Printed results are indexed from 0 in script order, so steps[4] is the first
// accessibility_set_alt.
TEST_F(AccessibilityCommands, CheckReportFixAndFigureEdits) {
  write("in.pdf", tagged_document());
  // The padded alternate text shows that the ends are trimmed. The later set_alt passes the number
  // 5 as alt together with decorative true and must still succeed, so alt is not type-checked for
  // a decorative figure; without decorative the same mistake is refused in the next test.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "accessibility_check", "args": {"doc": 1}},
    {"tool": "accessibility_report", "args": {"doc": 1, "path": "report.html", "all": true}},
    {"tool": "accessibility_figures", "args": {"doc": 1}},
    {"tool": "accessibility_set_alt", "args": {"doc": 1, "figure": 7, "alt": "  A red square "}},
    {"tool": "accessibility_fix", "args": {"doc": 1, "rule": "title"}},
    {"tool": "accessibility_fix", "args": {"doc": 1, "rule": "tab-order"}},
    {"tool": "accessibility_check", "args": {"doc": 1, "categories": ["alternate_text", "document"], "rules": ["title", "figures-alt-text", "tab-order"]}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "described.pdf", "full": false}},
    {"tool": "accessibility_set_alt", "args": {"doc": 1, "figure": 7, "decorative": true, "alt": 5}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "decorative.pdf", "full": false}},
    {"tool": "doc_list", "args": {}}])");
  // The call needs this-> because the local variable of the same name already hides the member
  // function inside its own initializer.
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  // This has to stop the test on a mismatch, because the lines below index into the vector without
  // further checks.
  ASSERT_EQ(steps.size(), 12u) << run.out;

  const Json& check = steps[1];
  EXPECT_EQ(check.at("results").size(), 31u);
  EXPECT_EQ(check.at("skipped"), 0);
  EXPECT_EQ(check.at("manual"), 5);
  // Only the sum is pinned, not the split: 31 results less 5 manual and 0 skipped leaves 26 that
  // either failed or passed.
  EXPECT_EQ(check.at("failed").get<int>() + check.at("passed").get<int>(), 26);
  const Json* figures_rule = find_rule(check, "figures-alt-text");
  ASSERT_NE(figures_rule, nullptr);
  EXPECT_EQ(figures_rule->at("status"), "failed");
  EXPECT_EQ(figures_rule->at("category"), "alternate_text");
  EXPECT_EQ(figures_rule->at("name"), "Figures alternate text");
  EXPECT_EQ(figures_rule->at("findings"),
            Json::parse(R"([{"message": "Figure element on page 1: no alternate text", "page": 1}])"));
  EXPECT_EQ(find_rule(check, "title")->at("findings").size(), 2u);
  EXPECT_EQ(find_rule(check, "tab-order")->at("status"), "failed");
  EXPECT_EQ(find_rule(check, "tagged-pdf")->at("status"), "passed");
  // Left out of a check that does not ask for all rules, which is why 31 are listed here and 32 in
  // the report run with "all".
  EXPECT_EQ(find_rule(check, "color-contrast"), nullptr);

  // The report checks colour contrast too, so every rule is listed.
  EXPECT_EQ(steps[2].at("results").size(), 32u);
  EXPECT_EQ(steps[2].at("path"), path("report.html"));
  const std::string report = quirelet::testing::text_of(quirelet::testing::read_file(path("report.html")));
  // The match stops just before the creation time, which changes with each run.
  EXPECT_NE(report.find("<p>Filename: <b>in.pdf</b><br>Report created: "), std::string::npos);
  EXPECT_NE(report.find("<li>Figure element on page 1: no alternate text</li>"), std::string::npos);
  const auto lint =
      quirelet::testing::run_program({"/usr/bin/xmllint", "--html", "--noout", path("report.html")}, true);
  // --noout keeps xmllint from printing the parsed tree, so whatever output is left would be a
  // message about the markup; it must be empty as well as the exit code zero.
  EXPECT_EQ(lint.exit_code, 0) << lint.output;
  EXPECT_EQ(lint.output, "");

  // The square is drawn from (10, 10) to (60, 60) on a 200-point page: 140 to 190 from the top.
  EXPECT_EQ(steps[3], Json::parse(R"({"count": 1, "figures": [{"alt": null, "figure": 7, "page": 1,
                                      "rect": [10.0, 140.0, 60.0, 190.0]}]})"));
  EXPECT_EQ(steps[4].at("figures").at(0).at("alt"), "A red square");
  EXPECT_EQ(steps[5], Json::parse(R"({"rule": "title", "status": "passed"})"));
  EXPECT_EQ(steps[6], Json::parse(R"({"rule": "tab-order", "status": "passed"})"));
  // Categories and rules narrow the check together: of the three rules named, only those that also
  // belong to a listed category are run.
  EXPECT_EQ(steps[7].at("results").size(), 2u);  // tab-order is not in the two categories
  // Both rules left in failed in the first check, so this shows that the alternate text and the
  // title fix took effect in the open document.
  EXPECT_EQ(steps[7].at("failed"), 0);
  // Marking the only figure as decorative takes it off the figure list altogether, rather than
  // listing it with an empty text.
  EXPECT_EQ(steps[9], Json::parse(R"({"count": 0, "figures": []})"));
  // Four edits, four undo steps.
  EXPECT_EQ(steps[11].at("documents").at(0).at("undo"), "Mark figure as decorative");

  // Both saves are incremental updates, so object numbers stay those of the original file.
  for (const char* saved : {"described.pdf", "decorative.pdf"}) EXPECT_TRUE(qpdf_checks(path(saved))) << saved;
  const Json described = qpdf_objects(path("described.pdf"));
  // qpdf's JSON puts "u:" in front of a text string to tell it from names and references, so the
  // stored text is just "A red square".
  EXPECT_EQ(described.at("obj:7 0 R").at("value").at("/Alt"), "u:A red square");
  EXPECT_EQ(described.at("obj:3 0 R").at("value").at("/Tabs"), "/S");
  const Json decorative = qpdf_objects(path("decorative.pdf"));
  // The section keeps only its paragraph: the figure's element is taken out of the structure tree,
  // not just flagged.
  EXPECT_EQ(decorative.at("obj:6 0 R").at("value").at("/K"), Json::parse(R"(["8 0 R"])"));
  // The figure's slot becomes null instead of being removed. The array is indexed by MCID, so
  // closing the gap would move the paragraph from 1 to 0 and break the link from its marked
  // content to its element.
  EXPECT_EQ(decorative.at("obj:9 0 R").at("value").at("/Nums"), Json::parse(R"([0, [null, "8 0 R"]])"));
  EXPECT_EQ(pdftotext_pages(path("decorative.pdf")).size(), 1u);
}

TEST_F(AccessibilityCommands, RefusalsEndWithStatusOne) {
  write("in.pdf", tagged_document());
  // The prefix opens a JSON array and leaves it open; each case below supplies the second step and
  // the closing bracket.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "in.pdf"}}, )";
  // Some cases hold two mistakes to pin which is reported first: with document 9 not open, the
  // unknown rule "nope" and the figure number -1 are still the errors named. "Title" shows that
  // rule ids are case-sensitive, and one bad id refuses the list even after a good one. Object 8
  // exists but is the paragraph, so it is refused by its type and not as missing.
  const std::pair<const char*, const char*> failures[] = {
      {R"({"tool": "accessibility_check", "args": {"doc": 1, "rules": ["title", "Title"]}}])", "unknown rule Title"},
      {R"({"tool": "accessibility_check", "args": {"doc": 9, "rules": ["nope"]}}])", "unknown rule nope"},
      {R"({"tool": "accessibility_check", "args": {"doc": 1, "categories": ["tables", "pictures"]}}])",
       "unknown category pictures"},
      {R"({"tool": "accessibility_check", "args": {"doc": 1, "all": "yes"}}])", "all must be true or false"},
      {R"({"tool": "accessibility_check", "args": {"doc": 1, "rules": "title"}}])",
       "rules must be an array of strings"},
      {R"({"tool": "accessibility_check", "args": {"doc": 1, "pages": []}}])", "pages must list at least one page"},
      {R"({"tool": "accessibility_check", "args": {"doc": 1, "pages": [2]}}])", "page 2"},
      {R"({"tool": "accessibility_check", "args": {"doc": 0}}])", "no open document with id 0"},
      {R"({"tool": "accessibility_report", "args": {"doc": 1, "path": "../outside.html"}}])", "outside"},
      {R"({"tool": "accessibility_fix", "args": {"doc": 1, "rule": "tagged-pdf"}}])",
       "\"Tagged PDF\" has no automatic fix"},
      {R"({"tool": "accessibility_fix", "args": {"doc": 1, "rule": "primary-language"}}])",
       "give the document language (for example en-US)"},
      {R"({"tool": "accessibility_fix", "args": {"doc": 1, "rule": "title", "value": 3}}])", "value must be a string"},
      {R"({"tool": "accessibility_set_alt", "args": {"doc": 9, "figure": -1}}])",
       "figure must be a figure number from accessibility_figures"},
      {R"({"tool": "accessibility_set_alt", "args": {"doc": 1, "figure": 7, "decorative": 1}}])",
       "decorative must be true or false"},
      {R"({"tool": "accessibility_set_alt", "args": {"doc": 1, "figure": 7, "alt": 1}}])", "alt must be a string"},
      {R"({"tool": "accessibility_set_alt", "args": {"doc": 1, "figure": 8, "alt": "x"}}])",
       "object 8 is not a figure"},
  };
  // Each case starts the program afresh on in.pdf, so no case can be affected by the one before
  // it.
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    // The message is matched as a part of the error output, so the cases need not spell out the
    // text around it.
    EXPECT_NE(result.err.find(message), std::string::npos) << step << "\n" << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "outside.html"));
}

TEST_F(AccessibilityCommands, EmptyCategoryListChecksNothing) {
  write("in.pdf", tagged_document());
  // An empty list and an absent one mean different things: without categories the check in the
  // first test runs 31 rules, while [] selects none and still succeeds. The last step repeats page
  // 1 to show that a duplicate page number is accepted.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "accessibility_check", "args": {"doc": 1, "categories": []}},
    {"tool": "accessibility_check", "args": {"doc": 1, "categories": ["tables"], "pages": [1, 1]}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[1], Json::parse(R"({"failed": 0, "manual": 0, "passed": 0, "results": [], "skipped": 0})"));
  // With only the tables category chosen, its five rules are all that is listed.
  EXPECT_EQ(steps[2].at("results").size(), 5u);
  EXPECT_EQ(steps[2].at("results").at(0).at("rule"), "table-rows");
}

}  // namespace
}  // namespace quirelet::cli
