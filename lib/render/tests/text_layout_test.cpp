// The page text layout on glyph boxes written in the test: doubled glyphs, lines, blocks and
// columns, right-to-left runs and the word spaces of different scripts.
#include "quirelet/render/text_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "../src/float_order.hpp"
#include "synthetic_pages.hpp"

namespace quirelet::render {
namespace {

// A glyph of height 10 on the baseline band y 0..10 unless given otherwise.
TextChar glyph(std::string text, float x0, float x1, float y0 = 0, float y1 = 10) {
  return TextChar{std::move(text), x0, y0, x1, y1};
}

// Glyphs of one-byte texts placed left to right, `advance` apart, each 5 wide.
std::vector<TextChar> row(std::string_view letters, float x, float y0 = 0, float height = 10, float advance = 5) {
  std::vector<TextChar> out;
  for (const char c : letters) {
    out.push_back(glyph(std::string(1, c), x, x + 5, y0, y0 + height));
    x += advance;
  }
  return out;
}

std::vector<TextChar> operator+(std::vector<TextChar> a, const std::vector<TextChar>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The text as the layout reads it: lines joined by newlines, spaces where flagged. Also checks
// the invariants every PageText keeps.
std::string read(const PageText& text) {
  EXPECT_EQ(text.line_ids.size(), text.chars.size());
  EXPECT_EQ(text.space_before.size(), text.chars.size());
  std::string out;
  for (std::size_t i = 0; i < text.chars.size(); ++i) {
    const bool new_line = i == 0 || text.line_ids[i] != text.line_ids[i - 1];
    if (i == 0) {
      EXPECT_EQ(text.line_ids[i], 0U);
    } else if (new_line) {
      EXPECT_EQ(text.line_ids[i], text.line_ids[i - 1] + 1);
      out += '\n';
    }
    if (new_line) {
      EXPECT_FALSE(text.space_before[i]) << "first character of a line at " << i;
    }
    if (text.space_before[i]) out += ' ';
    out += text.chars[i].text;
  }
  return out;
}

struct LayoutCase {
  const char* name;
  std::vector<TextChar> glyphs;
  std::string expected;
};

std::vector<TextChar> doubled(const std::vector<TextChar>& glyphs) {
  std::vector<TextChar> out;
  for (const TextChar& g : glyphs) {
    out.push_back(g);
    out.push_back(g);
  }
  return out;
}

std::vector<TextChar> cjk_row(float last_gap) {
  // Four ideographs touching, then one after `last_gap`.
  std::vector<TextChar> out;
  float x = 0;
  for (int i = 0; i < 5; ++i) {
    if (i == 4) x += last_gap;
    out.push_back(glyph("\u6587", x, x + 10));
    x += 10;
  }
  return out;
}

std::vector<TextChar> thai_pair(float gap) {
  return {glyph("\u0E01", 0, 5), glyph("\u0E02", 5, 10), glyph("\u0E03", 10, 15), glyph("\u0E04", 15 + gap, 20 + gap)};
}

// Hebrew letters stored in visual order: the rightmost glyph holds the first letter.
std::vector<TextChar> hebrew(std::string_view spaces) {
  std::vector<TextChar> out{glyph("\u05D3", 0, 5), glyph("\u05D2", 5, 10)};
  float x = 10;
  for (const char c : spaces) {
    out.push_back(glyph(std::string(1, c), x, x + 3));
    x += 3;
  }
  out.push_back(glyph("\u05D1", x, x + 5));
  out.push_back(glyph("\u05D0", x + 5, x + 10));
  return out;
}

// Four lines of 40 glyphs (200 pt, 20 heights) at 12 pt spacing, each line of letter `c`.
std::vector<TextChar> column(char c, float x) {
  std::vector<TextChar> out;
  for (int line = 0; line < 4; ++line) out = out + row(std::string(40, c), x, 12.0F * static_cast<float>(line));
  return out;
}

std::string column_text(char c) {
  const std::string line(40, c);
  return line + "\n" + line + "\n" + line + "\n" + line;
}

// A contents entry: "ab cd" with a 3 pt word gap, ten leader dots 3.5 pt apart, page "9".
std::vector<TextChar> contents_line() {
  std::vector<TextChar> out = row("ab", 0) + row("cd", 13);
  for (int i = 0; i < 10; ++i) {
    const float x = 30 + 5 * static_cast<float>(i);
    out.push_back(glyph(".", x, x + 1.5F));
  }
  out.push_back(glyph("9", 85, 90));
  return out;
}

const std::vector<LayoutCase>& layout_cases() {
  static const std::vector<LayoutCase> cases = {
      {"EmptyInput", {}, ""},
      {"FillAndStrokeDoubles", doubled(row("text", 0)), "text"},
      {"FourGlyphsShownTwice", row("abcd", 0) + row("abcd", 0), "abcd"},
      {"FiveGlyphsShownTwiceOutOfReach", row("abcde", 0) + row("abcde", 0), "aabbccddee"},
      {"SameGlyphOnePointApart", {glyph("a", 0, 5), glyph("a", 1, 6)}, "a"},
      {"SameGlyphThreePointsApart", {glyph("a", 0, 5), glyph("a", 3, 8)}, "aa"},
      // One glyph whose text is "abab", sliced into characters 0.8 pt wide: the second "a" lies
      // within the position tolerance of the first but beside it, not over it.
      {"CharactersOfOneGlyphAreNotDoubles",
       {glyph("a", 0, 0.8F), glyph("b", 0.8F, 1.6F), glyph("a", 1.6F, 2.4F), glyph("b", 2.4F, 3.2F)},
       "abab"},
      {"WordSpacesFromGaps", row("ab", 0) + row("cd", 13) + row("ef", 26), "ab cd ef"},
      {"TwoGlyphsNeverSpaced", {glyph("a", 0, 5), glyph("b", 25, 30)}, "ab"},
      {"CloseCjkGapHasNoSpace", cjk_row(3), "\u6587\u6587\u6587\u6587\u6587"},
      {"WideCjkGapHasSpace", cjk_row(6), "\u6587\u6587\u6587\u6587 \u6587"},
      // Korean separates words with spaces narrower than half an em.
      {"HangulWordsSpaced",
       {glyph("\uAC00", 0, 10), glyph("\uB098", 10, 20), glyph("\uB2E4", 23, 33), glyph("\uB77C", 33, 43)},
       "\uAC00\uB098 \uB2E4\uB77C"},
      {"ThaiGapBelowTouchingLimit", thai_pair(4), "\u0E01\u0E02\u0E03\u0E04"},
      {"ThaiGapAboveTouchingLimit", thai_pair(7), "\u0E01\u0E02\u0E03 \u0E04"},
      {"HebrewWordReversed", row("ab", 0) + std::vector{glyph("\u05D1", 13, 18), glyph("\u05D0", 18, 23)},
       "ab \u05D0\u05D1"},
      // The space between two Hebrew words stored in visual order goes before the second word
      // read, not into the first.
      {"HebrewWordsSpacedByGap",
       {glyph("\u05D3", 0, 5), glyph("\u05D2", 5, 10), glyph("\u05D1", 13, 18), glyph("\u05D0", 18, 23)},
       "\u05D0\u05D1 \u05D2\u05D3"},
      {"HebrewWordsWithOneSpaceOneRun", hebrew(" "), "\u05D0\u05D1 \u05D2\u05D3"},
      {"HebrewWordsWithTwoSpacesTwoRuns", hebrew("  "), "\u05D2\u05D3  \u05D0\u05D1"},
      // The leader's gaps do not count as letter spacing, so the word gap still gets a space.
      {"ContentsLineKeepsWordSpaces", contents_line(), "ab cd . . . . . . . . . . 9"},
      {"WhitespaceGlyphsCauseNoFlags", row("ab", 0) + std::vector{glyph(" ", 10, 14)} + row("cd", 20) + row("ef", 40),
       "ab cd ef"},
      {"LinesTopToBottom", row("second", 0, 20) + row("first", 0, 0), "first\nsecond"},
      // The second glyph's centre is 0.6 heights lower: a new line in the pass, and the merge
      // leaves it apart (6 > 0.3 x 10).
      {"CentreFarOffStartsLine", {glyph("a", 0, 5), glyph("b", 5, 10, 6, 16)}, "a\nb"},
      {"CentreCloseJoinsLine", {glyph("a", 0, 5), glyph("b", 5, 10, 4, 14)}, "ab"},
      // Drawn right part first: the pass makes two lines (a jump back of more than two heights)
      // that the merge joins; glyphs then come in x order and the space goes before "world".
      {"MergedPiecesOfOneLine", row("world", 30) + row("hello", 0), "hello world"},
      {"FarPiecesStayApart", row("world", 40) + row("hello", 0), "hello\nworld"},
      // Centres 2 pt apart, boxes 5 pt apart: merged (2 < 3, 5 < 12).
      {"CloseLinesMerged", row("ab", 0) + row("cd", 15, 2), "ab cd"},
      // Two columns; the right one starts 2 pt higher but overlaps the left one well.
      {"ColumnsLeftFirst",
       row("l1", 0, 2) + row("r1", 100, 0) + row("l2", 0, 14) + row("r2", 100, 12) + row("l3", 0, 26) +
           row("r3", 100, 24),
       "l1\nl2\nl3\nr1\nr2\nr3"},
      // A 10 pt gutter (one height) between columns shown one after the other: each column
      // is read whole instead of the two being joined line by line.
      {"ColumnsWithNarrowGutter", column('l', 0) + column('r', 210), column_text('l') + "\n" + column_text('r')},
      // The same gap inside one line shown in two long pieces, or beside a short piece shown
      // much later, is a gap between words.
      {"LongPiecesShownTogetherMerged", row(std::string(40, 'a'), 0) + row(std::string(40, 'b'), 210),
       std::string(40, 'a') + " " + std::string(40, 'b')},
      {"ShortPieceShownLaterMerged", column('l', 0) + row("(1)", 210),
       std::string(40, 'l') + " (1)\n" + column_text('l').substr(41)},
      {"HeadingAboveColumns",
       row("head", 0, 0, 18, 9) + row("l1", 0, 22) + row("l2", 0, 34) + row("r1", 100, 22) + row("r2", 100, 34),
       "head\nl1\nl2\nr1\nr2"},
  };
  return cases;
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, ReadsAsExpected) {
  EXPECT_EQ(read(layout_text_lines(GetParam().glyphs)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TextLayout, LayoutTable, ::testing::ValuesIn(layout_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, FloatOrderIsTheTotalOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> ascending{-nan, -inf, -1.0F, -0.0F, 0.0F, 1e-30F, 5.0F, inf, nan};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_TRUE(float_total_less(ascending[i], ascending[i + 1])) << i;
    EXPECT_FALSE(float_total_less(ascending[i + 1], ascending[i])) << i;
  }
}

TEST(TextLayout, GlyphsOfALineInXOrderWithNanLast) {
  // Three glyphs on one band; the one with a NaN left edge is ordered after the others.
  std::vector<TextChar> glyphs{glyph("b", 10, 15), glyph("n", std::numeric_limits<float>::quiet_NaN(), 15),
                               glyph("a", 5, 10)};
  const PageText text = layout_text_lines(glyphs);
  std::string order;
  for (const TextChar& c : text.chars) order += c.text;
  // The NaN glyph cannot join a line by gap, so it is a line of its own; a and b share one.
  EXPECT_EQ(order.substr(0, 2), "ab");
  EXPECT_EQ(text.size(), 3U);
}

TEST(TextLayout, DirectionsJoinedInOrderOfTheirTopmostCharacter) {
  // Upright text low on a 100 x 200 page, text turned clockwise higher up, upside-down text at
  // the very top; each group gets lines after the previous group's last line.
  DirectionLists lists;
  lists[0] = row("low", 10, 150);
  lists[1] = {glyph("d", 40, 50, 20, 25), glyph("o", 40, 50, 25, 30), glyph("w", 40, 50, 30, 35),
              glyph("n", 40, 50, 35, 40)};
  lists[2] = {glyph("u", 60, 65, 5, 15), glyph("p", 55, 60, 5, 15)};
  const PageText text = assemble_page_text(lists, 100, 200);
  EXPECT_EQ(read(text), "up\ndown\nlow");
  // Boxes come back in display space.
  EXPECT_EQ(text.chars[2], lists[1][0]);
  EXPECT_EQ(text.chars[0], lists[2][0]);
}

TEST(TextLayout, TurningUprightAndBackIsIdentity) {
  const std::vector<TextChar> original{glyph("x", 3, 7, 11, 19)};
  for (std::size_t d = 0; d < kTextDirectionCount; ++d) {
    std::vector<TextChar> chars = original;
    turn_upright(chars, static_cast<TextDirection>(d), 100, 200);
    turn_back(chars, static_cast<TextDirection>(d), 100, 200);
    EXPECT_EQ(chars, original) << d;
  }
}

// Large pages, whose reading is known from how they are made: the layout must give it whatever
// order the pieces come in, and must finish while doing so (pieces once took minutes to merge).

// A fixed shuffle, so that a failure comes back the same.
template <typename T>
void shuffle(std::vector<T>& items) {
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  for (std::size_t i = items.size(); i > 1; --i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    std::swap(items[i - 1], items[(state >> 33) % i]);
  }
}

// Two columns of `lines` lines of 60 letters in words of five, each line cut into four pieces
// and all pieces of the page shown in shuffled order. Read: the left column, then the right.
TEST(TextLayout, ShuffledPiecesOfTwoColumnsReadColumnByColumn) {
  constexpr int kLines = 150;
  std::vector<std::vector<TextChar>> pieces;
  std::string expected;
  for (const float left : {50.0F, 350.0F}) {
    for (int line = 0; line < kLines; ++line) {
      const float top = 50.0F + 12.0F * static_cast<float>(line);
      if (!expected.empty()) expected += '\n';
      for (int piece = 0; piece < 4; ++piece) {
        std::vector<TextChar> glyphs;
        for (int i = 15 * piece; i < 15 * piece + 15; ++i) {
          const float x = left + 4.0F * static_cast<float>(i) + 3.0F * static_cast<float>(i / 5);
          const char letter = static_cast<char>('a' + (line + i) % 26);
          glyphs.push_back(glyph(std::string(1, letter), x, x + 4, top, top + 10));
          if (i > 0 && i % 5 == 0) expected += ' ';
          expected += letter;
        }
        pieces.push_back(std::move(glyphs));
      }
    }
  }
  shuffle(pieces);
  std::vector<TextChar> page;
  for (const auto& piece : pieces) page.insert(page.end(), piece.begin(), piece.end());
  EXPECT_EQ(read(layout_text_lines(page)), expected);
}

// A plot of side x side dots, 6 pt apart and 1.5 pt across, shown in shuffled order: every dot
// is a line of its own, read row by row from the left. 316 x 316 is a page of 100,000 dots.
TEST(TextLayout, ShuffledDotsOfAPlotReadRowByRow) {
  for (const int side : {100, 316}) {
    std::vector<TextChar> page;
    for (int row = 0; row < side; ++row) {
      for (int column = 0; column < side; ++column) {
        const float x = 6.0F * static_cast<float>(column);
        const float y = 6.0F * static_cast<float>(row);
        page.push_back(glyph(std::to_string(row * side + column), x, x + 1.5F, y, y + 1.5F));
      }
    }
    shuffle(page);
    const PageText text = layout_text_lines(page);
    ASSERT_EQ(text.chars.size(), page.size()) << side;
    for (std::size_t i = 0; i < text.chars.size(); ++i) {
      ASSERT_EQ(text.chars[i].text, std::to_string(i)) << "at " << i << " of " << side << " squared";
      ASSERT_EQ(text.line_ids[i], i);
    }
  }
}

// The benchmark's pages of 100,000 glyphs whose reading is known: a line shown in shuffled
// chunks reads as one line of words of five; two columns of lines each shown right half first
// read column by column, every line whole.
TEST(TextLayout, LargeSyntheticPagesReadInOrder) {
  constexpr std::size_t kGlyphs = 100000;
  std::string line;
  for (std::size_t i = 0; i < kGlyphs; ++i) {
    if (i > 0 && i % 5 == 0) line += ' ';
    line += static_cast<char>('a' + i % 26);
  }
  EXPECT_EQ(read(layout_text_lines(synthetic::long_line(kGlyphs, 7))), line);

  const std::vector<TextChar> columns = synthetic::dense_columns(kGlyphs);
  std::string expected;
  for (std::size_t l = 0; l < 2 * (kGlyphs / 120); ++l)
    expected += (l > 0 ? "\n" : "") + synthetic::dense_columns_line();
  EXPECT_EQ(read(layout_text_lines(columns)), expected);
}

}  // namespace
}  // namespace quirelet::render
