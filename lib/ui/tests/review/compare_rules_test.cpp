// What the Compare Files dialog offers, the rectangles a comparison leaves on the new pages, and
// the texts of the results panel.
#include "review/compare_rules.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

TEST(CompareScreensRules, CandidatesAndTheOldFileChoice) {
  const std::vector<OpenTabDocument> tabs = {{1, "a.pdf"}, {2, "b.pdf"}, {3, "c.pdf"}};
  const auto candidates = compare_candidates(tabs, 2);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0].name, "a.pdf");
  EXPECT_EQ(candidates[1].document, 3u);
  struct Case {
    std::optional<std::uint64_t> choice;
    std::optional<std::uint64_t> want;
  };
  // None, a candidate kept, the active document, a closed one.
  for (const Case c : {Case{std::nullopt, 1}, Case{3, 3}, Case{2, 1}, Case{9, 1}}) {
    std::optional<std::uint64_t> choice = c.choice;
    correct_old_choice(choice, candidates);
    EXPECT_EQ(choice, c.want) << c.choice.value_or(0);
  }
  std::optional<std::uint64_t> alone = 1;
  correct_old_choice(alone, compare_candidates(std::vector<OpenTabDocument>{{1, "a.pdf"}}, 1));
  EXPECT_FALSE(alone);
}

compare::TextChange change(compare::ChangeKind kind, std::uint64_t page, std::vector<compare::WordBox> rects,
                           std::string old_text = "old", std::string new_text = "new") {
  compare::TextChange c;
  c.kind = kind;
  c.old_side.text = std::move(old_text);
  c.new_side.text = std::move(new_text);
  c.new_side.page = page;
  c.new_side.rects = std::move(rects);
  return c;
}

TEST(CompareScreensRules, HighlightsOfChangesAndOfAreasDrawnDifferently) {
  compare::TextComparison report;
  report.changes = {change(compare::ChangeKind::Replaced, 0, {{10, 10, 50, 20}, {10, 30, 40, 40}}),
                    change(compare::ChangeKind::Deleted, 1, {}),
                    change(compare::ChangeKind::Inserted, 1, {{100, 100, 120, 110}})};
  const std::vector<engine::VisualDifference> marks = {
      {0, 50, 20, 60, 25},       // touches the first highlight's corner: left out
      {0, 70, 70, 80, 80},       // apart from every highlight on page 1: kept
      {2, 10, 10, 50, 20},       // where page 1 has one, but on a page without changes: kept
      {1, 121, 100, 130, 110}};  // just right of the inserted words: kept
  const auto highlights = comparison_highlights(report, marks);
  ASSERT_EQ(highlights.size(), 6u);
  EXPECT_EQ(highlights[0], (CompareHighlight{{10, 10, 50, 20}, 0, {51, 114, 242, 255}}));
  EXPECT_EQ(highlights[1].rect, (std::array<float, 4>{10, 30, 40, 40}));
  EXPECT_EQ(highlights[2], (CompareHighlight{{100, 100, 120, 110}, 1, {51, 191, 76, 255}}));
  EXPECT_EQ(highlights[3], (CompareHighlight{{70, 70, 80, 80}, 0, kAreaMarkColour}));
  EXPECT_EQ(highlights[4].page, 2u);
  EXPECT_EQ(highlights[5].rect[0], 121.0F);
  EXPECT_EQ(change_colour(compare::ChangeKind::Deleted), (ui::Rgba{229, 63, 63, 255}));
  EXPECT_TRUE(comparison_highlights({}, {}).empty());
}

// Each rectangle of a change is drawn on its own page, one highlight for each, also where another
// change's rectangle already lies over it.
TEST(CompareScreensRules, HighlightsLieOnTheirOwnPagesOneForEachRectangle) {
  compare::TextComparison report;
  compare::TextChange insertion = change(compare::ChangeKind::Inserted, 3, {});
  for (std::uint64_t page = 3; page < 12; ++page) {
    for (const float y : {700.0F, 680.0F, 660.0F}) {
      insertion.new_side.rects.push_back({72, y, 300, y + 10});
      insertion.new_side.rect_pages.push_back(page);
    }
  }
  report.changes = {insertion, change(compare::ChangeKind::Inserted, 11, {{80, 662, 200, 668}}),
                    change(compare::ChangeKind::Deleted, 11, {{80, 662, 200, 668}})};
  const auto highlights = comparison_highlights(report, {});
  ASSERT_EQ(highlights.size(), 29u);
  for (std::size_t i = 0; i < 27; ++i) EXPECT_EQ(highlights[i].page, 3 + i / 3) << i;
  EXPECT_EQ(highlights[27], (CompareHighlight{{80, 662, 200, 668}, 11, change_colour(compare::ChangeKind::Inserted)}));
  EXPECT_EQ(highlights[28].colour, change_colour(compare::ChangeKind::Deleted));
}

TEST(CompareScreensRules, NoticesRowsAndWhereAChangeIs) {
  EXPECT_EQ(comparison_notice(0), "The text is the same");
  EXPECT_EQ(comparison_notice(1), "1 difference found");
  EXPECT_EQ(comparison_notice(12), "12 differences found");
  const auto replaced = change(compare::ChangeKind::Replaced, 2, {}, "brown fox", "red fox");
  EXPECT_EQ(change_row_text(replaced), "\"brown fox\" \u2192 \"red fox\"");
  EXPECT_EQ(change_heading(replaced), "Replaced \u00b7 page 3");
  EXPECT_EQ(change_row_text(change(compare::ChangeKind::Inserted, 0, {}, "", "jumps")), "+ \"jumps\"");
  EXPECT_EQ(change_row_text(change(compare::ChangeKind::Deleted, 0, {}, "lazy", "")), "\u2212 \"lazy\"");

  // The first rectangle, else the anchor of a side without words, else the page alone.
  EXPECT_EQ(change_focus(change(compare::ChangeKind::Inserted, 4, {{1, 2, 3, 4}, {5, 6, 7, 8}})).rect,
            (compare::WordBox{1, 2, 3, 4}));
  auto deleted = change(compare::ChangeKind::Deleted, 1, {});
  deleted.new_side.anchored = true;
  deleted.new_side.anchor = {9, 9, 19, 19};
  EXPECT_EQ(change_focus(deleted).rect, (compare::WordBox{9, 9, 19, 19}));
  const ChangeFocus bare = change_focus(change(compare::ChangeKind::Deleted, 3, {}));
  EXPECT_EQ(bare.page, 3u);
  EXPECT_FALSE(bare.rect);
}

}  // namespace
}  // namespace quirelet::gui
