// doc_flatten on the real program: comment and field appearances drawn into the page look the
// same in mutool draw as before, the annotations and fields are gone, and undo brings them back.
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "pdf_oracles.hpp"
#include "program_folder.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::cli {
namespace {

using FlattenCommands = ProgramFolder;

// A page with a square comment and a filled text field, each with its own appearance.
std::string annotated_form() {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 8 0 R /Annots [4 0 R 5 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Square /Rect [20 120 120 180] /AP << /N 6 0 R >> >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (Bob) /Rect [20 20 180 60] /AP << /N 7 0 R >> >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 50 30]", "1 0 0 rg 0 0 50 30 re f");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 160 40] /Resources << /Font << /F 9 0 R >> >>",
                 "0 0 1 rg 0 0 160 40 re f BT 1 1 1 rg /F 24 Tf 10 10 Td (Bob) Tj ET");
  pdf.add_stream("", "0 g 150 150 30 30 re f");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.build("/Root 1 0 R");
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The page drawn by mutool as PPM bytes, header included.
std::string mutool_pixels(const std::string& pdf, const std::string& ppm) {
  quirelet::testing::run_program({"/usr/bin/mutool", "draw", "-q", "-r", "72", "-o", ppm, pdf, "1"});
  return read_file(ppm);
}

double same_share(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.size(); ++i) same += std::abs(a[i] - b[i]) <= 8 ? 1 : 0;
  return static_cast<double>(same) / static_cast<double>(a.size());
}

bool has_annots(const std::string& path) {
  const std::string bytes = read_file(path);
  auto doc = cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), std::nullopt,
                                cos::kMaxDocumentDecodeLimit);
  if (!doc) return false;
  const auto pages =
      doc->get_object(doc->get_object(doc->root_id()->number)->as_dictionary()->get_reference("Pages")->number);
  const auto page = doc->resolve(pages->as_dictionary()->get("Kids")->as_array()->at(0));
  return page->as_dictionary()->contains("Annots");
}

TEST_F(FlattenCommands, AppearancesStayAndAnnotationsGo) {
  write("in.pdf", annotated_form());
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "in.pdf"}},
    {"tool": "doc_flatten", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "flat.pdf"}},
    {"tool": "edit_undo", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "undone.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(qpdf_checks(path("flat.pdf")));
  EXPECT_FALSE(has_annots(path("flat.pdf")));
  EXPECT_TRUE(has_annots(path("undone.pdf")));
  const auto pages = pdftotext_pages(path("flat.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Bob"), std::string::npos) << pages[0];
  const double share =
      same_share(mutool_pixels(path("in.pdf"), path("in.ppm")), mutool_pixels(path("flat.pdf"), path("flat.ppm")));
  EXPECT_GE(share, 0.99);
}

// A comment the file gives no appearance is shown with one made on reading; flattening draws that
// one into the page instead of dropping the comment unseen.
TEST_F(FlattenCommands, ACommentWithoutAnAppearanceIsDrawnIntoThePage) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Square /Rect [20 20 180 180] /C [1 0 0] /BS << /W 6 >> >>");
  write("bare.pdf", pdf.build("/Root 1 0 R"));
  const std::string script = write("steps.json", R"([{"tool": "doc_open", "args": {"path": "bare.pdf"}},
    {"tool": "doc_flatten", "args": {"doc": 1}},
    {"tool": "doc_save", "args": {"doc": 1, "path": "flat.pdf"}}])");
  const auto run = this->run({"run", "--script", script, "--root", folder_.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_FALSE(has_annots(path("flat.pdf")));
  // The square's left edge, 3 points in from its box, drawn red by mutool from the page alone.
  const std::string ppm = mutool_pixels(path("flat.pdf"), path("flat.ppm"));
  const std::string header = "P6\n200 200\n255\n";
  ASSERT_TRUE(ppm.starts_with(header)) << ppm.substr(0, 20);
  const auto at = [&](int x, int y) {
    return ppm.substr(header.size() + (static_cast<std::size_t>(y) * 200 + x) * 3, 3);
  };
  const std::string edge = at(23, 100);
  EXPECT_GT(static_cast<unsigned char>(edge[0]), 170);
  EXPECT_LT(static_cast<unsigned char>(edge[1]), 80);
  EXPECT_LT(static_cast<unsigned char>(edge[2]), 80);
  const std::string inside = at(100, 100);
  EXPECT_GT(static_cast<unsigned char>(inside[1]), 200) << "the square is not filled";
}

}  // namespace
}  // namespace quirelet::cli
