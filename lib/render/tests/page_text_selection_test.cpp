#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "page_text_fixture.hpp"
#include "quirelet/render/page_text_on_page.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::render {
namespace {

using test::add_char;
using test::lines;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(PageTextSelection, EmptyPageAnswersNothing) {
  const PageText empty;
  EXPECT_TRUE(empty.selection_rects(0, 5).empty());
  EXPECT_EQ(selected_text(empty, 0, 5), "");
  EXPECT_EQ(empty.nearest_char(1, 1), std::nullopt);
  EXPECT_EQ(empty.word_at(0), std::nullopt);
  EXPECT_TRUE(empty.find("a", false, false).empty());
}

TEST(PageTextSelection, RangesGiveOneRectanglePerLineRunAndTheirText) {
  // Characters: a b | c d on line 0 (a word space before c), e f on line 1.
  const PageText two_lines = lines({"ab cd", "ef"});
  PageText back_and_forth;  // line 1, then line 2, then line 1 again
  add_char(back_and_forth, "x", 1, false, 0, 0);
  add_char(back_and_forth, "y", 2, false, 0, 1);
  add_char(back_and_forth, "z", 1, false, 1, 0);
  struct Case {
    const char* name;
    const PageText& page;
    std::size_t start, end;
    std::vector<TextRect> rects;
    std::string text;
  };
  const Case cases[] = {
      {"across two lines", two_lines, 1, 6, {{10, 0, 48, 12}, {0, 20, 18, 32}}, "b cd\nef"},
      {"end past the last character is cut", two_lines, 3, 99, {{40, 0, 48, 12}, {0, 20, 18, 32}}, "d\nef"},
      {"one character", two_lines, 2, 3, {{30, 0, 38, 12}}, "c"},
      {"start equal to end", two_lines, 3, 3, {}, ""},
      {"start after end", two_lines, 4, 2, {}, ""},
      {"start past the last character", two_lines, 6, 9, {}, ""},
      {"a line that comes back starts anew",
       back_and_forth,
       0,
       3,
       {{0, 0, 8, 12}, {0, 20, 8, 32}, {10, 0, 18, 12}},
       "x\ny\nz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.page.selection_rects(c.start, c.end), c.rects);
    EXPECT_EQ(selected_text(c.page, c.start, c.end), c.text);
  }
}

TEST(PageTextSelection, WideningTakesTheNumberWhereOneSideIsNaN) {
  PageText page;
  page.chars = {{"a", kNaN, 5, 8, kNaN}, {"b", 10, kNaN, kNaN, 12}};
  page.line_ids = {0, 0};
  page.space_before = {false, false};
  EXPECT_EQ(page.selection_rects(0, 2), (std::vector<TextRect>{{10, 5, 8, 12}}));
}

TEST(PageTextSelection, CopyKeepsWhiteSpaceCharactersBesideSeparators) {
  PageText page;
  add_char(page, "a", 0, false, 0, 0);
  add_char(page, " ", 0, true, 2, 0);              // a space glyph after a word space
  add_char(page, "\xef\xac\x81", 0, false, 3, 0);  // the ligature "ﬁ" stays one character
  add_char(page, "\t", 7, false, 0, 1);
  EXPECT_EQ(selected_text(page, 0, 4), "a  \xef\xac\x81\n\t");
  EXPECT_EQ(selected_text(page, 0, page.size()), selected_text(page, 0, 99));
}

TEST(PageTextSelection, NearestCharacterWeighsVerticalDistanceThreeTimes) {
  // Cells: "a" at x 0..8 and "b" at x 20..28 on the first line, "c" at x 30..38 below it.
  const PageText page = lines({"a b", "   c"});
  struct Case {
    const char* name;
    float x, y;
    std::size_t want;
  };
  const Case cases[] = {
      {"inside a box", 24, 6, 1},
      {"exactly between two boxes picks the lower index", 14, 6, 0},
      {"far left of the page", -50, 6, 0},
      // 8 across + 3 * 1 down to "b" beats 3 * 7 down to "c", which plain distance would pick.
      {"a vertical miss counts three times", 36, 13, 1},
      {"one line down wins when straight below", 34, 20, 2},
      {"NaN across leaves only the vertical distance", kNaN, 25, 2},
      {"NaN on both axes is a tie of all: the first", kNaN, kNaN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(page.nearest_char(c.x, c.y), c.want);
  }
}

TEST(PageTextSelection, WordAroundACharacter) {
  const PageText punctuated = lines({"hello, world", "next"});
  const PageText cjk = lines({"日本語です 次"});
  const PageText spaced = lines({"a b c"});
  PageText blank_between;  // "a", a space glyph and "b" with no word-space flags
  add_char(blank_between, "a", 0, false, 0, 0);
  add_char(blank_between, " ", 0, false, 1, 0);
  add_char(blank_between, "b", 0, false, 2, 0);
  struct Case {
    const char* name;
    const PageText& page;
    std::size_t index;
    std::optional<WordBounds> want;
  };
  const Case cases[] = {
      {"punctuation belongs to the word", punctuated, 2, WordBounds{0, 5}},
      {"a word space ends the word", punctuated, 6, WordBounds{6, 10}},
      {"word spaces on both sides", spaced, 1, WordBounds{1, 1}},
      {"a line change ends the word", punctuated, 11, WordBounds{11, 14}},
      {"ideographs without spaces are one word", cjk, 3, WordBounds{0, 4}},
      {"a flagged space before a single ideograph", cjk, 5, WordBounds{5, 5}},
      {"a white-space neighbour is not taken", blank_between, 0, WordBounds{0, 0}},
      {"a white-space character itself is taken with its neighbours", blank_between, 1, WordBounds{0, 2}},
      {"past the last character", punctuated, 15, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.page.word_at(c.index), c.want);
  }
}

TEST(PageTextSelection, NeighboursOnOtherLinesLeaveTheCharacterAlone) {
  PageText page;
  add_char(page, "a", 0, false, 0, 0);
  add_char(page, "b", 1, false, 0, 1);
  add_char(page, "c", 0, false, 1, 0);  // line 0 again, but not next to "a" in the list
  EXPECT_EQ(page.word_at(1), (WordBounds{1, 1}));
  EXPECT_EQ(page.word_at(2), (WordBounds{2, 2}));
}

TEST(PageTextSelection, TextOnThePageKeepsWhatReachesTheDisplayedPage) {
  // "ab cd" has its cells at x 0, 10, 30 and 40 on y 0 to 12; "ef" lies on y 20 to 32; "gh" starts
  // left of the page with a word space before h, and one character's box is not a number.
  PageText page = lines({"ab cd", "ef"});
  add_char(page, "g", 2, false, -3, 2);
  add_char(page, "h", 2, true, 1, 2);
  add_char(page, "n", 3, false, kNaN, 0);
  struct Case {
    float width, height;
    std::string text;
  };
  for (const Case& c : {Case{35, 15, "ab c\nn"}, Case{40, 40, "ab cd\nef\nh\nn"}, Case{5, 5, "a\nn"}}) {
    const PageText kept = text_on_page(page, c.width, c.height);
    EXPECT_EQ(selected_text(kept, 0, kept.size()), c.text) << c.width << " x " << c.height;
    EXPECT_EQ(kept.line_ids.size(), kept.size());
    EXPECT_EQ(kept.space_before.size(), kept.size());
  }
}

}  // namespace
}  // namespace quirelet::render
