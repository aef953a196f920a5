// The runs the export model takes from a page's extracted text, the export formats and titles.
#include "quirelet/engine/document_export.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "quirelet/engine/engine.hpp"
#include "quirelet/export/table_detection.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

std::vector<std::string> texts_of(const std::vector<export_::ExportTextRun>& runs) {
  std::vector<std::string> out;
  for (const auto& run : runs) out.push_back(run.text);
  return out;
}

// The texts of a table's cells, row by row.
std::vector<std::vector<std::string>> cells_of(const export_::ExportTable& table) {
  std::vector<std::vector<std::string>> cells;
  for (const auto& row : table.rows) {
    cells.emplace_back();
    for (const auto& cell : row) cells.back().push_back(cell.text);
  }
  return cells;
}

// One US Letter page per content stream, Helvetica as F1 and Helvetica-BoldOblique as F2, and
// `form` (when given) as the form XObject Fm1 the pages may draw, its own resources naming F2.
std::string pages_document(const std::vector<std::string>& contents, std::string_view form = "") {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  const int first_page = 6;
  for (std::size_t i = 0; i < contents.size(); ++i) kids += std::to_string(first_page + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(contents.size()) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-BoldOblique >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /Font << /F2 4 0 R >> >>", form);
  for (std::size_t i = 0; i < contents.size(); ++i) {
    pdf.add(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
        "/XObject << /Fm1 5 0 R >> >> /Contents " +
        std::to_string(first_page + 2 * i + 1) + " 0 R >>");
    pdf.add_stream("", contents[i]);
  }
  return pdf.build("/Root 1 0 R");
}

std::vector<export_::ExportPage> export_model_of(const std::string& file) {
  Engine engine;
  const auto id = engine.open_bytes("model.pdf", base::SharedBytes(quirelet::testing::byte_vector(file)), std::nullopt);
  if (!id) return {};
  return build_export_model(*engine.find(*id));
}

std::string line(double x, double y, int size, std::string_view text, std::string_view font = "F1") {
  return "BT /" + std::string(font) + " " + std::to_string(size) + " Tf " + std::to_string(x) + " " +
         std::to_string(y) + " Td (" + std::string(text) + ") Tj ET\n";
}

// Lines of one size, font and left edge 14 points apart make a paragraph; a wider step, another
// size or font starts the next. A word hyphenated at a line's end is made whole.
TEST(ExportModel, EvenlySpacedLinesOfOneStyleMakeParagraphs) {
  const auto pages = export_model_of(
      pages_document({line(72, 740, 24, "Heading") + line(72, 692, 12, "a long line of text that runs on") +
                      line(72, 678, 12, "three") + line(72, 632, 12, "after a wider gap") +
                      line(72, 618, 12, "into pu-") + line(72, 604, 12, "rus and on")}));
  ASSERT_EQ(pages.size(), 1U);
  const auto& texts = pages[0].runs;
  EXPECT_EQ(texts_of(texts), (std::vector<std::string>{"Heading", "a long line of text that runs on three",
                                                       "after a wider gap into purus and on"}));
  ASSERT_EQ(texts.size(), 3U);
  EXPECT_EQ(texts[0].font_size, 24);
  EXPECT_EQ(texts[1].font_size, 12);
  EXPECT_EQ(texts[1].rect.x0, 72);
  // y grows upward in the model: the paragraph reaches from below its last baseline to above its
  // first.
  EXPECT_GT(texts[1].rect.y1, 692);
  EXPECT_LT(texts[1].rect.y0, 678);
  EXPECT_FALSE(texts[1].bold);
  EXPECT_EQ(texts[1].color, (export_::Rgb{0, 0, 0}));
}

// Words a wide gap apart stay apart, as the cells of a table are; close ones make one text. (The
// reader takes such a table column by column, so only the texts count here, not their order.)
TEST(ExportModel, WideGapsKeepTextsApart) {
  const auto pages =
      export_model_of(pages_document({"BT /F1 10 Tf 72 700 Td (Name) Tj 80 0 Td (Price) Tj 80 0 Td (Stock) Tj ET\n"
                                      "BT /F1 10 Tf 72 688 Td (Pen) Tj 80 0 Td (2) Tj 80 0 Td (4) Tj [(0)] TJ ET\n"}));
  ASSERT_EQ(pages.size(), 1U);
  std::vector<std::string> texts = texts_of(pages[0].runs);
  std::ranges::sort(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"2", "40", "Name", "Pen", "Price", "Stock"}));
}

// A row of a table drawn by one TJ whose numbers move each cell on to its column, between rows
// shown cell by cell, as spreadsheets print: the row's cells stay cells of the table.
TEST(ExportModel, CellsOfOneTjStayCellsOfTheTable) {
  const std::string cell_by_cell = "BT /F1 12 Tf 72 700 Td (1) Tj 60 0 Td (2) Tj 60 0 Td (3) Tj ET\n";
  const std::string one_tj = "BT /F1 12 Tf 72 680 Td [(4) -4444 (5) -4444 (6)] TJ ET\n";
  const std::string last = "BT /F1 12 Tf 72 660 Td (7) Tj 60 0 Td (8) Tj 60 0 Td (9) Tj ET\n";
  const auto pages = export_model_of(pages_document({cell_by_cell + one_tj + last}));
  ASSERT_EQ(pages.size(), 1U);
  const auto found = export_::detect_page_tables(pages[0].runs);
  ASSERT_EQ(found.tables.size(), 1U) << ::testing::PrintToString(texts_of(pages[0].runs));
  EXPECT_EQ(cells_of(found.tables.front()),
            (std::vector<std::vector<std::string>>{{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}));
}

TEST(ExportModel, BlankPagesGiveNoTexts) {
  const auto pages = export_model_of(pages_document({"", line(72, 700, 12, "   "), "q 1 0 0 1 0 0 cm Q"}));
  ASSERT_EQ(pages.size(), 3U);
  for (const auto& page : pages) EXPECT_TRUE(page.runs.empty()) << ::testing::PrintToString(texts_of(page.runs));
}

// Text a form XObject draws exports with its own font, weight, slant and colour, where the page
// draws the form (its matrix and the page's transformation applied), among the page's own text.
TEST(ExportModel, TextInsideAFormKeepsItsStyle) {
  const std::string form = "BT /F2 18 Tf 1 0 0 rg 0 0 Td (Stamped in red) Tj ET";
  const auto pages = export_model_of(pages_document(
      {line(72, 700, 12, "Page text above") + "q 1 0 0 1 72 500 cm /Fm1 Do Q\n" + line(72, 400, 12, "Page text below")},
      form));
  ASSERT_EQ(pages.size(), 1U);
  const auto& texts = pages[0].runs;
  ASSERT_EQ(texts_of(texts), (std::vector<std::string>{"Page text above", "Stamped in red", "Page text below"}));
  EXPECT_TRUE(texts[1].bold);
  EXPECT_TRUE(texts[1].italic);
  EXPECT_EQ(texts[1].color, (export_::Rgb{1, 0, 0}));
  EXPECT_EQ(texts[1].font_size, 18);
  EXPECT_EQ(texts[1].rect.x0, 72);
  EXPECT_GT(texts[1].rect.y1, 500);
  EXPECT_LT(texts[1].rect.y0, 500);
  for (const std::size_t plain : {0U, 2U}) {
    EXPECT_FALSE(texts[plain].bold);
    EXPECT_FALSE(texts[plain].italic);
    EXPECT_EQ(texts[plain].color, (export_::Rgb{0, 0, 0}));
  }
}

// Texts take the reader's order: where its characters first fall into their boxes. A text the
// reader never reaches stays behind the one it followed.
TEST(ExportModel, TextsTakeTheOrderOfTheExtractedText) {
  const auto item = [](std::string text, double x0, double y0) {
    export_::ExportTextRun made;
    made.text = std::move(text);
    made.rect.x0 = x0, made.rect.y0 = y0, made.rect.x1 = x0 + 100, made.rect.y1 = y0 + 12;
    return made;
  };
  // Drawn right column first; "unread" lies where no character is.
  std::vector<export_::ExportTextRun> texts = {item("right", 300, 700), item("unread", 300, 100), item("left", 72, 700),
                                               item("left below", 72, 680)};
  render::PageText read;
  // Display space, y downward from the top of a 792-point page.
  for (const auto& [x, top] : std::vector<std::pair<float, float>>{{80, 82}, {80, 102}, {310, 82}}) {
    read.chars.push_back({"x", x, top, x + 6, top + 8});
    read.line_ids.push_back(read.line_ids.size());
    read.space_before.push_back(false);
  }
  order_as_read(texts, read, 792);
  EXPECT_EQ(texts_of(texts), (std::vector<std::string>{"left", "left below", "right", "unread"}));
}

TEST(ExportFormat, FromTheExtensionIgnoringCase) {
  EXPECT_EQ(ExportFormat::from_extension("docx"), ExportFormat::Docx);
  EXPECT_EQ(ExportFormat::from_extension("DOCX"), ExportFormat::Docx);
  EXPECT_EQ(ExportFormat::from_extension("HTM"), ExportFormat::Html);
  EXPECT_EQ(ExportFormat::from_extension("html"), ExportFormat::Html);
  EXPECT_EQ(ExportFormat::from_extension("Rtf"), ExportFormat::Rtf);
  for (const char* other : {"", "doc", "txt", "pdf", "docx "})
    EXPECT_EQ(ExportFormat::from_extension(other), std::nullopt);
  EXPECT_EQ(export_format_name(ExportFormat::Html), "html");
}

TEST(ExportTitle, InfoTitleElseTheNameWithoutItsPdfSuffixes) {
  DocumentSession session;
  session.display_name = "a.pdf.pdf";
  EXPECT_EQ(export_title(session), "a");
  session.display_name = "Report.PDF";
  EXPECT_EQ(export_title(session), "Report.PDF");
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
    ASSERT_EQ(pages[0].runs.size(), 2U) << ::testing::PrintToString(texts_of(pages[0].runs));
    const auto& title = pages[0].runs[0];
    const auto& body = pages[0].runs[1];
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
  EXPECT_EQ(pages[0].runs.size(), 12U) << ::testing::PrintToString(texts_of(pages[0].runs));
  EXPECT_TRUE(export_::detect_page_tables(pages[0].runs).tables.empty());
  const auto found = export_::detect_page_tables(pages[1].runs);
  ASSERT_EQ(found.tables.size(), 1U) << ::testing::PrintToString(texts_of(pages[1].runs));
  EXPECT_EQ(cells_of(found.tables.front()),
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
                                         {"Times-Roman", false, false},
                                         {"", false, false}}) {
    EXPECT_EQ(export_bold(c.font), c.bold) << c.font;
    EXPECT_EQ(export_italic(c.font), c.italic) << c.font;
  }
}

}  // namespace
}  // namespace quirelet::engine
