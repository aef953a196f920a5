/*
 * Checks how text is split into lines, styled and positioned, and how captions and references
 * build on that. plain_text_paragraphs turns a string into paragraphs, layout_rich_text turns
 * paragraphs into runs with an x and a baseline, and place_text_value puts text on the last page
 * of a state as text and underline items. References take their text from a resolver function.
 * Where a test counts widths by hand it uses Courier at size 10, which gives 6 points a character
 * and 11.5 points a line.
 */
#include <gtest/gtest.h>

#include "layout_fixture.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/xfa/text_layout.hpp"

namespace quirelet::xfa {
namespace {

// Courier makes every character 0.6 × size wide: at size 10 a character is 6 points.
TextStyle mono(double size = 10) {
  // The colour keeps its default and the three style flags are off, so a run differs from this
  // style only in what the test itself sets.
  return TextStyle{size, {}, StandardTypeface::Courier, false, false, false};
}

// Gives the text and the left edge of each run. Neighbouring words of the same style share a run,
// so for plain text each entry stands for one line.
std::vector<std::pair<std::string, double>> lines_of(const TextLayout& layout) {
  std::vector<std::pair<std::string, double>> out;
  for (const PlacedRun& run : layout.runs) out.emplace_back(run.text, run.x);
  return out;
}

TEST(EstimatedTextWidth, AppliesTheTypefaceFactorsToTheStandardTable) {
  // This width is the base of the estimates: bold Helvetica, Times and bold Times are fixed
  // multiples of it and need no tables of their own.
  const double helvetica = fonts::standard_font_text_width("Total due", 10);
  EXPECT_DOUBLE_EQ(estimated_text_width("Total due", 10, StandardTypeface::Helvetica, false), helvetica);
  EXPECT_DOUBLE_EQ(estimated_text_width("Total due", 10, StandardTypeface::Helvetica, true), helvetica * 1.04);
  EXPECT_DOUBLE_EQ(estimated_text_width("Total due", 10, StandardTypeface::Times, false), helvetica * 0.92);
  EXPECT_DOUBLE_EQ(estimated_text_width("Total due", 10, StandardTypeface::Times, true), helvetica * 0.96);
  // The é takes two bytes in UTF-8 but counts as one character, so the width is 4 × 6 = 24 and not
  // 30. Bold does not widen Courier.
  EXPECT_DOUBLE_EQ(estimated_text_width("w\xC3\xA9iW", 10, StandardTypeface::Courier, true), 24);
  EXPECT_DOUBLE_EQ(estimated_text_width("", 10, StandardTypeface::Helvetica, false), 0);
}

TEST(LayoutRichText, BreaksLinesAndAlignsThem) {
  struct Case {
    const char* name;
    std::string text;
    double width;
    XfaHAlign align;
    double indent;
    std::vector<std::pair<std::string, double>> runs;
  };
  // 60 points hold ten characters, and `aaaa bbbb ` with its trailing space is exactly ten.
  // Centring leaves that space out: (60 - 12) / 2 = 24. An indent of 12 leaves 48 for the first
  // line, too little for the 54 of `aaaa bbbb`, while the second line has all 60 again. The last
  // string is written in pieces because b and c are hex digits and would otherwise be read as part
  // of the escape before them.
  const std::vector<Case> cases = {
      {"words fill a line exactly", "aaaa bbbb cccc", 60, XfaHAlign::Left, 0, {{"aaaa bbbb ", 0}, {"cccc", 0}}},
      {"a long word breaks between characters", "abcdefghijkl", 60, XfaHAlign::Left, 0, {{"abcdefghij", 0}, {"kl", 0}}},
      {"one character a line when two never fit", "abc", 10, XfaHAlign::Left, 0, {{"a", 0}, {"b", 0}, {"c", 0}}},
      {"centred without the trailing space", "ab ", 60, XfaHAlign::Center, 0, {{"ab ", 24}}},
      {"right aligned", "ab", 60, XfaHAlign::Right, 0, {{"ab", 48}}},
      {"justified is placed like left", "ab", 60, XfaHAlign::Justify, 0, {{"ab", 0}}},
      {"an indent narrows and shifts the first line only",
       "aaaa bbbb cccc",
       60,
       XfaHAlign::Left,
       12,
       {{"aaaa ", 12}, {"bbbb cccc", 0}}},
      {"a negative indent changes nothing",
       "aaaa bbbb cccc",
       60,
       XfaHAlign::Left,
       -12,
       {{"aaaa bbbb ", 0}, {"cccc", 0}}},
      {"two spaces make a word of a space", "a  b", 60, XfaHAlign::Left, 0, {{"a  b", 0}}},
      {"invisible characters go, quotes and dashes become ASCII",
       "a\xC2\xAD"
       "b\xE2\x80\x8B"
       "c\xE2\x80\x98\xE2\x80\x93",
       60,
       XfaHAlign::Left,
       0,
       {{"abc'-", 0}}},
  };
  for (const Case& c : cases) {
    ParaStyle para;
    para.h_align = c.align;
    para.text_indent = c.indent;
    // The box height of 0 does not limit the number of lines, and with the box at x 0 the run
    // positions are plain offsets within the line.
    const TextLayout layout = layout_rich_text(plain_text_paragraphs(c.text), {0, 0, c.width, 0}, para, mono(), {});
    EXPECT_EQ(lines_of(layout), c.runs) << c.name;
  }
}

TEST(LayoutRichText, StacksLinesByHeightAndSpacing) {
  struct Case {
    const char* name;
    std::string text;
    double space_above;
    double space_below;
    double height;
    std::size_t runs;
  };
  // A line is 10 × 1.15 = 11.5 tall. The text ending in a line feed makes two paragraphs: both add
  // their spacing of 2 + 3, but the empty last one adds no line, so the height is 11.5 + 10 =
  // 21.5. A carriage return and a line feed each end a paragraph, which leaves an empty one
  // between them.
  const std::vector<Case> cases = {
      {"no text", "", 0, 0, 0, 0},
      {"an empty middle paragraph keeps its line", "a\n\nb", 0, 0, 3 * 11.5, 2},
      {"a final line ending adds spacing but no line", "a\n", 2, 3, 11.5 + 2 * 5, 1},
      {"carriage return and line feed give an empty paragraph", "a\r\nb", 0, 0, 3 * 11.5, 2},
  };
  for (const Case& c : cases) {
    ParaStyle para;
    para.space_above = c.space_above;
    para.space_below = c.space_below;
    const TextLayout layout = layout_rich_text(plain_text_paragraphs(c.text), {0, 0, 100, 0}, para, mono(), {});
    EXPECT_NEAR(layout.height, c.height, 1e-9) << c.name;
    EXPECT_EQ(layout.runs.size(), c.runs) << c.name;
  }
  // No paragraphs at all also give a height of 0.
  EXPECT_EQ(layout_rich_text({}, {0, 0, 100, 0}, {}, mono(), {}).height, 0);

  // Line 1's baseline: bottom 11.5, less half the leading (11.5 - 8) / 2 and 0.08 of the size.
  const TextLayout two = layout_rich_text(plain_text_paragraphs("a\nb"), {5, 100, 100, 0}, {}, mono(), {});
  ASSERT_EQ(two.runs.size(), 2u);
  // With the box at y 100 the first baseline is at 108.95, and the second is one line lower at
  // 120.45.
  EXPECT_NEAR(two.runs[0].y, 100 + 11.5 - 1.75 - 0.8, 1e-9);
  EXPECT_NEAR(two.runs[1].y, 100 + 23 - 1.75 - 0.8, 1e-9);
  EXPECT_EQ(two.runs[0].x, 5);

  ParaStyle fixed;
  // A line height that is set replaces the 11.5 worked out from the font size, so two lines take
  // 40.
  fixed.line_height = 20;
  EXPECT_EQ(measure_rich_text_height(plain_text_paragraphs("a\nb"), 100, fixed, mono(), {}), 40);
}

TEST(LayoutRichText, PlacesTextVerticallyInTheBox) {
  // One line leaves 50 - 11.5 = 38.5 points free. Middle puts half of that, 19.25, above the text,
  // and bottom puts all of it there.
  const std::vector<std::pair<XfaVAlign, double>> cases = {
      {XfaVAlign::Top, 0}, {XfaVAlign::Middle, (50 - 11.5) / 2}, {XfaVAlign::Bottom, 50 - 11.5}};
  for (const auto& [align, offset] : cases) {
    ParaStyle para;
    para.v_align = align;
    const TextLayout layout = layout_rich_text(plain_text_paragraphs("a"), {0, 0, 100, 50}, para, mono(), {});
    ASSERT_EQ(layout.runs.size(), 1u);
    EXPECT_NEAR(layout.runs[0].y, offset + 11.5 - 1.75 - 0.8, 1e-9) << static_cast<int>(align);
  }
  // Too tall for the box: the text starts at the top and runs past the bottom.
  ParaStyle bottom;
  bottom.v_align = XfaVAlign::Bottom;
  const TextLayout tall = layout_rich_text(plain_text_paragraphs("a\nb\nc"), {0, 0, 100, 10}, bottom, mono(), {});
  // Three lines need 34.5, so bottom alignment in a box of 10 would start them at -24.5. The start
  // is held at 0 instead, which puts the first baseline at 8.95.
  EXPECT_NEAR(tall.runs[0].y, 11.5 - 2.55, 1e-9);
}

TEST(LayoutRichText, KeepsRunStylesAndJoinsEqualWords) {
  XfaRichParagraph paragraph;
  // A run gives its size, its text, a reference, and then bold, italic and underline. What is left
  // unset comes from the style handed to layout_rich_text.
  paragraph.runs.push_back(
      {std::nullopt, "Hello big ", std::nullopt, XfaTriState::Unset, XfaTriState::Unset, XfaTriState::Unset});
  paragraph.runs.push_back({14, "World", std::nullopt, XfaTriState::Yes, XfaTriState::Unset, XfaTriState::Yes});
  paragraph.runs.push_back({8, "!", std::nullopt, XfaTriState::Unset, XfaTriState::Yes, XfaTriState::Unset});
  TextStyle helvetica{10, {0, 0, 1}, StandardTypeface::Helvetica, false, false, false};
  const TextLayout layout = layout_rich_text({paragraph}, {10, 0, 500, 0}, {}, helvetica, {});
  // `Hello` and `big` share one style and come out as a single run, while the other two runs
  // differ in size and flags.
  ASSERT_EQ(layout.runs.size(), 3u);
  EXPECT_EQ(layout.runs[0].text, "Hello big ");
  EXPECT_EQ(layout.runs[0].x, 10);
  EXPECT_EQ(layout.runs[1].text, "World");
  EXPECT_NEAR(layout.runs[1].x, 10 + fonts::standard_font_text_width("Hello big ", 10), 1e-9);
  // Size 14 and bold come from the run, while the blue colour and the typeface come from the
  // style.
  EXPECT_EQ(layout.runs[1].font, (PlacedFont{14, {0, 0, 1}, StandardTypeface::Helvetica, true, false}));
  EXPECT_TRUE(layout.runs[1].underline);
  // The exclamation mark starts where `World` ends, and the width of `World` includes the factor
  // of 1.04 for bold.
  EXPECT_NEAR(layout.runs[2].x, layout.runs[1].x + fonts::standard_font_text_width("World", 14) * 1.04, 1e-9);
  EXPECT_TRUE(layout.runs[2].font.italic);
  // The tallest word sets the line's height.
  EXPECT_NEAR(layout.height, 14 * 1.15, 1e-9);
  // Every run stands on the same baseline.
  EXPECT_EQ(layout.runs[0].y, layout.runs[2].y);
}

TEST(LayoutRichText, LimitsSizesAndKeepsTheStyleSizeAsTheLeastLineSize) {
  const auto run_size = [](double style_size) {
    const TextLayout layout = layout_rich_text(plain_text_paragraphs("a"), {0, 0, 1000, 0}, {}, mono(style_size), {});
    return layout.runs.at(0).font.size;
  };
  // Font sizes are held between 1 and 300. The box is wide enough that the single letter never has
  // to break.
  EXPECT_EQ(run_size(0), 1);
  EXPECT_EQ(run_size(500), 300);
  XfaRichParagraph small;
  small.runs.push_back({8, "tiny", std::nullopt, XfaTriState::Unset, XfaTriState::Unset, XfaTriState::Unset});
  // A line of size 8 would be 9.2 tall, but the size 10 of the style keeps it at 11.5.
  EXPECT_NEAR(measure_rich_text_height({small}, 100, {}, mono(10), {}), 11.5, 1e-9);
}

TEST(LayoutRichText, ShowsWhatTheResolverGivesUnchanged) {
  XfaRichParagraph paragraph;
  paragraph.runs.push_back(
      {std::nullopt, "ignored", std::string("total"), XfaTriState::Unset, XfaTriState::Unset, XfaTriState::Unset});
  std::vector<std::string> asked;
  const EmbedResolver resolver = [&](std::string_view reference) {
    // Each reference is stored as a string of its own, since a view need not stay valid after the
    // call.
    asked.emplace_back(reference);
    return std::string(
        "4\xC2\xAD"
        "2");
  };
  const TextLayout layout = layout_rich_text({paragraph}, {0, 0, 100, 0}, {}, mono(), resolver);
  ASSERT_EQ(layout.runs.size(), 1u);
  // The soft hyphen survives here, although it is dropped from the text that goes through
  // plain_text_paragraphs.
  EXPECT_EQ(layout.runs[0].text,
            "4\xC2\xAD"
            "2");
  // The resolver is asked once, with the bare reference, and the run's own text is not shown.
  EXPECT_EQ(asked, std::vector<std::string>{"total"});
}

TEST(PlaceTextValue, PushesUnderlinesAndNonBlankLines) {
  const XfaTemplate empty = testing::parse_template_body("<subform/>");
  XfaLayoutState state = testing::state_with_page(empty);
  InheritedStyle style;
  style.underline = XfaTriState::Yes;
  // The text makes two paragraphs, one of three blanks and one with `ab`, and both inherit the
  // underline.
  ASSERT_TRUE(place_text_value(state, XfaValue{XfaValueText{"   \nab"}}, {0, 0, 200, 0}, style).has_value());
  const LaidOutPage& page = state.pages.back();
  const auto lines = testing::items_of<PlacedItem::Line>(page);
  const auto texts = testing::items_of<PlacedItem::Text>(page);
  ASSERT_EQ(lines.size(), 2u);  // the blank first line keeps its underline
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "ab");
  // Two characters of 6 points give 12. At size 10 the underline lies 1 point below the baseline
  // and is 0.6 thick.
  EXPECT_NEAR(lines[1].x2 - lines[1].x1, 12, 1e-9);
  EXPECT_NEAR(lines[1].y1, texts[0].baseline_y + 1, 1e-9);
  EXPECT_NEAR(lines[1].line_width, 0.6, 1e-9);
  // Images, lines and empty values place nothing.
  ASSERT_TRUE(place_text_value(state, XfaValue{XfaValueImage{}}, {0, 0, 200, 0}, style).has_value());
  // Still the two underlines and one text from before.
  EXPECT_EQ(page.items.size(), 3u);
}

TEST(ResolveReferenceText, ShowsPageNumbersCountsAndFieldValues) {
  XfaTemplate xfa_template;
  // The flag tells the two kinds of field apart: false shows the number of the current page and
  // true the number of all pages.
  xfa_template.page_number_fields = {{"pn", false}, {"pc", true}};
  XfaLayoutState state;
  state.xfa_template = &xfa_template;
  // The current page is the last one added, so three pages make its number 3.
  state.pages.resize(3);
  state.reference_values["name"] = "Ada";
  EXPECT_EQ(resolve_reference_text(state, "pn"), "3");
  // The total isn't settled while pages are still being added, so the text gets a placeholder for
  // it.
  EXPECT_EQ(resolve_reference_text(state, "pc"), std::string(kPageCountPlaceholder));
  EXPECT_EQ(resolve_reference_text(state, "name"), "Ada");
  // An unknown reference gives empty text and not an error.
  EXPECT_EQ(resolve_reference_text(state, "nobody"), "");
}

TEST(CaptionExtent, ReservesRoomByPlacement) {
  const XfaTemplate t = testing::parse_template_body(
      "<subform>"
      "<field><caption><value><text>A very long caption text for a narrow field</text></value></caption></field>"
      "<field><caption><font typeface=\"Courier\"/><value><text>a</text></value></caption></field>"
      "<field><caption><value><text>   </text></value></caption></field>"
      "<field><caption reserve=\"0\"><value><text>   </text></value></caption></field>"
      "<field><ui><button/></ui><caption><value><text>Go</text></value></caption></field>"
      "<field><caption placement=\"top\"><value><text>Top</text></value></caption></field>"
      "<field><caption placement=\"right\" presence=\"hidden\"><value><text>x</text></value></caption></field>"
      "</subform>");
  XfaLayoutState state;
  state.xfa_template = &t;
  const InheritedStyle style;  // Courier 10
  // Asks for the caption's room in a field 100 points wide. An empty result means that no room is
  // set aside.
  const auto extent = [&](std::size_t i) { return caption_extent(state, *t.root.children.at(i).field(), 100, style); };
  ASSERT_TRUE(extent(0));
  // The caption has 43 characters and would need 258 points, but the reserve stops at 60 of the
  // 100.
  EXPECT_NEAR(extent(0)->reserve, 60, 1e-9);
  // One character of 6 points and 2 points more.
  EXPECT_NEAR(extent(1)->reserve, 8, 1e-9);
  // A caption of blanks gets no room, but with an explicit reserve it still counts as a caption,
  // even when that reserve is 0.
  EXPECT_FALSE(extent(2));
  ASSERT_TRUE(extent(3));
  EXPECT_EQ(extent(3)->reserve, 0);
  // A button's caption takes no room away from the field, and neither does the hidden caption
  // further down.
  EXPECT_FALSE(extent(4));
  ASSERT_TRUE(extent(5));
  EXPECT_EQ(extent(5)->placement, XfaCaptionPlacement::Top);
  // For a caption at the top the reserve is a height, here one line at size 10, and not the width
  // of the text.
  EXPECT_NEAR(extent(5)->reserve, 11.5, 1e-9);
  EXPECT_FALSE(extent(6));
}

}  // namespace
}  // namespace quirelet::xfa
