#include "quirelet/export/table_detection.hpp"

#include <gtest/gtest.h>

#include <tuple>

#include "export_fixtures.hpp"

namespace quirelet::export_ {
namespace {

std::vector<std::vector<std::string>> cell_texts(const ExportTable& table) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : table.rows) {
    rows.emplace_back();
    for (const ExportCell& cell : row) rows.back().push_back(cell.text);
  }
  return rows;
}

TEST(TableDetection, TwoRowsOfThreeColumns) {
  const std::vector<ExportTextRun> texts = grid_items();
  const PageTables found = detect_page_tables(texts);
  ASSERT_EQ(found.tables.size(), 1U);
  const ExportTable& table = found.tables.front();
  EXPECT_EQ(table.columns, (std::vector<double>{72, 200.5, 330.5}));
  EXPECT_EQ(cell_texts(table), (std::vector<std::vector<std::string>>{{"A", "B", "C"}, {"D", "E", "F"}}));
  for (const auto& row : table.rows) {
    for (const ExportCell& cell : row) EXPECT_EQ(cell.colspan, 1U);
  }
  EXPECT_EQ(table.x0, 72);
  EXPECT_EQ(table.y0, 685);
  EXPECT_EQ(table.x1, 404);
  EXPECT_EQ(table.y1, 712);
  EXPECT_EQ(found.used, std::vector<bool>(6, true));
}

TEST(TableDetection, ASpanningTitleAboveBecomesTheFirstRow) {
  std::vector<ExportTextRun> texts = grid_items();
  texts.push_back(item("Title", 72, 715, 380, 727));
  const PageTables found = detect_page_tables(texts);
  ASSERT_EQ(found.tables.size(), 1U);
  const ExportTable& table = found.tables.front();
  ASSERT_EQ(table.rows.size(), 3U);
  ASSERT_EQ(table.rows.front().size(), 1U);
  EXPECT_EQ(table.rows.front().front().text, "Title");
  EXPECT_EQ(table.rows.front().front().colspan, 3U);
  EXPECT_EQ(table.y1, 727);
  EXPECT_TRUE(found.used.back());
}

TEST(TableDetection, ATitleEndingBeforeTheNextColumnStaysOutside) {
  std::vector<ExportTextRun> texts = grid_items();
  texts.push_back(item("Short", 72, 715, 150, 727));
  const PageTables found = detect_page_tables(texts);
  ASSERT_EQ(found.tables.size(), 1U);
  EXPECT_EQ(found.tables.front().rows.size(), 2U);
  EXPECT_FALSE(found.used.back());
}

TEST(TableDetection, PagesWithoutTables) {
  struct Case {
    const char* name;
    std::vector<ExportTextRun> texts;
  };
  const Case cases[] = {
      {"no repeated left edge",
       {item("a", 72, 700, 100, 712), item("b", 90, 680, 120, 692), item("c", 130, 660, 150, 672)}},
      {"one column", {item("a", 72, 700, 100, 712), item("b", 73, 680, 120, 692), item("c", 72, 660, 150, 672)}},
      {"two columns over two lines",
       {item("a", 72, 700, 100, 712), item("b", 200, 700, 220, 712), item("c", 72, 685, 100, 697),
        item("d", 200, 685, 220, 697)}},
      {"tall items",
       {item("a", 72, 600, 100, 712, 12), item("b", 200, 600, 220, 712, 12), item("c", 330, 600, 350, 712, 12),
        item("d", 72, 400, 100, 590, 12), item("e", 200, 400, 220, 590, 12), item("f", 330, 400, 350, 590, 12)}},
      // Paragraphs of four 10-point lines side by side in two columns, three to a column: they
      // line up as a table would, but are the running text of two columns.
      {"two columns of paragraphs",
       {item("p1", 72, 654, 240, 700, 10), item("p2", 72, 594, 240, 640, 10), item("p3", 72, 534, 240, 580, 10),
        item("q1", 320, 654, 490, 700, 10), item("q2", 320, 594, 490, 640, 10), item("q3", 320, 534, 490, 580, 10)}},
      {"a single multi-column row",
       {item("a", 72, 700, 100, 712), item("b", 200, 700, 220, 712), item("c", 330, 700, 350, 712),
        item("x", 72, 600, 100, 612), item("y", 200, 500, 220, 512), item("z", 330, 400, 350, 412)}},
  };
  for (const Case& c : cases) {
    const PageTables found = detect_page_tables(c.texts);
    EXPECT_TRUE(found.tables.empty()) << c.name;
    EXPECT_EQ(found.used, std::vector<bool>(c.texts.size(), false)) << c.name;
  }
}

TEST(TableDetection, TwoColumnsOverThreeLinesAreATable) {
  const std::vector<ExportTextRun> texts{item("a", 72, 700, 100, 712), item("b", 200, 700, 220, 712),
                                         item("c", 72, 685, 100, 697), item("d", 200, 685, 220, 697),
                                         item("e", 72, 670, 100, 682), item("f", 200, 670, 220, 682)};
  const PageTables found = detect_page_tables(texts);
  ASSERT_EQ(found.tables.size(), 1U);
  EXPECT_EQ(found.tables.front().rows.size(), 3U);
}

// A cell whose text runs over two lines is still a cell, while most cells are single lines.
TEST(TableDetection, ATableWithOneWrappedCellStaysATable) {
  const std::vector<ExportTextRun> texts{item("a", 72, 700, 100, 712), item("b", 200, 686, 260, 712),
                                         item("c", 72, 670, 100, 682), item("d", 200, 670, 220, 682),
                                         item("e", 72, 655, 100, 667), item("f", 200, 655, 220, 667)};
  const PageTables found = detect_page_tables(texts);
  ASSERT_EQ(found.tables.size(), 1U);
  EXPECT_EQ(cell_texts(found.tables.front()),
            (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d"}, {"e", "f"}}));
}

TEST(TableDetection, SharedSlotsJoinAndOffGridItemsStayFree) {
  std::vector<ExportTextRun> texts = grid_items();
  texts.push_back(item("G", 73, 701, 90, 711));    // same slot as A, joins A's row
  texts.push_back(item("H", 120, 686, 130, 696));  // between column positions
  const PageTables found = detect_page_tables(texts);
  ASSERT_EQ(found.tables.size(), 1U);
  EXPECT_EQ(found.tables.front().rows.front().front().text, "A G");
  EXPECT_TRUE(found.used[6]);
  EXPECT_FALSE(found.used[7]);
}

TEST(TableDetection, SpansCoverLaterColumnsAndTrailingEmptiesAfterASpanGo) {
  std::vector<ExportTextRun> texts = grid_items();
  // A row whose one item starts at the middle column and runs far past the last one, with a
  // second row item in the first column so the row stays multi-column.
  texts.push_back(item("wide", 200, 670, 900, 682));
  texts.push_back(item("left", 72, 670, 100, 682));
  const PageTables found = detect_page_tables(texts);
  ASSERT_EQ(found.tables.size(), 1U);
  const auto& rows = found.tables.front().rows;
  ASSERT_EQ(rows.size(), 3U);
  ASSERT_EQ(rows[2].size(), 2U);
  EXPECT_EQ(rows[2][1].text, "wide");
  EXPECT_EQ(rows[2][1].colspan, 2U);

  // A spanning cell followed by an empty slot: the empty trailing cell goes.
  std::vector<ExportTextRun> spanning = grid_items();
  spanning.push_back(item("span", 72, 670, 250, 682));
  spanning.push_back(item("x", 201, 655, 210, 667));
  spanning.push_back(item("y", 72, 655, 90, 667));
  const PageTables second = detect_page_tables(spanning);
  ASSERT_EQ(second.tables.size(), 1U);
  const auto& span_rows = second.tables.front().rows;
  ASSERT_EQ(span_rows.size(), 3U);
  EXPECT_EQ(span_rows[0].size(), 3U);  // no spanning cell: all three columns stay
  ASSERT_EQ(span_rows[2].size(), 1U);  // the empty third column after the span is dropped
  EXPECT_EQ(span_rows[2][0].text, "span");
  EXPECT_EQ(span_rows[2][0].colspan, 2U);
  EXPECT_FALSE(second.used[7]);  // the x, y row of two columns over two lines is no table
}

// Lines 12 points apart, top line at 700; each line's texts as (text, x0, x1).
std::vector<ExportTextRun> lines_of(const std::vector<std::vector<std::tuple<std::string, double, double>>>& lines) {
  std::vector<ExportTextRun> texts;
  double top = 712;
  for (const auto& line : lines) {
    for (const auto& [text, x0, x1] : line) texts.push_back(item(text, x0, top - 10, x1, top, 10));
    top -= 12;
  }
  return texts;
}

// Text in columns that is no table: code listings and other preformatted text, which readers
// expect to keep its lines. Beside each, the same columns that are a table.
TEST(TableDetection, PreformattedTextStaysText) {
  // A monospaced face, 6 points a character: every text is 6 points per character wide and
  // every column starts a whole number of characters from the first.
  const auto mono = [](std::string text, int column) {
    const double x0 = 72 + 6.0 * column;
    return std::tuple{text, x0, x0 + 6.0 * static_cast<double>(text.size())};
  };
  struct Case {
    const char* name;
    std::vector<ExportTextRun> texts;
    std::size_t tables;
  };
  const Case cases[] = {
      {"a listing on one character grid",
       lines_of({{mono("#define RED", 0), mono("1", 17), mono("/* warm */", 24)},
                 {mono("#define GREEN", 0), mono("2", 17), mono("/* calm */", 24)},
                 {mono("#define BLUE", 0), mono("3", 17), mono("/* cold */", 24)}}),
       0},
      {"the same columns in a proportional face",
       lines_of({{{"Crimson red", 72, 130}, {"1", 174, 180}, {"warm colour", 216, 270}},
                 {{"Green", 72, 101}, {"2", 174, 180}, {"calm colour", 216, 268}},
                 {{"Blue", 72, 93}, {"3", 174, 180}, {"cold", 216, 236}}}),
       1},
      {"figures alone, even in one width, are a table",
       lines_of({{mono("1024", 0), mono("2048", 10), mono("4096", 20)},
                 {mono("1100", 0), mono("2200", 10), mono("4400", 20)},
                 {mono("1300", 0), mono("2600", 10), mono("5200", 20)}}),
       1},
      {"most lines of the block have a single text",
       lines_of({{{"int paint(int colour) {", 72, 190}},
                 {{"int shade = colour;", 90, 200}},
                 {{"shade += 1;", 90, 150}, {"step", 260, 290}, {"one", 330, 350}},
                 {{"shade *= 2;", 90, 150}, {"scale", 260, 290}, {"two", 330, 350}},
                 {{"return shade;", 90, 160}},
                 {{"}", 72, 78}}}),
       0},
      {"a table with a caption line above",
       lines_of({{{"Colours we sell", 72, 160}},
                 {{"Red", 72, 95}, {"warm", 260, 290}, {"12", 330, 342}},
                 {{"Green", 72, 101}, {"calm", 260, 285}, {"30", 330, 342}}}),
       1},
      {"as many lines run through a column gap as start at it",
       lines_of({{{"a", 72, 80}, {"b", 200, 210}, {"c", 330, 340}},
                 {{"d", 72, 80}, {"e runs on far past the next column", 200, 400}},
                 {{"f", 72, 80}, {"g runs on far past the next column", 200, 420}},
                 {{"h", 72, 80}, {"i", 200, 210}, {"j", 330, 340}}}),
       0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detect_page_tables(c.texts).tables.size(), c.tables) << c.name;
  }
}

TEST(TableDetection, UnusualNumbersDoNotBreakIt) {
  std::vector<ExportTextRun> texts = grid_items();
  texts.push_back(item("nan", NAN, NAN, NAN, NAN, NAN));
  texts.push_back(item("inf", INFINITY, -INFINITY, INFINITY, INFINITY));
  const PageTables found = detect_page_tables(texts);
  EXPECT_EQ(found.tables.size(), 1U);
  EXPECT_EQ(found.used.size(), texts.size());
}

}  // namespace
}  // namespace quirelet::export_
