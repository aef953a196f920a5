/*
 * Checks how the texts and pictures of pages turn into one sequence of blocks: the body size found
 * from the texts, the heading level measured against it, and the order of texts, tables, pictures
 * and page breaks. The layout tests first compare a string with one letter per block, then look
 * into single blocks. Text and image blocks point into the pages they came from, so a test that
 * follows those pointers keeps its page vector alive.
 */
#include "quirelet/export/block_layout.hpp"

#include <gtest/gtest.h>

#include "export_fixtures.hpp"

namespace quirelet::export_ {
namespace {

ExportPage page_of(std::vector<ExportTextRun> texts) {
  ExportPage page;
  page.runs = std::move(texts);
  page.size.width = 612;
  page.size.height = 792;
  return page;
}

// One letter per block: T text, B table, I image, P page break.
std::string kinds(const std::vector<ExportBlock>& blocks) {
  std::string out;
  // The letters stand in the order of the variant's alternatives, so reordering those means
  // reordering this string.
  for (const ExportBlock& block : blocks) out += "TBIP"[block.index()];
  return out;
}

TEST(BodySize, BucketsToHalfPointsAndLaterEqualWeightsWin) {
  EXPECT_EQ(body_font_size({}), 11.0);
  // The longer text outweighs the shorter one, and its 10.2 points go to the nearest half point,
  // 10.0.
  const std::vector<ExportPage> pages{page_of({item("abcd", 0, 0, 1, 1, 10.2), item("ab", 0, 0, 1, 1, 20)})};
  EXPECT_EQ(body_font_size(pages), 10.0);
  // Three letters each make a tie, which goes to the later text's 14 points.
  const std::vector<ExportPage> tied{page_of({item("abc", 0, 0, 1, 1, 9), item("xyz", 0, 0, 1, 1, 14)})};
  EXPECT_EQ(body_font_size(tied), 14.0);
}

TEST(HeadingLevel, FollowsSizeBoldnessAndLength) {
  struct Case {
    std::string text;
    double size;
    bool bold;
    std::uint8_t level;
  };
  // The body size is 10, so level 1 starts at 16.0 (1.6 times) and level 2 at 12.5 (1.25 times),
  // each tried just below the bound too. Bold text at body size reaches level 2 only while shorter
  // than 80 characters and not ending in a full stop, though a space after the stop lifts that. At
  // 200 characters even 40 points make no heading.
  const Case cases[] = {
      {"Title", 16.0, false, 1},
      {"Title", 15.99, false, 2},
      {"Title", 12.5, false, 2},
      {"Title", 12.49, false, 0},
      {std::string(79, 'x'), 10.0, true, 2},
      {std::string(80, 'x'), 10.0, true, 0},
      {"Ends.", 10.0, true, 0},
      {"Ends. ", 10.0, true, 2},
      {"Plain", 10.0, false, 0},
      {"Small bold", 9.9, true, 0},
      {std::string(199, 'x'), 40.0, false, 1},
      {std::string(200, 'x'), 40.0, false, 0},
      {"nan", NAN, true, 0},
  };
  for (const Case& c : cases) {
    ExportTextRun t = item(c.text, 0, 0, 1, 1, c.size);
    t.bold = c.bold;
    EXPECT_EQ(heading_level(t, 10.0), c.level) << c.text << " " << c.size;
  }
}

TEST(Layout, PageBreaksSitBetweenPagesOnly) {
  EXPECT_TRUE(layout_export_blocks({}).empty());
  const std::vector<ExportPage> one{page_of({item("a", 0, 0, 1, 1)})};
  EXPECT_EQ(kinds(layout_export_blocks(one)), "T");
  // The empty middle page still counts, so its two breaks stand next to each other.
  const std::vector<ExportPage> three{page_of({item("a", 0, 0, 1, 1)}), page_of({}), page_of({item("b", 0, 0, 1, 1)})};
  EXPECT_EQ(kinds(layout_export_blocks(three)), "TPPT");
}

// The texts come in the page text's reading order, which knows columns: a sort by top edges
// would interleave the two columns. A picture goes before the first text below its top.
TEST(Layout, ReadingOrderIsTheTextOrder) {
  ExportPage page = page_of({item("left top", 72, 700, 200, 712), item("left low", 72, 100, 200, 112),
                             item("right top", 300, 700, 400, 712), item("right low", 300, 100, 400, 112)});
  // The picture's top edge is at 500. The first text below that is "left low" with its top at 112,
  // so the picture lands second, ahead of it.
  ExportImage image;
  image.format = "png";
  image.rect.x0 = 72;
  image.rect.y0 = 300;
  image.rect.x1 = 100;
  image.rect.y1 = 500;
  page.images.push_back(image);
  const std::vector<ExportPage> pages{page};
  const std::vector<ExportBlock> blocks = layout_export_blocks(pages);
  ASSERT_EQ(kinds(blocks), "TITTT");
  std::vector<std::string> texts;
  for (const ExportBlock& block : blocks) {
    if (const auto* t = std::get_if<ExportBlockKind::Text>(&block)) texts.push_back(t->item->text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"left top", "left low", "right top", "right low"}));
  // The addresses are compared, so a block holding a copy of the run would fail. The second run is
  // at index 2 because the picture took index 1.
  EXPECT_EQ(std::get<ExportBlockKind::Text>(blocks[2]).item, &pages[0].runs[1]);
  EXPECT_EQ(std::get<ExportBlockKind::Image>(blocks[1]).image, &pages[0].images[0]);
}

TEST(Layout, TablesReplaceTheirItems) {
  std::vector<ExportTextRun> texts{item("Heading", 72, 750, 150, 770, 24)};
  for (ExportTextRun& cell : grid_items()) texts.push_back(std::move(cell));
  texts.push_back(item("After", 72, 600, 200, 612));
  const std::vector<ExportPage> pages{page_of(texts)};
  const std::vector<ExportBlock> blocks = layout_export_blocks(pages);
  ASSERT_EQ(kinds(blocks), "TBT");
  // The 12-point texts have 11 letters together against 7 in "Heading", so the body size is 12 and
  // 24 points is twice that, enough for level 1.
  EXPECT_EQ(std::get<ExportBlockKind::Text>(blocks[0]).heading_level, 1);
  EXPECT_EQ(std::get<ExportBlockKind::Table>(blocks[1]).table.rows.size(), 2U);
}

}  // namespace
}  // namespace quirelet::export_
