// The HTML report: escaping, the summary and its sentence, the tables per category, and a page
// that an HTML parser reads without complaint.
#include "quirelet/a11y/report.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "quirelet/testing/testing.hpp"

namespace quirelet::a11y {
namespace {

// Each result sits at the index of its rule's number, so a test can replace one rule by index, as
// with results[31] for HeadingNesting.
std::vector<RuleResult> all_passed_but_contrast() {
  std::vector<RuleResult> results;
  for (std::uint8_t n = 0; n < kRuleCount; ++n)
    results.push_back(
        {{}, n == 7 ? RuleStatus::NeedsManualCheck : RuleStatus::Passed, static_cast<AccessibilityRule>(n)});
  return results;
}

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(Report, EscapesAmpersandFirst) {
  EXPECT_EQ(escape_html("<b> & \"quoted\" 'single'"), "&lt;b&gt; &amp; &quot;quoted&quot; 'single'");
  // Text that looks escaped is escaped again. If the ampersand were replaced last, the "<" in the
  // line above would end up as "&amp;lt;" as well.
  EXPECT_EQ(escape_html("&lt;"), "&amp;lt;");
}

TEST(Report, SummaryCountsEveryStatus) {
  const std::string page = build_accessibility_report(all_passed_but_contrast(), "a\"b.pdf", "2025-03-07");
  EXPECT_TRUE(page.starts_with("<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"));
  EXPECT_TRUE(page.ends_with("</body></html>\n"));
  EXPECT_NE(page.find("<p>Filename: <b>a&quot;b.pdf</b><br>Report created: 2025-03-07</p>\n"), std::string::npos);
  // A rule that needs a manual check is not a problem, so the sentence stays favorable; 31 passed
  // and 1 manual make up the 32 rules.
  EXPECT_NE(page.find("<p>The checker found no problems in this document.</p>\n<ul>\n<li>Needs manual check: 1</li>\n"
                      "<li>Skipped: 0</li>\n<li>Passed: 31</li>\n<li>Failed: 0</li>\n</ul>\n"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td>Color contrast</td><td class=\"Manual\">Needs manual check</td>"
                      "<td>Document has appropriate color contrast</td></tr>\n"),
            std::string::npos);
  EXPECT_EQ(page.find('\r'), std::string::npos);
}

TEST(Report, OneFailureSwitchesTheSentenceAndListsFindings) {
  auto results = all_passed_but_contrast();
  // The finding's page is counted from 0, so 2 goes with "page 3" in its message. The expected row
  // holds the message alone, and a finding without a page is listed in the same way.
  results[31] = {{{2, "H3 element on page 3: H3 follows an H1; <b> & more"}, {std::nullopt, "second"}},
                 RuleStatus::Failed,
                 AccessibilityRule::HeadingNesting};
  const std::string page = build_accessibility_report(results, "doc.pdf", "2025-01-01");
  EXPECT_NE(page.find("The checker found problems which may prevent the document from being fully accessible."),
            std::string::npos);
  EXPECT_NE(page.find("<h3>Headings</h3>\n<table><tr><th>Rule Name</th><th>Status</th><th>Description</th></tr>\n"
                      "<tr><td>Appropriate nesting</td><td class=\"Failed\">Failed</td><td>Appropriate nesting<ul>"
                      "<li>H3 element on page 3: H3 follows an H1; &lt;b&gt; &amp; more</li><li>second</li></ul>"
                      "</td></tr>\n</table>\n"),
            std::string::npos);
}

TEST(Report, EmptyResultsStillGiveEveryTable) {
  const std::string page = build_accessibility_report({}, "x", "y");
  // There is one table for each of the seven categories, and the four statuses are each counted as
  // 0.
  EXPECT_EQ(count_of(page, "<table>"), 7u);
  EXPECT_EQ(count_of(page, ": 0</li>"), 4u);
  EXPECT_NE(page.find("no problems"), std::string::npos);
}

TEST(Report, HtmlParserAcceptsThePage) {
  if (!std::filesystem::exists("/usr/bin/xmllint")) GTEST_SKIP() << "xmllint is not installed";
  auto results = all_passed_but_contrast();
  // Left unescaped, this message would put an img element into the page.
  results[19] = {{{0, "Figure element on page 1: no alternate text <img src=x>"}},
                 RuleStatus::Failed,
                 AccessibilityRule::FiguresAltText};
  // With this one, the page holds all four statuses: rule 7 is manual, 19 failed, 5 skipped and
  // the rest passed.
  results[5].status = RuleStatus::Skipped;
  const auto file = std::filesystem::temp_directory_path() / ("a11y-report-" + std::to_string(::getpid()) + ".html");
  std::ofstream(file) << build_accessibility_report(results, "R&D <draft>.pdf", "2025-03-07");
  const auto run = testing::run_program({"/usr/bin/xmllint", "--html", "--noout", file.string()}, true);
  std::filesystem::remove(file);
  EXPECT_EQ(run.exit_code, 0);
  // With --noout the parsed page isn't printed, so whatever is in the output is a complaint from
  // the parser.
  EXPECT_EQ(run.output, "");
}

}  // namespace
}  // namespace quirelet::a11y
