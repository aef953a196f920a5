// Page text as the editor sees it: shown texts walked from content, joined into lines and
// grouped into paragraphs. Helvetica's standard width of A is 680 units, 8.16 points at 12.
#include "quirelet/edit/text_lines.hpp"

#include <gtest/gtest.h>

#include <string>

#include "quirelet/edit/text_analysis.hpp"
#include "quirelet/testing/testing.hpp"
#include "text_fixture.hpp"

namespace quirelet::edit {
namespace {

constexpr double kWidthA12 = 8.16;

// Each string becomes its own content stream on a one-page document. A failed analysis is recorded
// as a test failure and gives an empty list, so the calling test runs on.
std::vector<TextLine> lines_of(const std::vector<std::string>& streams) {
  const cos::CosDocument document = test::load_page(streams);
  auto lines = analyze_page_lines(document, 0);
  EXPECT_TRUE(lines.has_value());
  return lines ? *lines : std::vector<TextLine>{};
}

std::vector<std::string> texts(const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const TextLine& line : lines) out.push_back(line.text);
  return out;
}

std::vector<std::string> paragraph_texts(const std::vector<std::string>& streams) {
  std::vector<std::string> out;
  for (const TextParagraph& p : group_lines_into_paragraphs(lines_of(streams))) out.push_back(p.text);
  return out;
}

// Walks the content directly, with no page behind it. By default the font dictionary is empty, so
// /F1 in these tests resolves to nothing and text is read with the fallback font.
std::vector<ShownText> shown(std::string_view content, const cos::CosDictionary& fonts = {}) {
  const cos::CosDocument document = cos::CosDocument::create();
  fonts::FontCache cache;
  TextStateStack stack;
  return analyze_page_text(document, content::parse_content(testing::bytes(content)), fonts, cache, stack);
}

TEST(TextLinesTest, GapsBetweenShowsDecideSpacesAndLines) {
  struct Case {
    double gap;
    std::vector<std::string> lines;
  };
  // At 12 points a gap of 1 joins the letters, 3 reads as a space and 40 starts a new line.
  for (const Case& c : {Case{1, {"AB"}}, Case{3, {"A B"}}, Case{40, {"A", "B"}}}) {
    // Td moves from the start of the text line, not from the pen after A, so A's width has to be
    // added: a gap of 3 needs a move of 11.16.
    const std::string move = std::to_string(kWidthA12 + c.gap);
    EXPECT_EQ(texts(lines_of({"BT /F1 12 Tf 72 700 Td (A) Tj " + move + " 0 Td (B) Tj ET"})), c.lines) << c.gap;
  }
}

TEST(TextLinesTest, TextObjectsStreamsRiseAndFontsSplitLines) {
  // 81.16 is 72 + 8.16 + 1, the same gap that joins inside one text object, so the split here
  // comes from ET and BT alone.
  EXPECT_EQ(texts(lines_of({"BT /F1 12 Tf 72 700 Td (A) Tj ET BT /F1 12 Tf 81.16 700 Td (B) Tj ET"})),
            (std::vector<std::string>{"A", "B"}));
  // The text object runs on across the two streams, yet the line breaks there: a line records a
  // single stream_index.
  EXPECT_EQ(texts(lines_of({"BT /F1 12 Tf 72 700 Td (A) Tj", "(B) Tj ET"})), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(texts(lines_of({"BT /F1 12 Tf 72 700 Td (A) Tj 5 Ts (2) Tj ET"})), (std::vector<std::string>{"A", "2"}));
  // A line carries one fill colour, so a change between two touching shows ends it.
  EXPECT_EQ(texts(lines_of({"BT /F1 12 Tf 72 700 Td (A) Tj 1 0 0 rg (B) Tj ET"})),
            (std::vector<std::string>{"A", "B"}));
}

TEST(TextLinesTest, BlankPagesAndWhiteSpaceGiveNoLines) {
  EXPECT_TRUE(lines_of({}).empty());
  EXPECT_TRUE(lines_of({"BT /F1 12 Tf 72 700 Td (   ) Tj ET 0 0 m 10 10 l S"}).empty());
}

TEST(TextLinesTest, TextOffThePageIsStillALine) {
  // Only lines without text are left out: one on, across or wholly beyond the 612 x 792 page's
  // edge on any side is a line of the page all the same, in content order.
  for (const std::string at : {"72 700", "-5 700", "2072 2700", "-100 700", "72 -30", "72 800", "620 700"}) {
    const auto lines = lines_of({"BT /F1 12 Tf " + at + " Td (A) Tj ET"});
    EXPECT_EQ(lines.size(), 1u) << at;
  }
  // An overlay moved away by the matrix, as slide makers park the steps not shown.
  EXPECT_EQ(texts(lines_of({"q 1 0 0 1 2000 2000 cm BT /F1 12 Tf 72 700 Td (A) Tj ET Q BT /F1 12 Tf 72 600 Td (B) Tj "
                            "ET"})),
            (std::vector<std::string>{"A", "B"}));
}

TEST(TextLinesTest, LineRecordsCarryGeometryStreamAndSpan) {
  // The first stream shows no text but still counts, which makes the line's stream index 1. The cm
  // shifts the Td position (72, 700) to (82, 720).
  const auto lines = lines_of({"0 0 m", "q 1 0 0 1 10 20 cm BT 0.2 g /F1 12 Tf 2 Tc 72 700 Td (AA) Tj ET Q"});
  ASSERT_EQ(lines.size(), 1u);
  const TextLine& line = lines[0];
  EXPECT_EQ(line.stream_index, 1u);
  EXPECT_DOUBLE_EQ(line.start_x, 82);
  EXPECT_DOUBLE_EQ(line.baseline_y, 720);
  EXPECT_DOUBLE_EQ(line.size, 12);
  // Character spacing follows every glyph, the last included: 82 + 2 * 10.16 = 102.32.
  EXPECT_NEAR(line.bbox[2], 82 + 2 * (kWidthA12 + 2), 1e-9);
  // The box's top lies 0.9 of the font size above the baseline, here 730.8.
  EXPECT_NEAR(line.bbox[3], 720 + 0.9 * 12, 1e-9);
  EXPECT_EQ(line.color, (Rgb3{0.2, 0.2, 0.2}));
  EXPECT_EQ(line.span.font_resource, "F1");
  EXPECT_DOUBLE_EQ(line.span.char_spacing, 2);
  EXPECT_EQ(line.base_font, "Helvetica");
}

TEST(TextLinesTest, ParagraphsJoinAlignedEvenlySpacedLines) {
  // Every call makes a complete text object at an absolute position, so each text is a line of its
  // own; the trailing space lets calls be concatenated.
  const auto at = [](double x, double y, std::string_view text) {
    return "BT /F1 12 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + std::string(text) + ") Tj ET ";
  };
  // A hyphen ending a line is dropped and the halves join without a space.
  EXPECT_EQ(paragraph_texts({at(72, 700, "Hyph-") + at(72, 686, "enated")}), (std::vector<std::string>{"Hyphenated"}));
  EXPECT_EQ(paragraph_texts({at(72, 700, "one") + at(72, 686, "two")}), (std::vector<std::string>{"one two"}));
  // With 12-point text a step of 14 joins, while 35 is too far apart and, below, 9 is too close.
  EXPECT_EQ(paragraph_texts({at(72, 700, "A") + at(72, 665, "B")}), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(paragraph_texts({at(72, 700, "A") + at(72, 691, "B")}), (std::vector<std::string>{"A", "B"}));
  // Spacing must also stay even: after a step of 14, one of 17 starts a new paragraph.
  EXPECT_EQ(paragraph_texts({at(72, 700, "A") + at(72, 686, "B") + at(72, 669, "C")}),
            (std::vector<std::string>{"A B", "C"}));
  EXPECT_EQ(paragraph_texts({at(72, 700, "A") + at(72, 686, "B")}).size(), 1u);
  EXPECT_EQ(paragraph_texts({at(72, 686, "A") + at(72, 700, "B")}).size(), 2u) << "out of reading order";
  // Left edges 11.9 apart still count as aligned at size 12; a shift of 12 does not.
  EXPECT_EQ(paragraph_texts({at(72, 700, "AAAA") + at(83.9, 686, "AAAAAAAA")}).size(), 1u);
  EXPECT_EQ(paragraph_texts({at(72, 700, "AAAA") + at(84, 686, "AAAAAAAA")}).size(), 2u);
  // The left edges differ by 12 as above, but the centres nearly agree: 72 + 32.64 / 2 = 88.32
  // against 84 + 8.16 / 2 = 88.08.
  EXPECT_EQ(paragraph_texts({at(72, 700, "AAAA") + at(84, 686, "A")}).size(), 1u) << "centred";
}

TEST(TextLinesTest, PageOutOfRangeIsMissing) {
  // Page indexes count from zero, so 1 is just past the only page.
  const cos::CosDocument document = test::load_page({"BT /F1 12 Tf (A) Tj ET"});
  const auto lines = analyze_page_lines(document, 1);
  ASSERT_FALSE(lines.has_value());
  EXPECT_EQ(lines.error().describe(), "page 1 does not exist");
  EXPECT_EQ(list_page_paragraphs(document, 1).error().describe(), "page 1 does not exist");
}

TEST(TextAnalysisTest, ShowOperatorsAndAdjustments) {
  struct Case {
    std::string_view content;
    std::string text;
  };
  // TJ numbers are thousandths of the font size, subtracted from the position: at size 10, -300
  // opens 3 points and reads as a space, -150 opens 1.5 and does not. An empty string still yields
  // a record.
  for (const Case& c :
       {Case{"BT /F1 10 Tf [(A) -300 (B)] TJ ET", "A B"}, Case{"BT /F1 10 Tf [(A) -150 (B)] TJ ET", "AB"},
        Case{"BT /F1 10 Tf [-300 (A)] TJ ET", " A"}, Case{"BT /F1 12 Tf () Tj ET", ""}}) {
    const auto records = shown(c.content);
    ASSERT_EQ(records.size(), 1u) << c.content;
    EXPECT_EQ(records[0].text, c.text) << c.content;
  }
  EXPECT_TRUE(shown("BT (A) Tj ET").empty()) << "no font yet";
}

TEST(TextAnalysisTest, UnknownFontResourcesReadAsTheDefaultFont) {
  // The byte \310 has no mapping in the fallback font: it is left out of the text and clears
  // fully_mapped.
  const auto records = shown("BT /Nope 10 Tf (A\310) Tj ET");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "A");
  EXPECT_FALSE(records[0].fully_mapped);
  EXPECT_EQ(records[0].base_font, "Helvetica");
}

TEST(TextAnalysisTest, TextStateOperators) {
  // An operand of the wrong type resets the value to its default instead of keeping the earlier 50
  // or 3. TD also sets the leading to 14, which T* then uses.
  const auto records = shown("BT /F1 10 Tf 50 Tz /x Tz 3 Tc /y Tc 0 -14 TD (A) Tj T* (B) Tj ET");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_DOUBLE_EQ(records[0].state.horizontal_scale, 1.0);
  EXPECT_DOUBLE_EQ(records[0].state.char_spacing, 0.0);
  EXPECT_DOUBLE_EQ(records[0].state.leading, 14);
  EXPECT_DOUBLE_EQ(records[0].baseline_y - records[1].baseline_y, 14);
  EXPECT_DOUBLE_EQ(shown("BT /F1 10 Tf 2 0 0 2 0 0 Tm (A) Tj ET")[0].size, 20);
  // This matrix flattens the height to zero, so the size falls back to the one given to Tf.
  EXPECT_DOUBLE_EQ(shown("BT /F1 10 Tf 1 0 0 0 0 0 Tm (A) Tj ET")[0].size, 10);
  // A Q with no matching q is ignored.
  EXPECT_EQ(shown("Q Q BT /F1 10 Tf (A) Tj ET").size(), 1u);
}

TEST(TextAnalysisTest, LastFillColour) {
  struct Case {
    std::string_view content;
    Rgb3 colour;
  };
  // A colour set through a named colour space reads as black, components are clamped to 1, and k
  // without operands counts as no ink, hence white.
  for (const Case& c :
       {Case{"1 0 0 rg /CS0 cs 0.5 scn", {0, 0, 0}}, Case{"0.2 0.4 1.5 rg", {0.2, 0.4, 1.0}},
        Case{"0 0 0 1 k", {0, 0, 0}}, Case{"k", {1, 1, 1}}, Case{"0.25 g", {0.25, 0.25, 0.25}}, Case{"", {0, 0, 0}}}) {
    const auto records = shown(std::string(c.content) + " BT /F1 10 Tf (A) Tj ET");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(last_fill_color(records[0].state.fill_ops), c.colour) << c.content;
  }
  // Selecting a colour space discards the earlier rg; cs and scn are kept together because scn's
  // operands mean nothing without the space.
  const auto kept = shown("1 0 0 rg /CS0 cs 0.5 scn BT /F1 10 Tf (A) Tj ET");
  ASSERT_EQ(kept[0].state.fill_ops.size(), 2u);
  EXPECT_EQ(kept[0].state.fill_ops[0].op, "cs");
}

TEST(TextAnalysisTest, PageContentKeepsEveryEntryAndEmptiesUndecodableOnes) {
  // Objects are numbered in the order added, so the page is 7 and its /Contents refers to the
  // array in object 6.
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [7 0 R] /Count 1 >>");
  pdf.add_stream("", "0 0 m");
  pdf.add_stream("/Filter /FlateDecode", "not zlib");
  pdf.add_stream("", "1 1 l");
  pdf.add("[3 0 R 4 0 R 5 0 R]");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 6 0 R >>");
  const cos::CosDocument document = test::load(pdf.build("/Root 1 0 R"));
  const auto page = page_entry_at(document, 0);
  ASSERT_TRUE(page.has_value());
  const auto entries = read_page_content(document, page->dict);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(testing::text_of(entries[0].bytes), "0 0 m");
  // The undecodable stream keeps its place as an empty entry, so later entries still match their
  // positions in /Contents.
  EXPECT_TRUE(entries[1].bytes.empty());
  EXPECT_EQ(testing::text_of(entries[2].bytes), "1 1 l");
}

}  // namespace
}  // namespace quirelet::edit
