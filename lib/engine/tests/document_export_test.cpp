// The runs the export model takes from a page's extracted text, the export formats and titles.
#include "quirelet/engine/document_export.hpp"

#include <gtest/gtest.h>

#include "quirelet/engine/engine.hpp"
#include "quirelet/export/table_detection.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

// A line of characters 6 points wide and `size` high, starting at x with its top at `top`
// (display space); a "|" in the text leaves a gap of `gap` points instead of a character.
void add_line(render::PageText& text, std::string_view letters, float x, float top, float size, float gap = 0) {
  const std::uint32_t line = text.line_ids.empty() ? 0 : text.line_ids.back() + 1;
  bool space = false;
  bool first = true;
  for (const char c : letters) {
    if (c == ' ') {
      space = true;
      x += 3;
      continue;
    }
    if (c == '|') {
      x += gap;
      space = true;
      continue;
    }
    text.chars.push_back({std::string(1, c), x, top, x + 6, top + size});
    text.line_ids.push_back(line);
    text.space_before.push_back(space && !first);
    space = false;
    first = false;
    x += 6;
  }
}

std::vector<std::string> texts_of(const std::vector<export_::ExportText>& runs) {
  std::vector<std::string> out;
  for (const auto& run : runs) out.push_back(run.text);
  return out;
}

TEST(ExportTextRuns, CloseLinesJoinIntoParagraphs) {
  render::PageText text;
  add_line(text, "Heading", 72, 50, 24);
  add_line(text, "a long line of text that runs on", 72, 100, 12);
  add_line(text, "three", 72, 114, 12);
  add_line(text, "after gap", 72, 160, 12);
  add_line(text, "short", 72, 174, 12);
  const auto runs = export_text_runs(text, 612, 792);
  EXPECT_EQ(texts_of(runs),
            (std::vector<std::string>{"Heading", "a long line of text that runs on three", "after gap", "short"}));
  ASSERT_EQ(runs.size(), 4U);
  EXPECT_EQ(runs[0].font_size, 24);
  EXPECT_EQ(runs[1].font_size, 12);
  // y grows upward in the model: the display top 100 is 692 points above the bottom.
  EXPECT_EQ(runs[1].y1, 692);
  EXPECT_EQ(runs[1].y0, 792 - 126);
  EXPECT_EQ(runs[1].x1, 72 + 25 * 6 + 7 * 3);
  EXPECT_EQ(runs[1].x0, 72);
  EXPECT_FALSE(runs[1].bold);
  EXPECT_EQ(runs[1].color, (export_::Rgb{0, 0, 0}));
}

TEST(ExportTextRuns, WordsBrokenAtLineEndsAreJoined) {
  render::PageText text;
  add_line(text, "a line long enough to run on into pu-", 72, 100, 12);
  add_line(text, "rus and then a rather well-", 72, 114, 12);
  add_line(text, "Known name", 72, 128, 12);
  EXPECT_EQ(texts_of(export_text_runs(text, 612, 792)),
            (std::vector<std::string>{"a line long enough to run on into purus and then a rather well- Known name"}));
}

TEST(ExportTextRuns, WideGapsSplitLinesIntoCellsThatStayApart) {
  render::PageText text;
  add_line(text, "Name|Price|Stock", 72, 100, 10, 60);
  add_line(text, "Pen|2|40", 72, 112, 10, 60);
  const auto runs = export_text_runs(text, 612, 792);
  EXPECT_EQ(texts_of(runs), (std::vector<std::string>{"Name", "Price", "Stock", "Pen", "2", "40"}));
}

TEST(ExportTextRuns, BlankAndEmptyPagesGiveNoRuns) {
  EXPECT_TRUE(export_text_runs(render::PageText{}, 612, 792).empty());
  render::PageText blank;
  blank.chars.push_back({" ", 72, 100, 75, 110});
  blank.line_ids.push_back(0);
  blank.space_before.push_back(false);
  EXPECT_TRUE(export_text_runs(blank, 612, 792).empty());
}

TEST(ExportFormat, FromTheExtensionIgnoringCase) {
  EXPECT_EQ(export_format_from_extension("docx"), ExportFormat::Docx);
  EXPECT_EQ(export_format_from_extension("DOCX"), ExportFormat::Docx);
  EXPECT_EQ(export_format_from_extension("HTM"), ExportFormat::Html);
  EXPECT_EQ(export_format_from_extension("html"), ExportFormat::Html);
  EXPECT_EQ(export_format_from_extension("Rtf"), ExportFormat::Rtf);
  for (const char* other : {"", "doc", "txt", "pdf", "docx "})
    EXPECT_EQ(export_format_from_extension(other), std::nullopt);
  EXPECT_EQ(export_format_name(ExportFormat::Html), "html");
}

TEST(ExportTitle, InfoTitleElseTheNameWithoutItsPdfSuffixes) {
  DocumentSession session;
  session.display_name = "a.pdf.pdf";
  EXPECT_EQ(export_title(session), "a");
  session.display_name = "Report.PDF";
  EXPECT_EQ(export_title(session), "Report");
  session.display_name = "Report.Pdf";
  EXPECT_EQ(export_title(session), "Report.Pdf");
  session.inspection.title = "";
  EXPECT_EQ(export_title(session), "");
  EXPECT_TRUE(build_export_model(session).empty());  // no document loaded
}

// Each run takes the weight, slant and colour of the page's own text, on a turned page whose
// boxes do not start at the origin, so the runs' display boxes must be mapped back to find it.
TEST(ExportModel, RunsCarryTheFontWeightSlantAndColourOfThePageText) {
  for (const int rotation : {0, 90}) {
    SCOPED_TRACE(rotation);
    testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [100 100 712 892] /Rotate " + std::to_string(rotation) +
            " /Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >>");
    pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-BoldOblique >>");
    pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
    pdf.add_stream("",
                   "BT /F1 24 Tf 1 0 0 rg 172 800 Td (Quarterly Title) Tj ET "
                   "BT /F2 12 Tf 0 0 1 rg 172 600 Td (The body text of the report stays upright.) Tj ET");
    Engine engine;
    const auto id = engine.open_bytes(
        "styled.pdf", base::SharedBytes(quirelet::testing::byte_vector(pdf.build("/Root 1 0 R"))), std::nullopt);
    ASSERT_TRUE(id) << id.error().describe();
    const auto pages = build_export_model(*engine.find(*id));
    ASSERT_EQ(pages.size(), 1U);
    ASSERT_EQ(pages[0].texts.size(), 2U) << ::testing::PrintToString(texts_of(pages[0].texts));
    const auto& title = pages[0].texts[0];
    const auto& body = pages[0].texts[1];
    EXPECT_EQ(title.text, "Quarterly Title");
    EXPECT_TRUE(title.bold);
    EXPECT_TRUE(title.italic);
    EXPECT_EQ(title.color, (export_::Rgb{1, 0, 0}));
    EXPECT_FALSE(body.bold);
    EXPECT_FALSE(body.italic);
    EXPECT_EQ(body.color, (export_::Rgb{0, 0, 1}));
  }
}

// Lines 12 points apart from the top at 700, each token shown on its own at its x position,
// as listings and tables are typeset: the gaps between tokens are space, not blank glyphs.
std::string positioned_lines(std::string_view font,
                             const std::vector<std::vector<std::pair<double, std::string>>>& lines) {
  std::string content;
  double y = 700;
  for (const auto& line : lines) {
    for (const auto& [x, token] : line) {
      content += "BT /" + std::string(font) + " 10 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" +
                 token + ") Tj ET\n";
    }
    y -= 12;
  }
  return content;
}

// A code listing in Courier whose values and comments stand in aligned columns stays text;
// a table in Helvetica of as many rows and columns is found, its cells whole.
TEST(ExportModel, CodeListingsStayTextWhereTablesAreFound) {
  // Courier advances 6 points a character at 10 points: columns 17 and 24 of the listing.
  const std::string listing = positioned_lines("F1", {{{72, "#define RED"}, {174, "1"}, {216, "/* warm */"}},
                                                      {{72, "#define GREEN"}, {174, "2"}, {216, "/* calm */"}},
                                                      {{72, "#define BLUE"}, {174, "3"}, {216, "/* cold */"}},
                                                      {{72, "void f\\(\\) {"}},
                                                      {{96, "return c;"}},
                                                      {{72, "}"}}});
  const std::string table = positioned_lines("F2", {{{72, "Colour"}, {200, "Code"}, {330, "Mood"}},
                                                    {{72, "Red"}, {200, "1"}, {330, "warm"}},
                                                    {{72, "Green"}, {200, "2"}, {330, "calm"}},
                                                    {{72, "Blue"}, {200, "3"}, {330, "cold"}}});
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  const std::string resources = " /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >>";
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" + resources + " /Contents 7 0 R >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" + resources + " /Contents 8 0 R >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add_stream("", listing);
  pdf.add_stream("", table);
  Engine engine;
  const auto id = engine.open_bytes(
      "listing.pdf", base::SharedBytes(quirelet::testing::byte_vector(pdf.build("/Root 1 0 R"))), std::nullopt);
  ASSERT_TRUE(id) << id.error().describe();
  const auto pages = build_export_model(*engine.find(*id));
  ASSERT_EQ(pages.size(), 2U);
  // The runs are the tokens, so the columns are there to be taken; only the judgement differs.
  EXPECT_EQ(pages[0].texts.size(), 12U) << ::testing::PrintToString(texts_of(pages[0].texts));
  EXPECT_TRUE(export_::detect_page_tables(pages[0].texts).tables.empty());
  const auto found = export_::detect_page_tables(pages[1].texts);
  ASSERT_EQ(found.tables.size(), 1U) << ::testing::PrintToString(texts_of(pages[1].texts));
  std::vector<std::vector<std::string>> cells;
  for (const auto& row : found.tables.front().rows) {
    cells.emplace_back();
    for (const auto& cell : row) cells.back().push_back(cell.text);
  }
  EXPECT_EQ(cells,
            (std::vector<std::vector<std::string>>{
                {"Colour", "Code", "Mood"}, {"Red", "1", "warm"}, {"Green", "2", "calm"}, {"Blue", "3", "cold"}}));
}

TEST(ExportModel, FontNamesGiveBoldAndItalicWhateverTheirCase) {
  struct Case {
    std::string font;
    bool bold, italic;
  };
  for (const Case& c : std::vector<Case>{{"Helvetica-BoldOblique", true, true},
                                         {"Arial-Black", true, false},
                                         {"ABCDEF+MINION-HEAVYITALIC", true, true},
                                         {"Times-Roman", false, false}}) {
    edit::TextLine line;
    line.base_font = c.font;
    line.bbox = {0, 0, 100, 20};
    line.color = {0.5, 0.25, 0};
    std::vector<export_::ExportText> runs(1);
    runs[0].text = "x";
    runs[0].x0 = 10, runs[0].x1 = 50, runs[0].y0 = 5, runs[0].y1 = 15;
    // A run nowhere near a line keeps its style.
    runs.push_back(runs[0]);
    runs[1].y0 = 500, runs[1].y1 = 510;
    style_export_runs(runs, {line}, render::PageGeometry{{0, 0, 612, 792}, {612, 792}, 0});
    EXPECT_EQ(runs[0].bold, c.bold) << c.font;
    EXPECT_EQ(runs[0].italic, c.italic) << c.font;
    EXPECT_EQ(runs[0].color, (export_::Rgb{0.5, 0.25, 0})) << c.font;
    EXPECT_FALSE(runs[1].bold);
    EXPECT_EQ(runs[1].color, (export_::Rgb{0, 0, 0}));
  }
}

}  // namespace
}  // namespace quirelet::engine
