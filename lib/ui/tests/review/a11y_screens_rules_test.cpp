// The accessibility screens' rules without a window: the checker options and the run they make,
// the issue list's counts, labels, fix and skip state, the report's name, the alternate-text
// edits and the preview tile of a figure.
#include <gtest/gtest.h>

#include "review/a11y_rules.hpp"

namespace quirelet::gui {
namespace {

using a11y::AccessibilityRule;
using a11y::RuleCategory;
using a11y::RuleResult;
using a11y::RuleStatus;
using Op = engine::EditOperation;

// Counts the switched-on rules of one category by testing its rule numbers against options.rules.
// The set's own size gives just the total, so this is what shows that a change stayed inside its
// category.
std::size_t rules_in(const CheckerOptions& options, RuleCategory category) {
  std::size_t on = 0;
  for (const std::uint8_t rule : category_rules(category)) on += options.rules.contains(rule) ? 1 : 0;
  return on;
}

TEST(A11yScreensRules, CategoryButtonsTouchOnlyTheirCategory) {
  CheckerOptions options;
  // The category sizes below add up to 32, so 31 means that rule 7 alone starts switched off.
  EXPECT_EQ(options.rules.size(), 31u);
  EXPECT_FALSE(options.rules.contains(7));
  // Indexed by the category's numeric value. The loop runs to kCategoryCount, so a new category
  // needs its size added here or the read goes past the end.
  const std::size_t sizes[] = {8, 9, 2, 5, 5, 2, 1};
  // Not reset between categories: the first takes 0 to 7, the second 8 to 16, the third 17 and 18,
  // and so on up to 31. A gap, an overlap or a rule out of order breaks the sequence.
  std::uint8_t next = 0;
  for (std::uint8_t c = 0; c < a11y::kCategoryCount; ++c) {
    const auto rules = category_rules(static_cast<RuleCategory>(c));
    ASSERT_EQ(rules.size(), sizes[c]) << int(c);
    // The categories take the rules in number order, one run each.
    for (const std::uint8_t rule : rules) EXPECT_EQ(rule, next++);
  }
  // Seven of eight, because rule 7 belongs to this category.
  EXPECT_EQ(rules_in(options, RuleCategory::Document), 7u);

  // 31 less the five Tables rules leaves 26, while the other categories checked keep their counts.
  set_category_rules(options, RuleCategory::Tables, false);
  EXPECT_EQ(options.rules.size(), 26u);
  EXPECT_EQ(rules_in(options, RuleCategory::Tables), 0u);
  EXPECT_EQ(rules_in(options, RuleCategory::Lists), 2u);
  EXPECT_EQ(rules_in(options, RuleCategory::Document), 7u);

  // Erasing 31 leaves 25, and Headings, whose one rule it is, brings the set back to 26. Document
  // then adds rule 7 for 27, with the Tables rules still off.
  options.rules.erase(31);
  set_category_rules(options, RuleCategory::Headings, true);
  EXPECT_EQ(options.rules.size(), 26u);
  EXPECT_TRUE(options.rules.contains(31));
  set_category_rules(options, RuleCategory::Document, true);
  EXPECT_TRUE(options.rules.contains(7));
  EXPECT_EQ(options.rules.size(), 27u);
}

TEST(A11yScreensRules, PageRangeIsClampedAndBecomesTheRunsPages) {
  struct Clamp {
    std::uint64_t first, last, count, want_first, want_last;
  };
  // Both ends are brought into 1 to count, then the first page gives way if it is above the last.
  // For 9 to 5 of 10 pages, both ends are in range and the first drops to 5; for 3 to 20, the last
  // drops to 10.
  const Clamp clamps[] = {
      {9, 5, 10, 5, 5},                                       // the first page follows the last down
      {3, 20, 10, 3, 10}, {0, 0, 10, 1, 1}, {4, 7, 0, 1, 1},  // no document counts as one page
      {2, 2, 10, 2, 2},
  };
  for (const Clamp& c : clamps) {
    CheckerOptions options;
    options.first_page = c.first;
    options.last_page = c.last;
    clamp_page_range(options, c.count);
    EXPECT_EQ(options.first_page, c.want_first) << c.first << " " << c.last << " " << c.count;
    EXPECT_EQ(options.last_page, c.want_last) << c.first << " " << c.last << " " << c.count;
  }

  struct Run {
    bool all;
    std::uint64_t first, last;
    std::optional<std::vector<std::size_t>> pages;
  };
  // Options count pages from 1 and the run counts from 0, so 3 to 5 becomes {2, 3, 4}. No page
  // list means the whole document, whatever range is stored. No clamping happens here: 4 to 2
  // gives index 3, the first page, where clamp_page_range would have settled on page 2.
  const Run runs[] = {
      {true, 3, 5, std::nullopt},
      {false, 3, 5, std::vector<std::size_t>{2, 3, 4}},
      {false, 4, 2, std::vector<std::size_t>{3}},  // a last page below the first checks the first
      {false, 1, 1, std::vector<std::size_t>{0}},
  };
  for (const Run& r : runs) {
    CheckerOptions options;
    options.all_pages = r.all;
    options.first_page = r.first;
    options.last_page = r.last;
    options.rules = {1, 19};
    const a11y::AccessibilityCheckOptions run = checker_run_options(options);
    EXPECT_EQ(run.pages, r.pages) << r.first << " " << r.last;
    EXPECT_EQ(run.rules, (std::set<std::uint8_t>{1, 19}));
  }
  // An empty selection stays empty and is not replaced by the default rules.
  CheckerOptions empty;
  empty.rules.clear();
  EXPECT_TRUE(checker_run_options(empty).rules.empty());
}

// Takes the rule first for readable tables; RuleResult itself is initialised in the order
// findings, status, rule.
RuleResult result(AccessibilityRule rule, RuleStatus status, std::vector<a11y::Finding> findings = {}) {
  return {std::move(findings), status, rule};
}

TEST(A11yScreensRules, IssueListCountsLabelsAndSkips) {
  // Later checks refer to these entries by index, and mark_skipped changes them in place, so the
  // order matters and the vector is not const.
  std::vector<RuleResult> results = {
      result(AccessibilityRule::TaggedPdf, RuleStatus::Failed, {{std::nullopt, "not tagged"}}),
      result(AccessibilityRule::Title, RuleStatus::Failed, {{std::nullopt, "no title"}}),
      result(AccessibilityRule::TaggedContent, RuleStatus::Failed, {{0, "page 1 untagged"}, {2, "page 3"}}),
      result(AccessibilityRule::TableRows, RuleStatus::Passed),
      result(AccessibilityRule::ColorContrast, RuleStatus::NeedsManualCheck),
  };
  // Counts failed rules, not findings: the three failures hold four findings between them, and a
  // manual check does not count.
  EXPECT_EQ(failed_count(results), 3u);
  EXPECT_EQ(issue_count_text(3), "3 issues");
  EXPECT_EQ(issue_count_text(1), "1 issue");
  EXPECT_EQ(issue_count_text(0), "No issues found");
  EXPECT_EQ(category_label_text(RuleCategory::Document, 2), "Document (2 issues)");
  EXPECT_EQ(category_label_text(RuleCategory::PageContent, 1), "Page Content (1 issue)");
  EXPECT_EQ(category_label_text(RuleCategory::Forms, 0), "Forms");
  EXPECT_EQ(check_notice(0), "The checker found no problems in this document.");
  EXPECT_EQ(check_notice(1), "The checker found 1 problem which may prevent the document from being fully accessible.");
  EXPECT_EQ(check_notice(3),
            "The checker found 3 problems which may prevent the document from being fully accessible.");
  EXPECT_EQ(rule_row_text(results[4]), "Color contrast - Needs manual check");

  // A category without results still has its place, and results keep their order in theirs.
  const std::set<std::uint8_t> all = {2, 5, 7, 8, 24};
  EXPECT_TRUE(category_results(results, all, RuleCategory::Forms).empty());
  // Picks entries 0, 1 and 4; the tagged content result between them belongs to Page Content.
  const auto document = category_results(results, all, RuleCategory::Document);
  ASSERT_EQ(document.size(), 3u);
  EXPECT_EQ(document[0]->rule, AccessibilityRule::TaggedPdf);
  EXPECT_EQ(document[2]->rule, AccessibilityRule::ColorContrast);
  // A rule the run left out is not listed.
  const auto without_contrast = category_results(results, {2, 5, 8, 24}, RuleCategory::Document);
  EXPECT_EQ(without_contrast.size(), 2u);

  // HeadingNesting has no result in the list, so naming it must change nothing. TaggedContent
  // loses its findings along with its failed status, which takes the count from 3 to 2.
  mark_skipped(results, {static_cast<std::uint8_t>(AccessibilityRule::TaggedContent),
                         static_cast<std::uint8_t>(AccessibilityRule::HeadingNesting)});
  EXPECT_EQ(results[2].status, RuleStatus::Skipped);
  EXPECT_TRUE(results[2].findings.empty());
  EXPECT_EQ(results[0].findings.size(), 1u);
  EXPECT_EQ(failed_count(results), 2u);
  EXPECT_EQ(rule_row_text(results[2]), "Tagged content - Skipped");
}

TEST(A11yScreensRules, FixOnlyForFailedLanguageTitleAndTabOrder) {
  struct FixCase {
    AccessibilityRule rule;
    RuleStatus status;
    bool fixable;
  };
  // Both the rule and the status decide: Title is fixable when failed but in no other state, and a
  // failure of another rule is not enough.
  const FixCase cases[] = {
      {AccessibilityRule::Title, RuleStatus::Failed, true},
      {AccessibilityRule::TabOrder, RuleStatus::Failed, true},
      {AccessibilityRule::PrimaryLanguage, RuleStatus::Failed, true},
      {AccessibilityRule::Title, RuleStatus::Passed, false},
      {AccessibilityRule::Title, RuleStatus::NeedsManualCheck, false},
      {AccessibilityRule::Title, RuleStatus::Skipped, false},
      {AccessibilityRule::Bookmarks, RuleStatus::Failed, false},
      {AccessibilityRule::TaggedPdf, RuleStatus::Failed, false},
  };
  for (const FixCase& c : cases) {
    EXPECT_EQ(fix_available(result(c.rule, c.status)), c.fixable) << a11y::rule_id(c.rule) << int(c.status);
  }
  // One explanation is open at a time: 9 replaces 5, and choosing 9 again closes it.
  std::optional<std::uint8_t> explained;
  toggle_explained(explained, 5);
  EXPECT_EQ(explained, 5);
  toggle_explained(explained, 9);
  EXPECT_EQ(explained, 9);
  toggle_explained(explained, 9);
  EXPECT_EQ(explained, std::nullopt);
}

TEST(A11yScreensRules, ReportNameDropsPdfEndings) {
  // Endings are dropped repeatedly and in either case, but just from the end of the name, so
  // "x.pdf.txt" stays whole.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Minutes.pdf", "Minutes Accessibility Report.html"}, {"scan.pdf.pdf", "scan Accessibility Report.html"},
      {"SCAN.PDF", "SCAN Accessibility Report.html"},       {"a.PDF.pdf", "a Accessibility Report.html"},
      {"notes", "notes Accessibility Report.html"},         {"x.pdf.txt", "x.pdf.txt Accessibility Report.html"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(report_file_name(name), expected) << name;
}

a11y::FigureInfo figure(std::uint32_t number, std::optional<std::string> alt,
                        std::optional<std::size_t> page = std::nullopt,
                        std::optional<content::Rect> bounds = std::nullopt) {
  return {{number, 0}, page, std::move(alt), bounds};
}

TEST(A11yScreensRules, SavedDraftsBecomeOneEditPerChangedFigure) {
  // The figure at index i has element number 10 + i, which the edits below are matched against. A
  // missing text starts as an empty draft.
  AltTextState state = alt_text_state(4, {figure(10, "A chart"), figure(11, std::nullopt), figure(12, "Old logo"),
                                          figure(13, "Kept"), figure(14, std::nullopt)});
  EXPECT_EQ(state.drafts, (std::vector<std::string>{"A chart", "", "Old logo", "Kept", ""}));
  EXPECT_EQ(state.decorative, (std::vector<std::uint8_t>(5, 0)));
  EXPECT_EQ(state.current, 0u);
  EXPECT_TRUE(alt_text_edits(state).empty());

  state.drafts[0] = "  A chart \n";  // only white space around the same text
  state.drafts[1] = "   ";           // nothing typed where nothing was
  EXPECT_TRUE(alt_text_edits(state).empty());

  state.drafts[1] = "  Sales by region ";
  state.drafts[2] = "";  // a text taken away
  state.decorative[3] = 1;
  state.drafts[4] = "A draft kept under the mark";
  state.decorative[4] = 1;
  const std::vector<Op> edits = alt_text_edits(state);
  // Edits follow figure order, and the unchanged first figure gives none. Figure 14 has both a
  // draft and the mark, yet yields a single edit: the mark wins over the text.
  ASSERT_EQ(edits.size(), 4u);
  const auto* sales = std::get_if<Op::SetAlternateText>(&edits[0].kind);
  ASSERT_NE(sales, nullptr);
  EXPECT_EQ(sales->element, 11u);
  EXPECT_EQ(sales->text, "  Sales by region ");  // as typed
  const auto* removed = std::get_if<Op::SetAlternateText>(&edits[1].kind);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->element, 12u);
  // Taking a text away is an edit with empty text, not an operation of its own.
  EXPECT_EQ(removed->text, "");
  for (std::size_t i : {2u, 3u}) {
    const auto* mark = std::get_if<Op::MarkFigureDecorative>(&edits[i].kind);
    ASSERT_NE(mark, nullptr) << i;
    EXPECT_EQ(mark->element, 11u + i);
  }
}

TEST(A11yScreensRules, PreviewTileFitsTheFigureAndKeepsTheScaleInBounds) {
  const render::PageGeometry upright{{0, 0, 612, 792}, {612, 792}, 0};
  // A quarter turn swaps the sides, so the 400 x 800 box is displayed as 800 x 400.
  const render::PageGeometry turned{{0, 0, 400, 800}, {800, 400}, 90};
  const render::PageGeometry cropped{{100, 100, 500, 600}, {400, 500}, 0};
  const std::vector<render::PageGeometry> pages = {upright, turned, cropped};

  struct TileCase {
    a11y::FigureInfo figure;
    std::optional<float> scale;
    render::RenderTile tile;
  };
  // The scale is the smaller of 360 / width and 220 / height as displayed, held between 0.05 and
  // 8. The tile is measured in scaled units from the displayed page's top left, while figure
  // bounds count up from the bottom. In the third case the top edge at 110 gives (792 - 110) * 2 =
  // 1364. The second tile is 8000 * 0.05 = 400 wide, so it is not cut at the page's edge.
  const TileCase cases[] = {
      // 10 x 10 points: the scale is capped at 8.
      {figure(1, {}, 0, content::Rect{100, 682, 110, 692}), 8.0F, {800, 800, 80, 80}},
      // 8000 x 100 points: floored at 0.05.
      {figure(2, {}, 0, content::Rect{0, 692, 8000, 792}), 0.05F, {0, 0, 400, 5}},
      // 180 x 110 points fit 360 x 220 at 2 exactly.
      {figure(3, {}, 0, content::Rect{0, 0, 180, 110}), 2.0F, {0, 1364, 360, 220}},
      // A quarter turn: the page's top edge becomes the displayed page's right edge.
      {figure(4, {}, 1, content::Rect{0, 600, 100, 800}), 1.8F, {1080, 0, 360, 180}},
      // The crop box moves the origin.
      {figure(5, {}, 2, content::Rect{100, 500, 280, 600}), 2.0F, {0, 0, 360, 200}},
      {figure(6, {}, std::nullopt, content::Rect{0, 0, 10, 10}), std::nullopt, {}},
      {figure(7, {}, 0, std::nullopt), std::nullopt, {}},
      {figure(8, {}, 3, content::Rect{0, 0, 10, 10}), std::nullopt, {}},  // past the last page
  };
  for (const TileCase& c : cases) {
    SCOPED_TRACE(c.figure.id.number);
    const auto tile = figure_preview_tile(c.figure, pages);
    // An empty expected scale stands for no tile at all, and such a case ends here before the tile
    // is read.
    ASSERT_EQ(tile.has_value(), c.scale.has_value());
    if (!tile) continue;
    EXPECT_FLOAT_EQ(tile->scale, *c.scale);
    EXPECT_EQ(tile->tile, c.tile);
  }
}

}  // namespace
}  // namespace quirelet::gui
