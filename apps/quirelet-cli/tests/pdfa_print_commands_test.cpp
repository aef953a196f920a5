// The PDF/A and printing tools on the real program: verification before and after the
// conversion, the saved file checked by qpdf and its XMP packet by xmllint; print-ready files
// whose sheets pdftotext finds the page numbers on where the layout puts them; the refusals.
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "pdf_oracles.hpp"
#include "printed_steps.hpp"
#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using PdfaPrintCommands = ProgramFolder;

// `pages` US Letter pages, each showing its number ("N1", "N2", ...) near its top-left corner;
// the first page has a link without print flags and device grey text.
std::string numbered_document(int pages) {
  // Objects 1 to 3 are the catalog, the page tree and the font. Page i (from 0) is object 4 + 2i,
  // its contents are 5 + 2i, and the link comes last as 4 + 2 * pages. For two pages that makes
  // pages 4 and 6, contents 5 and 7, and link 8. The add calls must keep this order, since the
  // references are computed before the objects exist.
  quirelet::testing::PdfBuilder pdf;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < pages; ++i) {
    const std::string annots = i == 0 ? " /Annots [" + std::to_string(4 + 2 * pages) + " 0 R]" : "";
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R" + annots + " >>");
    // "0 g" is the device grey that the PDF/A check reports as colour without an output intent.
    // The baseline at 700 on a page 792 high keeps the number near the top, which the sheet layout
    // test relies on.
    pdf.add_stream("", "0 g BT /F1 40 Tf 72 700 Td (N" + std::to_string(i + 1) + ") Tj ET\n");
  }
  // Has no /F entry, so its print flag is unset; that is the annotation issue
  // ConversionRepairsWhatVerificationFinds expects on page 1.
  pdf.add("<< /Type /Annot /Subtype /Link /Rect [72 690 200 740] /Border [0 0 0] /Dest [4 0 R /Fit] >>");
  // The title given here is the one the XMP packet must carry after the conversion.
  return pdf.build("/Root 1 0 R /Info << /Title (Numbered pages) >>");
}

// Each word "N<digits>" that pdftotext finds, with its sheet (0-based) and the centre of its
// box in PDF coordinates (origin lower left).
struct FoundWord {
  std::string text;
  int sheet = 0;
  double x = 0, y = 0;
};

std::vector<FoundWord> locate_words(const std::string& file) {
  const auto run = quirelet::testing::run_program({"/usr/bin/pdftotext", "-bbox", file, "-"});
  std::vector<FoundWord> words;
  // Each page element raises this before its words are read, so the first sheet becomes 0.
  int sheet = -1;
  // Height of the sheet being read. It is needed to turn pdftotext's coordinates, which count down
  // from the top, into PDF ones, which count up from the bottom.
  double height = 0;
  const std::regex page_re(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  const std::regex word_re(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">(N[0-9]+)</word>)re");
  // Page and word elements are matched line by line, and a word belongs to the last page element
  // seen. Words other than N with digits match neither pattern and are passed over.
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, page_re)) {
      ++sheet;
      height = std::stod(m[2]);
    } else if (std::regex_search(line, m, word_re)) {
      const double x = (std::stod(m[1]) + std::stod(m[3])) / 2;
      // On a sheet 792 high, a word from yMin 100 to yMax 140 has its middle 120 below the top,
      // which gives y = 672.
      const double y = height - (std::stod(m[2]) + std::stod(m[4])) / 2;
      words.push_back({m[5], sheet, x, y});
    }
  }
  return words;
}

// Follows the references as a reader would: the trailer's /Root to the catalog, the catalog's
// /Metadata to the stream, whose decoded bytes are returned. The result is empty when either
// reference is missing or has a generation other than 0.
std::string catalog_metadata_packet(const std::string& file) {
  // The output must stay in a named variable, because the match refers into that string instead of
  // copying from it.
  const auto trailer = quirelet::testing::run_program({"/usr/bin/qpdf", "--show-object=trailer", file});
  std::smatch m;
  if (!std::regex_search(trailer.output, m, std::regex(R"(/Root (\d+) 0 R)"))) return {};
  const auto catalog = quirelet::testing::run_program({"/usr/bin/qpdf", "--show-object=" + m[1].str(), file});
  if (!std::regex_search(catalog.output, m, std::regex(R"(/Metadata (\d+) 0 R)"))) return {};
  return quirelet::testing::run_program(
             {"/usr/bin/qpdf", "--show-object=" + m[1].str(), "--filtered-stream-data", file})
      .output;
}

TEST_F(PdfaPrintCommands, ConversionRepairsWhatVerificationFinds) {
  write("in.pdf", numbered_document(2));
  // The path is relative to the folder passed as --root, and doc 1 is the document the first step
  // opens. The save comes before the undo, so a3.pdf holds the converted state although the
  // session ends with the original one.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "pdfa_verify", "args": {"doc": 1}},
    {"tool": "pdfa_convert", "args": {"doc": 1, "level": "3b"}},
    {"tool": "pdfa_verify", "args": {"doc": 1, "level": "3b"}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "a3.pdf"}},
    {"tool": "edit_undo", "args": {"doc": 1}},
    {"tool": "pdfa_verify", "args": {"doc": 1}}])");
  // Spelled with this-> because the new variable already hides the member function run inside its
  // own initialiser.
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  // An assertion rather than an expectation, since the indexes below would otherwise reach past
  // the end. steps[0] is the answer to doc_open, so the first verification is steps[1].
  ASSERT_EQ(steps.size(), 7u) << run.out;

  const Json& before = steps[1];
  EXPECT_EQ(before.at("compliant"), false);
  // The step named no level, so this is the default one.
  EXPECT_EQ(before.at("level"), "PDF/A-2b");
  EXPECT_EQ(before.at("declared"), (Json{{"output_intents", Json::array()}, {"pdfa", nullptr}, {"pdfua", nullptr}}));
  std::vector<std::string> messages;
  for (const Json& issue : before.at("issues")) messages.push_back(issue.at("message"));
  // The comparison covers the order as well as the wording. Each message answers to one trait of
  // numbered_document: no metadata stream, "0 g", a font without a font file, and a link without
  // flags.
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "The document has no XMP metadata", "Device colour is used, but there is no PDF/A output intent",
                "The font Helvetica isn't embedded", "A Link annotation isn't set to print, or is hidden"}));
  // The font can't be repaired, which is why it alone outlives the conversion. It has no page,
  // while the link names page 1, counted from 1.
  EXPECT_EQ(before.at("issues").at(2).at("fixable"), false);
  EXPECT_EQ(before.at("issues").at(2).at("page"), nullptr);
  EXPECT_EQ(before.at("issues").at(3).at("page"), 1);

  // After the conversion only the font remains; verifying again answers the same object.
  const Json& converted = steps[2];
  // Compares the whole objects, so the report given by the conversion can't differ from a fresh
  // verification in any field.
  EXPECT_EQ(converted, steps[3]);
  EXPECT_EQ(converted.at("level"), "PDF/A-3b");
  EXPECT_EQ(converted.at("declared").at("pdfa"), "PDF/A-3b");
  EXPECT_EQ(converted.at("declared").at("output_intents"), Json::array({"sRGB IEC61966-2.1"}));
  ASSERT_EQ(converted.at("issues").size(), 1u);
  EXPECT_EQ(converted.at("issues").at(0).at("clause"), "6.2.11.4");
  EXPECT_EQ(steps[5].at("undone"), "Save as PDF/A-3b");
  // The declaration is null again, so the undo took back the metadata and not just the label of
  // the step.
  EXPECT_EQ(steps[6].at("declared").at("pdfa"), nullptr);

  EXPECT_TRUE(qpdf_checks(path("a3.pdf")));
  const std::string packet = catalog_metadata_packet(path("a3.pdf"));
  ASSERT_FALSE(packet.empty());
  write("packet.xml", packet);
  // local-name() matches the element whatever its namespace prefix, so no namespaces have to be
  // registered with xmllint. The part is the digit of the level, 3 for 3b, and xmllint ends the
  // printed string with a newline.
  const auto part = quirelet::testing::run_program(
      {"/usr/bin/xmllint", "--xpath", "string(//*[local-name()='part'])", path("packet.xml")});
  EXPECT_EQ(part.exit_code, 0);
  EXPECT_EQ(part.output, "3\n");
  const auto title = quirelet::testing::run_program(
      {"/usr/bin/xmllint", "--xpath", "string(//*[local-name()='title']//*[local-name()='li'])", path("packet.xml")});
  EXPECT_EQ(title.output, "Numbered pages\n");
}

TEST_F(PdfaPrintCommands, PdfaLevelsAndRefusals) {
  write("in.pdf", numbered_document(1));
  // Opens the array that each failing step closes with its own bracket, so prefix and step
  // together make one complete script.
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},)";
  const std::pair<std::string, std::string> failures[] = {
      {R"({"tool": "pdfa_verify", "args": {"doc": 1, "level": 3}}])", "level must be a string"},
      {R"({"tool": "pdfa_convert", "args": {"doc": 1, "level": "1b"}}])", "1b"},
      {R"({"tool": "pdfa_verify", "args": {"doc": 7}}])", "7"},
  };
  for (const auto& [step, message] : failures) {
    const auto result = run({"run", "--script", write("bad.json", prefix + step), "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    // Looks for a fragment only: "1b" and "7" show that the message names the rejected value,
    // without fixing its wording.
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
  }
}

TEST_F(PdfaPrintCommands, SheetLayoutsPlacePagesWhereTheLayoutSays) {
  write("in.pdf", numbered_document(5));
  // The range "5-4" runs backwards on purpose; the end of this test expects the pages in that
  // order.
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "doc_print", "args": {"doc": 1, "layout": "multiple", "per_sheet": 4, "path": "grid.pdf"}},
    {"tool": "doc_print", "args": {"doc": 1, "layout": "multiple", "per_sheet": 4, "order": "cut-stack", "path": "cut.pdf"}},
    {"tool": "doc_print", "args": {"doc": 1, "pages": "2", "layout": "poster", "overlap": 0, "path": "poster.pdf"}},
    {"tool": "doc_print", "args": {"doc": 1, "pages": "5-4", "layout": "fit", "path": "fit.pdf"}},
    {"tool": "printers", "args": {}},
    {"tool": "printer_options", "args": {"printer": "Office, 2nd floor"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<Json> steps = printed_steps(run.out);
  ASSERT_EQ(steps.size(), 7u) << run.out;
  // Five pages at four to a sheet fill one sheet and start a second.
  EXPECT_EQ(steps[1].at("sheets"), 2);
  EXPECT_EQ(steps[1].at("pages"), 5);
  // A single page at the default poster scale without overlap still needs four tiles.
  EXPECT_EQ(steps[3].at("sheets"), 4);
  EXPECT_EQ(steps[5], (Json{{"count", 0}, {"printers", Json::array()}}));
  // Asking for a printer that isn't listed is no error: the name comes back with an empty list of
  // options.
  EXPECT_EQ(steps[6], (Json{{"count", 0}, {"options", Json::array()}, {"printer", "Office, 2nd floor"}}));
  for (const char* file : {"grid.pdf", "cut.pdf", "poster.pdf", "fit.pdf"})
    EXPECT_TRUE(qpdf_checks(path(file))) << file;

  // 2 x 2 on a portrait Letter sheet: cells of 285 x 375 from (18, 18); each page's number sits
  // in the top-left part of its cell. Horizontal order fills rows first.
  const std::vector<FoundWord> grid = locate_words(path("grid.pdf"));
  ASSERT_EQ(grid.size(), 5u);
  // The width 612 loses two margins of 18 and a gap of 6, and half of the remaining 570 is 285. In
  // the same way 792 gives 750 and 375.
  const double cell_w = (612 - 36 - 6) / 2.0;
  const double cell_h = (792 - 36 - 6) / 2.0;
  // The dividing lines run through the middle of the gaps: x = 18 + 285 + 3 = 306 and y = 792 - 18
  // - 375 - 3 = 396. Because y grows upwards, a larger y means the upper row, 0. The pair is row
  // first, then column.
  auto cell_of = [&](const FoundWord& w) {
    const int column = w.x < 18 + cell_w + 3 ? 0 : 1;
    const int row = w.y > 792 - 18 - cell_h - 3 ? 0 : 1;
    return std::pair{row, column};
  };
  // Four cells fill the first sheet, and N5 starts again in the top-left cell of the second.
  const std::pair<int, int> expected_cells[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 0}};
  for (std::size_t i = 0; i < grid.size(); ++i) {
    EXPECT_EQ(grid[i].text, "N" + std::to_string(i + 1));
    EXPECT_EQ(grid[i].sheet, i < 4 ? 0 : 1) << grid[i].text;
    EXPECT_EQ(cell_of(grid[i]), expected_cells[i]) << grid[i].text;
  }
  // Cut and stack over two sheets: sheet 0 holds 1, 3, 5, sheet 1 holds 2, 4.
  std::map<std::string, std::pair<int, std::pair<int, int>>> cut;
  // Keyed by the text, so the order in which pdftotext lists the words doesn't matter. Once the
  // sheets are cut, the top-left pile reads 1, 2, the next one 3, 4 and the third 5, so stacking
  // the piles restores the page order.
  for (const FoundWord& w : locate_words(path("cut.pdf"))) cut[w.text] = {w.sheet, cell_of(w)};
  EXPECT_EQ(cut["N1"], (std::pair{0, std::pair{0, 0}}));
  EXPECT_EQ(cut["N2"], (std::pair{1, std::pair{0, 0}}));
  EXPECT_EQ(cut["N3"], (std::pair{0, std::pair{0, 1}}));
  EXPECT_EQ(cut["N4"], (std::pair{1, std::pair{0, 1}}));
  EXPECT_EQ(cut["N5"], (std::pair{0, std::pair{1, 0}}));

  // A poster at 100 %: the number of page 2 (drawn at 72, 700) is on the first tile only,
  // shifted by the tile's matrix [1 0 0 1 18 -18].
  const std::vector<FoundWord> poster = locate_words(path("poster.pdf"));
  // One hit over all four tiles: the number is neither repeated nor lost.
  ASSERT_EQ(poster.size(), 1u);
  EXPECT_EQ(poster[0].text, "N2");
  EXPECT_EQ(poster[0].sheet, 0);
  // The word should start at 72 + 18 = 90, and the tolerance accepts a centre from 93 to 133. "N2"
  // at 40 points is about 51 wide, which puts its centre near 116.
  EXPECT_NEAR(poster[0].x - 72, 18 + 23, 20);  // the word's centre lies right of its origin
  const std::vector<FoundWord> fitted = locate_words(path("fit.pdf"));
  ASSERT_EQ(fitted.size(), 2u);
  EXPECT_EQ(fitted[0].text, "N5");
  EXPECT_EQ(fitted[1].text, "N4");
}

TEST_F(PdfaPrintCommands, PrintingRefusalsAndArgumentErrors) {
  write("in.pdf", numbered_document(3));
  const std::string prefix = R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},)";
  // Some entries also pin which check comes first. A wrongly typed option is reported before the
  // missing printer support, and a bad page range before the missing path or printer. The page
  // limit in the message is 3 because the document has three pages.
  const std::pair<std::string, std::string> failures[] = {
      {R"({"tool": "doc_print", "args": {"doc": 1, "printer": "default"}}])",
       "printing to a printer isn't available on this platform yet; save the print-ready PDF instead"},
      {R"({"tool": "doc_print", "args": {"doc": 1, "printer": "default", "options": {"Tray": 2}}}])",
       "options.Tray must be a string (a choice from printer_options)"},
      {R"({"tool": "doc_print", "args": {"doc": 1}}])",
       R"(pass either path (save the print-ready PDF) or printer (a name from printers, or "default"))"},
      {R"({"tool": "doc_print", "args": {"doc": 1, "pages": "4"}}])",
       "page 4 is out of range (1\u2013"
       "3)"},
      {R"({"tool": "doc_print", "args": {"doc": 1, "pages": "99999999999999999999999"}}])",
       "99999999999999999999999 is not a page number or label"},
      {R"({"tool": "doc_print", "args": {"doc": 1, "pages": ",;"}}])", "there are no pages to print"},
      {R"({"tool": "doc_print", "args": {"doc": 1, "layout": "custom", "path": "x.pdf"}}])",
       "custom needs scale (percent)"},
      {R"({"tool": "doc_print", "args": {"doc": 1, "order": "cut-stack", "path": "x.pdf"}}])",
       "cut-stack order needs layout multiple"},
      {R"({"tool": "doc_print", "args": {"doc": 1, "layout": "multiple", "order": "cut-stack", "duplex": "long-edge", "path": "x.pdf"}}])",
       "cut-and-stack printing needs duplex off (single-sided sheets)"},
      {R"({"tool": "doc_print", "args": {"doc": 1, "paper": "A6", "path": "x.pdf"}}])",
       R"(unknown paper "A6" (Letter, Legal, Tabloid, A3, A4, A5))"},
      {R"({"tool": "doc_print", "args": {"doc": 1, "layout": "poster", "scale": 100000, "path": "x.pdf"}}])",
       "the poster would need more than 1024 sheets"},
  };
  for (const auto& [step, message] : failures) {
    const auto result = run({"run", "--script", write("bad.json", prefix + step), "--root", folder_.string()});
    EXPECT_EQ(result.exit_code, 1) << step;
    EXPECT_NE(result.err.find(message), std::string::npos) << step << "\n" << result.err;
  }
  // Checked once after the loop, which covers each refused step that named this file.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "x.pdf"));
  // Paper names as users write them.
  const std::string ok =
      write("ok.json", prefix + R"({"tool": "doc_print", "args": {"doc": 1, "paper": "US LETTER", "path": "l.pdf"}},
    {"tool": "doc_print", "args": {"doc": 1, "paper": "a4", "layout": "booklet", "path": "b.pdf"}}])");
  const auto result = run({"run", "--script", ok, "--root", folder_.string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::vector<Json> steps = printed_steps(result.out);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[2].at("sheets"), 2);  // three pages round up to one folded sheet, two sides
  // A4 turned on its side, which shows both that "a4" was understood and that the booklet puts two
  // pages next to each other.
  EXPECT_EQ(pdfinfo_facts(path("b.pdf")).sizes, (std::vector<std::string>{"841.89 x 595.28", "841.89 x 595.28"}));
}

}  // namespace
}  // namespace quirelet::cli
