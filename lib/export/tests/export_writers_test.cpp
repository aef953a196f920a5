/*
 * Checks the text the writers produce from small page models: the shared escapes and colour bytes,
 * single pieces of DOCX XML, and whole RTF and HTML documents. Most expectations are exact strings
 * or fragments, so a change in element order, spacing or line ends fails here. The RTF and HTML
 * tests also run through block layout and table detection, so the sizes and positions given to the
 * texts decide which become headings, paragraphs or cells.
 */
#include "quirelet/export/export_writers.hpp"

#include <gtest/gtest.h>

#include "export_fixtures.hpp"

namespace quirelet::export_ {
namespace {

ExportPage page_of(std::vector<ExportTextRun> texts, double width = 612, double height = 792) {
  ExportPage page;
  page.runs = std::move(texts);
  page.size.width = width;
  page.size.height = height;
  return page;
}

// Every run gets the same rectangle, so a test that needs its texts on different lines must move
// the edges itself.
ExportTextRun styled(std::string text, double size, Rgb color, bool bold = false, bool italic = false) {
  ExportTextRun t = item(std::move(text), 72, 700, 300, 712, size);
  t.color = color;
  t.bold = bold;
  t.italic = italic;
  return t;
}

// The body of the uncompressed document part is not reachable through the archive without a
// reader, so the DOCX tests look at the pieces the writer composes.
TEST(SharedRoutines, ColourBytesHexAndXmlEscaping) {
  // 0.5 × 255 is 127.5 and rounds up to 128, while 0.001 × 255 is 0.255 and rounds to 0. Infinity
  // gives 0 although 2.0 gives 255, because values that are not finite are sorted out before the
  // clamp.
  EXPECT_EQ(rgb8_from_color(0.5), 128);
  EXPECT_EQ(rgb8_from_color(0.001), 0);
  EXPECT_EQ(rgb8_from_color(2.0), 255);
  EXPECT_EQ(rgb8_from_color(-1.0), 0);
  EXPECT_EQ(rgb8_from_color(NAN), 0);
  EXPECT_EQ(rgb8_from_color(INFINITY), 0);
  EXPECT_EQ(hex_color({255, 128, 0}), "FF8000");
  EXPECT_EQ(hex_color({10, 11, 12}), "0A0B0C");
  // Form feed, 0x01, 0x7F, U+FFFE and U+FFFF vanish without a replacement, while the tab stays.
  EXPECT_EQ(escape_xml("a<b&c\"d'e\tf\x0c\x01g\x7f\xEF\xBF\xBEh\xEF\xBF\xBF"), "a&lt;b&amp;c&quot;d'e\tfgh");
  // The length is given because a string built from the bare literal would end at the zero byte.
  EXPECT_EQ(escape_xml(std::string("x\0y", 3)), "xy");
}

TEST(RtfEscape, ControlWordsAndUnicode) {
  EXPECT_EQ(escape_rtf("a{b}\\c"), "a\\{b\\}\\\\c");
  EXPECT_EQ(escape_rtf("\xC3\xA9"), "\\u233?");
  EXPECT_EQ(escape_rtf("\xE2\x82\xAC"), "\\u8364?");
  // U+FFFD is 65533, above the signed 16-bit range, so it is written as 65533 - 65536 = -3.
  EXPECT_EQ(escape_rtf("\xEF\xBF\xBD"), "\\u-3?");
  // U+1F600 less 0x10000 is 0xF600, which splits into the units 0xD83D and 0xDE00; as signed
  // numbers these are -10179 and -8704.
  EXPECT_EQ(escape_rtf("\xF0\x9F\x98\x80"), "\\u-10179?\\u-8704?");
  EXPECT_EQ(escape_rtf(std::string("a\x0c\0\tb", 5)), "a\tb");
}

TEST(Base64, PaddingFollowsTheLength) {
  const auto encode = [](std::string_view s) {
    return base64(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
  };
  EXPECT_EQ(encode(""), "");
  // The byte 0x66 gives its top six bits, 25, as Z; its last two bits, filled up with zeros, make
  // 32, which is g.
  EXPECT_EQ(encode("f"), "Zg==");
  EXPECT_EQ(encode("fo"), "Zm8=");
  EXPECT_EQ(encode("foo"), "Zm9v");
  EXPECT_EQ(encode("foobar"), "Zm9vYmFy");
}

TEST(DocxRun, PropertiesInOrderAndBoundedSizes) {
  // Sizes are written in half points, so 11 becomes 22. Black text gets no colour element.
  EXPECT_EQ(docx_run_xml("Hi", 11, false, false, {0, 0, 0}),
            "<w:r><w:rPr><w:sz w:val=\"22\"/></w:rPr><w:t xml:space=\"preserve\">Hi</w:t></w:r>");
  // The DOCX schema fixes the order of run properties, so bold, italic, colour and size must
  // appear in this sequence.
  EXPECT_EQ(docx_run_xml("x", 12, true, true, {1, 0.5, 0}),
            "<w:r><w:rPr><w:b/><w:i/><w:color w:val=\"FF8000\"/><w:sz w:val=\"24\"/></w:rPr>"
            "<w:t xml:space=\"preserve\">x</w:t></w:r>");
  struct Case {
    double size;
    const char* half_points;
  };
  // 10.25 points is 20.5 half points and rounds to 21. Sizes stay between 2 and 3276 half points,
  // and one that is not finite falls back to 24, or 12 points.
  for (const Case c : {Case{10.25, "21"}, Case{0.4, "2"}, Case{2000, "3276"}, Case{NAN, "24"}, Case{INFINITY, "24"}}) {
    EXPECT_NE(docx_run_xml("x", c.size, false, false, {0, 0, 0}).find(std::string("<w:sz w:val=\"") + c.half_points),
              std::string::npos)
        << c.size;
  }
  // The component rounds to byte 0, so the colour counts as black: the bytes decide, not the
  // original numbers.
  EXPECT_EQ(docx_run_xml("x", 11, false, false, {0.001, 0, 0}).find("w:color"), std::string::npos);
}

TEST(DocxTable, GridWidthsSpansAndFillers) {
  ExportTable table;
  table.columns = {100, 150};
  table.x1 = 400;
  table.rows = {{ExportCell{"a", 11, {0, 0, 0}, 2, false, false}}};
  const std::string xml = docx_table_xml(table);
  // A column runs to the start of the next and the last one to x1, in twentieths of a point: (150
  // - 100) × 20 = 1000 and (400 - 150) × 20 = 5000. The cell over both gets the sum, 6000.
  EXPECT_NE(xml.find("<w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"5000\"/></w:tblGrid>"), std::string::npos);
  EXPECT_NE(xml.find("<w:tcW w:w=\"6000\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/>"), std::string::npos);
  EXPECT_NE(xml.find("w:color=\"999999\"/><w:right w:val"), std::string::npos);

  ExportTable narrow;
  // The first two columns are 5 points apart, which would be a width of 100, so the lower limit of
  // 400 applies.
  narrow.columns = {100, 105, 200, 300};
  narrow.x1 = 400;
  narrow.rows = {{ExportCell{"a", 11, {0, 0, 0}, 2, false, false}}};
  const std::string four = docx_table_xml(narrow);
  EXPECT_NE(four.find("<w:gridCol w:w=\"400\"/>"), std::string::npos);
  // The one cell covers two of the four columns, so exactly two fillers must complete the row; the
  // last check rules out a third.
  const std::string filler = "<w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p/></w:tc>";
  EXPECT_NE(four.find(filler + filler + "</w:tr>"), std::string::npos);
  EXPECT_EQ(four.find(filler + filler + filler), std::string::npos);
}

TEST(Rtf, EmptyModelAndColourTable) {
  EXPECT_EQ(export_rtf({}), "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\n}");
  ExportTextRun red = styled("one", 12, {1, 0, 0});
  ExportTextRun blue = styled("two", 12, {0, 0, 1});
  ExportTextRun again = styled("three", 12, {1, 0, 0});
  red.rect.y1 = 700;
  blue.rect.y1 = 690;
  again.rect.y1 = 680;
  const std::vector<ExportPage> pages{page_of({red, blue, again}), page_of({styled("Hi", 12, {0, 0, 0}, true, true)})};
  // Colours are numbered by first use, so the third text shares number 1 with the first. The table
  // opens with an empty entry, number 0, for the default colour, and black text names no colour at
  // all.
  EXPECT_EQ(export_rtf(pages),
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\n"
            "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n"
            "{\\pard\\fs24\\cf1 one\\par}\n{\\pard\\fs24\\cf2 two\\par}\n{\\pard\\fs24\\cf1 three\\par}\n"
            "\\page\n{\\pard\\fs24\\b\\i Hi\\par}\n}");
  // Unlike a DOCX run, RTF keeps a size of 0 as it is. With nothing but black text the colour
  // table is left out altogether.
  const std::vector<ExportPage> black{page_of({styled("x", 10.25, {0, 0, 0}), styled("y", 0, {0, 0, 0})})};
  const std::string text = export_rtf(black);
  EXPECT_EQ(text.find("colortbl"), std::string::npos);
  EXPECT_NE(text.find("\\fs21 x"), std::string::npos);
  EXPECT_NE(text.find("\\fs0 y"), std::string::npos);
}

TEST(Rtf, TableRowsEndAtTheirLastCoveredColumn) {
  std::vector<ExportTextRun> texts{item("a", 72, 700, 100, 712),    item("b", 200, 700, 220, 712),
                                   item("c", 72, 685, 100, 697),    item("d", 200, 685, 220, 697),
                                   item("span", 72, 670, 280, 682), item("e", 72, 655, 100, 667),
                                   item("f", 200, 655, 220, 667)};
  const std::vector<ExportPage> pages{page_of(texts)};
  const std::string text = export_rtf(pages);
  // A cellx value is the cell's right edge, not its width: the second column starts at 200 points,
  // so 200 × 20 = 4000. The table ends 4 points past its rightmost text, at 284, which gives 5680.
  EXPECT_NE(text.find("\\trowd\\trgaph108\\cellx4000\\cellx5680{\\intbl\\fs24 a}\\cell{\\intbl\\fs24 b}\\cell\\row\n"),
            std::string::npos)
      << text;
  // The text runs from the first column past the start of the second at 200, so its row has one
  // cell and a single edge, the table's right one.
  EXPECT_NE(text.find("\\trowd\\trgaph108\\cellx5680{\\intbl\\fs24 span}\\cell\\row\n"), std::string::npos) << text;
}

TEST(Html, HeadBlocksAndPictures) {
  // The whole head is compared once, here with an empty body; the second export below is searched
  // for fragments.
  const std::string head =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>a&lt;b&amp;</title>\n<style>"
      "body{max-width:46em;margin:2em auto;font-family:sans-serif;line-height:1.45}img{max-width:100%}"
      "hr{border:0;border-top:1px solid #ccc;margin:2em 0}table{border-collapse:collapse;margin:1em 0}"
      "td,th{border:1px solid #999;padding:2px 6px;vertical-align:top}</style>\n</head>\n<body>\n";
  EXPECT_EQ(export_html({}, "a<b&"), head + "</body>\n</html>\n");

  // The closing full stop matters: a short bold line at body size would otherwise become a level 2
  // heading.
  ExportTextRun body = styled("Hello.", 12, {1, 0, 0}, true);
  body.rect.y1 = 600;
  ExportTextRun heading = styled("Top", 24, {0, 0, 0}, true);
  ExportTextRun second = styled("Sub", 16, {0, 0, 0}, false, true);
  second.rect.y1 = 650;
  // In the page text's reading order, which the blocks keep.
  ExportPage first = page_of({heading, second, body, styled("filler text at body size", 12, {0, 0, 0})});
  // The long filler makes 12 points the body size, so 24 is twice that and gives h1, while 16 is
  // about 1.33 times and gives h2.
  first.runs.back().rect.y1 = 100;
  ExportImage picture;
  picture.format = "jpg";
  // A single byte is enough to see the encoded data in the page: it comes out as "Zg==".
  picture.data = {'f'};
  picture.rect.y1 = 50;
  first.images.push_back(picture);
  ExportPage next = page_of({});
  ExportImage png;
  png.format = "png";
  png.rect.y1 = 10;
  next.images.push_back(png);
  const std::vector<ExportPage> pages{first, next};
  const std::string html = export_html(pages, "");
  EXPECT_NE(html.find("<title></title>"), std::string::npos);
  // A heading does not repeat its bold as a strong element, though it keeps its italics. The page
  // break turns into a rule, jpg is named image/jpeg, and a picture without data leaves the part
  // after the comma empty.
  EXPECT_NE(html.find("<body>\n<h1>Top</h1>\n<h2><em>Sub</em></h2>\n"
                      "<p style=\"color:#FF0000\"><strong>Hello.</strong></p>\n<p>filler text at body size</p>\n"
                      "<p><img alt=\"\" src=\"data:image/jpeg;base64,Zg==\"></p>\n<hr>\n"
                      "<p><img alt=\"\" src=\"data:image/png;base64,\"></p>\n</body>"),
            std::string::npos)
      << html;
}

TEST(Html, TableCells) {
  std::vector<ExportTextRun> texts = grid_items();
  texts[1].color = {0, 0, 1};
  texts[2].bold = true;
  texts[2].italic = true;
  // Added last but placed above the grid, the title must still become the first row. It reaches
  // 380, past the start of the third column, so it spans all three.
  texts.push_back(item("Wide title", 72, 715, 380, 727));
  const std::vector<ExportPage> pages{page_of(texts)};
  const std::string html = export_html(pages, "t");
  // A cell's colour goes on the td itself, while bold and italic wrap the text, with strong
  // outside em.
  EXPECT_NE(html.find("<table>\n<tr><td colspan=\"3\">Wide title</td></tr>\n"
                      "<tr><td>A</td><td style=\"color:#0000FF\">B</td><td><strong><em>C</em></strong></td></tr>\n"
                      "<tr><td>D</td><td>E</td><td>F</td></tr>\n</table>\n"),
            std::string::npos)
      << html;
}

}  // namespace
}  // namespace quirelet::export_
