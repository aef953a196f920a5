// Laying out a paragraph's text: line widths by font kind, the wrap width, line breaks, leading
// and the placement of aligned and justified lines.
#include "quirelet/edit/paragraph_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace quirelet::edit {
namespace {

// Builds the measure the tests start from: size 10 with the given family, weight and y_scale.
// Fields not set here keep the defaults of LineMeasure, so a test that needs spacing, horizontal
// scaling or a fallback font sets it on the returned copy.
LineMeasure standard(fonts::FontFamilyClass family, bool bold = false, double y_scale = 1) {
  LineMeasure m;
  m.font_size = 10;
  m.family = family;
  m.bold = bold;
  m.y_scale = y_scale;
  return m;
}

TEST(ParagraphLayoutTest, StandardEstimatesByFamily) {
  using F = fonts::FontFamilyClass;
  const double sans = measure_paragraph_line(standard(F::Sans), "aaa bbb");
  EXPECT_NEAR(sans, 35.96, 1e-9);
  EXPECT_NEAR(measure_paragraph_line(standard(F::Sans, true), "aaa bbb"), sans * 1.05, 1e-9);
  EXPECT_NEAR(measure_paragraph_line(standard(F::Serif), "aaa bbb"), sans * 0.92, 1e-9);
  // Bold widens the sans estimate by 1.05 but leaves serif as it was: both serif widths are 35.96
  // * 0.92 = 33.0832.
  EXPECT_NEAR(measure_paragraph_line(standard(F::Serif, true), "aaa bbb"), sans * 0.92, 1e-9);
  // Narrow and wide letters measure alike here: three characters at 6 points give 18 for "iii" and
  // for "WWW".
  EXPECT_NEAR(measure_paragraph_line(standard(F::Monospace), "iii"), 18, 1e-9);
  EXPECT_NEAR(measure_paragraph_line(standard(F::Monospace), "WWW"), 18, 1e-9);
  LineMeasure spaced = standard(F::Monospace, false, 2);
  spaced.char_spacing = 1;
  spaced.horizontal_scale = 0.5;
  // Character spacing counts after the last character too, so three characters add 3. Both scales
  // then apply to the sum: 21 * 0.5 * 2 = 21.
  EXPECT_NEAR(measure_paragraph_line(spaced, "iii"), (18 + 3) * 0.5 * 2, 1e-9);
  LineMeasure fallback = standard(F::Sans);
  fallback.fallback_font = FallbackFont{"QZJp", {{U'\u3042', 1, 1.0}, {U'b', 2, 0.5}}, "face"};
  // With a fallback font set, the width comes from its glyph advances and not from the family
  // estimate: (1.0 + 1.0 + 0.5) * 10 = 25.
  EXPECT_NEAR(measure_paragraph_line(fallback, "\u3042\u3042b"), 25, 1e-9);
}

TEST(ParagraphLayoutTest, BreaksAtTheWrapWidthAndNeverInsideAWord) {
  const LineMeasure m = standard(fonts::FontFamilyClass::Sans);
  // The text measures 35.96, so a line may overrun the wrap width by 0.46 but not by 0.56, as the
  // next case shows.
  EXPECT_EQ(wrap_paragraph_words("aaa bbb", 35.5, m), (std::vector<std::string>{"aaa bbb"}));
  EXPECT_EQ(wrap_paragraph_words("aaa bbb", 35.4, m), (std::vector<std::string>{"aaa", "bbb"}));
  EXPECT_EQ(wrap_paragraph_words("unbreakable", 5, m), (std::vector<std::string>{"unbreakable"}));
  // Empty text still yields one empty line, not an empty list.
  EXPECT_EQ(wrap_paragraph_words("", 100, m), (std::vector<std::string>{""}));
  EXPECT_EQ(normalise_paragraph_text(" one\ntwo\u00a0\u3000three\t "), "one two three");
}

TEST(ParagraphLayoutTest, WrapWidthAndLeading) {
  const Box box{72, 600, 172, 700};
  const content::Rect visible{0, 0, 612, 792};
  EXPECT_EQ(clamp_wrap_width(20000, 12), 14400);
  // The lower bound is the font size: a width of 5 at size 12 is raised to 12.
  EXPECT_EQ(clamp_wrap_width(5, 12), 12);
  EXPECT_EQ(paragraph_wrap_width(20000, 12, 1, box, 3, 0, visible), 14400);
  EXPECT_EQ(paragraph_wrap_width(std::nullopt, 12, 1, box, 3, 0, visible), 100);
  // A paragraph of one line may grow to 36 points short of the visible right edge: 612 - 36 - 72 =
  // 504. With three lines it keeps the box width, 172 - 72 = 100.
  EXPECT_EQ(paragraph_wrap_width(std::nullopt, 12, 1, box, 1, 0, visible), 612 - 36 - 72);
  EXPECT_EQ(paragraph_wrap_width(std::nullopt, 12, 1, box, 1, 500, visible), 100);
  // The requested factor is held between 0.5 and 5 times the size: 0.2 would give 2 but yields 5,
  // and 7 would give 70 but yields 50.
  EXPECT_EQ(paragraph_leading(0.2, 10, 3, 0, 10, 700, 686, 1), 5);
  EXPECT_EQ(paragraph_leading(7, 10, 3, 0, 10, 700, 686, 1), 50);
  // A single line has no baseline gap to measure, so the leading falls back to 1.2 times the size
  // unless a value such as 15 is passed in.
  EXPECT_EQ(paragraph_leading(std::nullopt, 10, 1, 0, 10, 700, 700, 1), 12);
  EXPECT_EQ(paragraph_leading(std::nullopt, 10, 1, 15, 10, 700, 700, 1), 15);
  // Two baselines at 700 and 686 give a leading of 14.
  EXPECT_EQ(paragraph_leading(std::nullopt, 20, 2, 0, 10, 700, 686, 2), 14);
}

TEST(ParagraphLayoutTest, PlacementAlignsAndJustifies) {
  LineMeasure m = standard(fonts::FontFamilyClass::Monospace, false, 2);  // 12 page points per character
  const std::vector<std::string> lines{"ab cd", "ef"};
  const auto centred = place_paragraph_lines({"abc"}, 100, ParagraphAlign::Center, false, 14, m);
  // Widths are compared in page points and the result is divided by y_scale: "abc" takes 36 of
  // 100, half the rest is 32, and 32 / 2 gives an offset of 16.
  EXPECT_NEAR(centred[0].offset, (100 - 36) / 2.0 / 2, 1e-9);
  const auto right = place_paragraph_lines(lines, 100, ParagraphAlign::Right, false, 14, m);
  EXPECT_NEAR(right[1].offset, (100 - 24) / 2.0, 1e-9);
  const auto justified = place_paragraph_lines(lines, 100, ParagraphAlign::Justify, true, 14, m);
  // The first line takes 60 points, and its one space receives the 40 left over, which is 20 after
  // the division by y_scale.
  EXPECT_NEAR(justified[0].word_spacing, (100 - 60) / 2.0, 1e-9);
  EXPECT_EQ(justified[1].word_spacing, 0) << "the last line is not spread";
  EXPECT_NEAR(justified[0].underline_x1, 50, 1e-9) << "the underline covers the widened line";
  EXPECT_NEAR(justified[1].underline_y, -1.2 - 14, 1e-9);
  // A line without a space has nowhere to put the slack, so it stays as it is.
  EXPECT_EQ(place_paragraph_lines({"abcdef", "x"}, 100, ParagraphAlign::Justify, true, 14, m)[0].word_spacing, 0);
  EXPECT_EQ(place_paragraph_lines(lines, 100, ParagraphAlign::Justify, false, 14, m)[0].word_spacing, 0);
  // A value outside the enumeration is placed like left-aligned text, with no offset.
  EXPECT_EQ(place_paragraph_lines(lines, 100, static_cast<ParagraphAlign>(9), false, 14, m)[0].offset, 0);
}

}  // namespace
}  // namespace quirelet::edit
