// Exports on the real program: DOCX, HTML and RTF read back by independent readers (unzip,
// Python's zipfile, xmllint, pandoc) with the words pdftotext finds, in order, and the table as a
// table; page text and page images written as files; refusals.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "printed_steps.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using quirelet::testing::run_program;

std::string show(double x, double y, int size, const std::string& text) {
  return "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + text +
         ") Tj ET\n";
}

// A heading, a paragraph of two lines and a three-by-three table on page 1; a line on page 2.
std::string report_document() {
  std::string first = show(72, 720, 24, "Quarterly Report") + show(72, 690, 12, "Sales rose in every region.") +
                      show(72, 676, 12, "The table lists the figures.");
  const char* cells[3][3] = {{"Region", "Units", "Revenue"}, {"North", "120", "4800"}, {"South", "95", "3800"}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      first += show(72 + 180 * column, 630 - 16 * row, 12, cells[row][column]);
    }
  }
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>");
  pdf.add_stream("", first);
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents 7 0 R >>");
  pdf.add_stream("", show(72, 700, 12, "Second page text."));
  return pdf.build("/Root 1 0 R");
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool have(const char* program) {
  return std::filesystem::exists(program);
}

using ExportCommands = ProgramFolder;

TEST_F(ExportCommands, OfficeFilesOpenInIndependentReaders) {
  write("Report.pdf", report_document());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "Report.pdf"}},
      {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.docx"}},
      {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.HTM"}},
      {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.rtf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 4U);
  EXPECT_EQ(steps[1]["format"], "docx");
  EXPECT_EQ(steps[2]["format"], "html");
  EXPECT_EQ(steps[3]["format"], "rtf");
  EXPECT_EQ(steps[1]["path"], path("out.docx"));
  EXPECT_EQ(steps[1]["bytes"], std::filesystem::file_size(path("out.docx")));

  EXPECT_EQ(run_program({"/usr/bin/unzip", "-tq", path("out.docx")}).exit_code, 0);
  const auto listed = run_program({"/usr/bin/python3", "-c",
                                   "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
                                   "print(' '.join(i.filename for i in z.infolist()))",
                                   path("out.docx")});
  EXPECT_EQ(listed.output,
            "[Content_Types].xml _rels/.rels docProps/core.xml word/document.xml word/styles.xml "
            "word/_rels/document.xml.rels\n");
  // unzip reads "[" in a name as a pattern; it takes the entries out whole instead.
  ASSERT_EQ(run_program({"/usr/bin/unzip", "-q", path("out.docx"), "-d", path("parts")}).exit_code, 0);
  for (const char* part : {"[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "word/document.xml",
                           "word/styles.xml", "word/_rels/document.xml.rels"}) {
    EXPECT_EQ(run_program({"/usr/bin/xmllint", "--noout", path("parts/" + std::string(part))}).exit_code, 0) << part;
  }
  const std::string core = run_program({"/usr/bin/unzip", "-p", path("out.docx"), "docProps/core.xml"}).output;
  EXPECT_NE(core.find("<dc:title>Report</dc:title>"), std::string::npos);
  const std::string document = run_program({"/usr/bin/unzip", "-p", path("out.docx"), "word/document.xml"}).output;
  EXPECT_NE(document.find("<w:pStyle w:val=\"Heading1\"/>"), std::string::npos);
  EXPECT_NE(document.find("<w:tbl>"), std::string::npos);
  EXPECT_NE(document.find("<w:br w:type=\"page\"/>"), std::string::npos);
  EXPECT_EQ(run_program({"/usr/bin/xmllint", "--html", "--noout", path("out.HTM")}, true).output, "");
  const std::string html = read_file(path("out.HTM"));
  EXPECT_NE(html.find("<title>Report</title>"), std::string::npos);
  EXPECT_NE(html.find("<tr><td>North</td><td>120</td><td>4800</td></tr>"), std::string::npos) << html;

  if (!have("/usr/bin/pandoc")) GTEST_SKIP() << "pandoc is not installed";
  const std::vector<std::string> expected =
      words_of(run_program({"/usr/bin/pdftotext", "-layout", path("Report.pdf"), "-"}).output);
  ASSERT_FALSE(expected.empty());
  for (const auto& [file, format] : {std::pair{"out.docx", "docx"}, {"out.HTM", "html"}, {"out.rtf", "rtf"}}) {
    const auto plain = run_program({"/usr/bin/pandoc", "-f", format, "-t", "plain", path(file)});
    ASSERT_EQ(plain.exit_code, 0) << file;
    // pandoc draws the table's grid with dashes; only the words count.
    std::vector<std::string> words;
    for (const std::string& word : words_of(plain.output)) {
      if (word.find_first_not_of("-+|=:") != std::string::npos) words.push_back(word);
    }
    EXPECT_EQ(words, expected) << file << "\n" << plain.output;
    const auto tables = run_program({"/usr/bin/pandoc", "-f", format, "-t", "html", path(file)});
    const std::size_t table = tables.output.find("<table");
    ASSERT_NE(table, std::string::npos) << file;
    const std::size_t cell = tables.output.find("North", table);
    EXPECT_LT(cell, tables.output.find("</table>", table)) << file << tables.output;
  }
}

// Two columns of three paragraphs of running text each, side by side so that their paragraphs
// line up, under a title, with a line running up the left margin and one upside down at the foot.
std::string two_column_document() {
  std::string content = show(72, 740, 18, "Two Column Title");
  int word = 0;
  for (const double x : {72.0, 320.0}) {
    double y = 700;
    for (int paragraph = 0; paragraph < 3; ++paragraph) {
      for (int line = 0; line < 4; ++line, y -= 12) {
        std::string text;
        for (int i = 0; i < 9; ++i) text += (i ? " w" : "w") + std::to_string(word++);
        content += show(x, y, 10, text);
      }
      y -= 14;
    }
  }
  content += "BT /F1 10 Tf 0 1 -1 0 40 300 Tm (sideways note up the margin) Tj ET\n";
  content += "BT /F1 10 Tf -1 0 0 -1 500 100 Tm (upside down footer words) Tj ET\n";
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>");
  pdf.add_stream("", content);
  return pdf.build("/Root 1 0 R");
}

// The exports read a page as its text does, paragraph by paragraph and the turned lines where the
// text puts them, rather than the columns' paragraphs taken as the cells of a table.
TEST_F(ExportCommands, OfficeFilesReadColumnsAsTheTextDoes) {
  if (!have("/usr/bin/pandoc")) GTEST_SKIP() << "pandoc is not installed";
  write("Columns.pdf", two_column_document());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "Columns.pdf"}},
      {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.html"}},
      {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.docx"}},
      {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.rtf"}}])");
  const auto exported = run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  const auto text = run({"text", path("Columns.pdf")});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  const std::vector<std::string> expected = words_of(text.out);
  ASSERT_EQ(expected.size(), 3U + 216U + 5U + 4U) << text.out;
  for (const auto& [file, format] : {std::pair{"out.html", "html"}, {"out.docx", "docx"}, {"out.rtf", "rtf"}}) {
    const auto plain = run_program({"/usr/bin/pandoc", "-f", format, "-t", "plain", path(file)});
    ASSERT_EQ(plain.exit_code, 0) << file;
    EXPECT_EQ(words_of(plain.output), expected) << file << "\n" << plain.output;
    EXPECT_EQ(run_program({"/usr/bin/pandoc", "-f", format, "-t", "html", path(file)}).output.find("<table"),
              std::string::npos)
        << file;
  }
}

// A page that draws a stamped line as a form XObject, red and in a bold oblique face of its own,
// between two lines of its own plain black text.
std::string stamped_document() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
      "/XObject << /Stamp 6 0 R >> >> /Contents 5 0 R >>");
  pdf.add_stream("", show(72, 700, 12, "Plain page text above.") + "q 1 0 0 1 72 500 cm /Stamp Do Q\n" +
                         show(72, 300, 12, "Plain page text below."));
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 400 40] /Resources << /Font << /F2 7 0 R >> >>",
                 "BT /F2 12 Tf 1 0 0 rg 0 10 Td (Approved by the board.) Tj ET");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-BoldOblique >>");
  return pdf.build("/Root 1 0 R");
}

TEST_F(ExportCommands, TextInsideAFormKeepsItsWeightSlantAndColour) {
  write("Stamped.pdf", stamped_document());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "Stamped.pdf"}},
      {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.docx"}},
      {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.html"}},
      {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.rtf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string document = run_program({"/usr/bin/unzip", "-p", path("out.docx"), "word/document.xml"}).output;
  const std::string plain = "<w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t xml:space=\"preserve\">";
  const std::size_t above = document.find(plain + "Plain page text above.</w:t>");
  const std::size_t stamped = document.find(
      "<w:rPr><w:b/><w:i/><w:color w:val=\"FF0000\"/><w:sz w:val=\"24\"/></w:rPr>"
      "<w:t xml:space=\"preserve\">Approved by the board.</w:t>");
  const std::size_t below = document.find(plain + "Plain page text below.</w:t>");
  EXPECT_NE(above, std::string::npos) << document;
  EXPECT_NE(stamped, std::string::npos) << document;
  EXPECT_NE(below, std::string::npos) << document;
  EXPECT_TRUE(above < stamped && stamped < below) << document;
  const std::string html = read_file(path("out.html"));
  EXPECT_NE(html.find("<p style=\"color:#FF0000\"><strong><em>Approved by the board.</em></strong></p>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<p>Plain page text above.</p>"), std::string::npos) << html;
  const std::string rtf = read_file(path("out.rtf"));
  EXPECT_NE(rtf.find("\\red255\\green0\\blue0;"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\pard\\fs24\\b\\i\\cf1 Approved by the board."), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\pard\\fs24 Plain page text above."), std::string::npos) << rtf;
}

// A picture drawn inside a form XObject is exported at the size the form's /Matrix gives it.
// The matrix's numbers are read as a reader draws them: a reference is followed and an element
// that is no number is passed over, so all three forms scale the 100 by 50 point picture by 2.
TEST_F(ExportCommands, PicturesInsideAFormTakeTheFormsMatrix) {
  for (const std::string matrix : {"[2 0 0 2 0 0]", "[2 0 /X 0 2 0 0]", "[2 0 0 7 0 R 0 0]"}) {
    SCOPED_TRACE(matrix);
    quirelet::testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Fm0 5 0 R >> >> "
        "/Contents 4 0 R >>");
    pdf.add_stream("", "q /Fm0 Do Q");
    pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Matrix " + matrix +
                       " /Resources << /XObject << /Im0 6 0 R >> >>",
                   "q 100 0 0 50 10 10 cm /Im0 Do Q");
    pdf.add_stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                   std::string(1, '\x80'));
    pdf.add("2");
    write("framed.pdf", pdf.build("/Root 1 0 R"));
    const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "framed.pdf"}},
        {"tool": "doc_export_office", "args": {"doc": 1, "path": "out.docx"}}])");
    const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string document = run_program({"/usr/bin/unzip", "-p", path("out.docx"), "word/document.xml"}).output;
    EXPECT_NE(document.find("<wp:extent cx=\"2540000\" cy=\"1270000\"/>"), std::string::npos) << document;
  }
}

TEST_F(ExportCommands, OfficeRefusals) {
  write("Report.pdf", report_document());
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "Report.pdf"}}, )";
  const std::vector<std::pair<std::string, std::string>> failures = {
      {R"({"tool": "doc_export_office", "args": {"doc": 1, "path": "out.doc"}}])",
       "step 2 (doc_export_office): unsupported extension doc (docx, html or rtf)"},
      {R"({"tool": "doc_export_office", "args": {"doc": 1, "path": "notes"}}])",
       "step 2 (doc_export_office): unsupported extension  (docx, html or rtf)"},
      {R"({"tool": "doc_export_office", "args": {"doc": 1, "path": ".docx"}}])",
       "step 2 (doc_export_office): unsupported extension  (docx, html or rtf)"},
      // The extension is checked before the document.
      {R"({"tool": "doc_export_office", "args": {"doc": 9, "path": "out.txt"}}])",
       "step 2 (doc_export_office): unsupported extension txt (docx, html or rtf)"},
      {R"({"tool": "doc_export_images", "args": {"doc": 1, "folder": "f", "format": "JPG"}}])",
       "step 2 (doc_export_images): unknown format JPG (png, jpeg, tiff)"},
  };
  for (const auto& [step, message] : failures) {
    const std::string script = write("bad.json", prefix + step);
    const auto result = run({"run", "--script", script, "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
  }
}

TEST_F(ExportCommands, PageTextInTheListedOrderWithFormFeeds) {
  write("Report.pdf", report_document());
  const std::string good = write("good.json", R"([{"tool": "doc_open", "args": {"path": "Report.pdf"}},
      {"tool": "doc_export_text", "args": {"doc": 1, "path": "all.txt", "pages": [2, 1]}}])");
  const auto run = this->run({"run", "--script", good, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 2U);
  EXPECT_EQ(steps[1]["pages"], 2);
  const std::string text = read_file(path("all.txt"));
  EXPECT_EQ(steps[1]["bytes"], text.size());
  ASSERT_TRUE(text.starts_with("Second page text.\n\f")) << text;
  EXPECT_TRUE(text.ends_with("\n"));
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
  // Page text keeps the reading order of the text layer, which reads a table column by column.
  const auto page_one = run_program({"/usr/bin/pdftotext", "-f", "1", "-l", "1", path("Report.pdf"), "-"});
  EXPECT_EQ(words_of(text.substr(text.find('\f') + 1)), words_of(page_one.output));
}

// The width of a PNG from its header.
std::uint32_t png_width(const std::string& bytes) {
  if (bytes.size() < 24) return 0;
  return (std::uint32_t{static_cast<unsigned char>(bytes[16])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(bytes[17])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(bytes[18])} << 8) | static_cast<unsigned char>(bytes[19]);
}

TEST_F(ExportCommands, PageImagesNamedByPageInEveryFormat) {
  write("Scan.PDF", report_document());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "Scan.PDF"}},
      {"tool": "doc_export_images", "args": {"doc": 1, "folder": "a/b", "pages": [2, 2, 1], "dpi": 18}},
      {"tool": "doc_export_images", "args": {"doc": 1, "folder": "j", "format": "jpeg", "quality": 300}},
      {"tool": "doc_export_images", "args": {"doc": 1, "folder": "t", "format": "tiff", "pages": [1], "dpi": 36}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 4U);
  EXPECT_EQ(steps[1]["count"], 3);
  EXPECT_EQ(steps[1]["files"],
            (Json{path("a/b/Scan_page_2.png"), path("a/b/Scan_page_2.png"), path("a/b/Scan_page_1.png")}));
  EXPECT_EQ(run_program({"/usr/bin/pngcheck", "-q", path("a/b/Scan_page_1.png")}).exit_code, 0);
  EXPECT_EQ(png_width(read_file(path("a/b/Scan_page_1.png"))), 153U);  // 612 points at 18 dpi
  EXPECT_EQ(steps[2]["files"], (Json{path("j/Scan_page_1.jpg"), path("j/Scan_page_2.jpg")}));
  const auto decoded = run_program({"/usr/bin/djpeg", "-pnm", path("j/Scan_page_1.jpg")});
  EXPECT_TRUE(decoded.output.starts_with("P6\n1275 1650\n")) << decoded.output.substr(0, 20);
  const auto tiff = run_program({"/usr/bin/tiffinfo", path("t/Scan_page_1.tif")}, true);
  EXPECT_NE(tiff.output.find("Image Width: 306 Image Length: 396"), std::string::npos) << tiff.output;
}

}  // namespace
}  // namespace quirelet::cli
