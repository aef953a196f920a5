// Measuring where pages draw their images.
#include "quirelet/optimize/placements.hpp"

#include "fixtures.hpp"
#include "quirelet/annot/page_annots.hpp"

namespace quirelet::optimize {
namespace {

// Checks the resolution, in pixels per inch, that measure_image_placements reports for images
// drawn by small PDFs built in memory. Each test loads such a file and passes it to measured,
// which lists the pages, measures them together and looks up one image by its object number with
// generation 0. The result is none both when the page list cannot be read and when the map has no
// entry for the image.
std::optional<double> measured(const cos::CosDocument& document, std::uint32_t image) {
  const auto pages = annot::annot_list_page_ids(document);
  if (!pages) return std::nullopt;
  const ImagePlacementMap map = measure_image_placements(document, *pages);
  const auto found = map.find(cos::ObjectId{image, 0});
  if (found == map.end()) return std::nullopt;
  return found->second;
}

TEST(ImagePlacements, ResolutionFollowsTheCurrentMatrix) {
  struct Case {
    const char* content;
    std::uint32_t width;
    std::optional<double> ppi;
  };
  // 144 by 72 points is 2 by 1 inches, so 300 by 150 pixels give 150 along both axes. In the
  // fourth row the second use is 36 by 18 points, which alone would give 600.
  const Case cases[] = {
      {"q 144 0 0 72 0 0 cm /Im0 Do Q", 300, 150},
      {"q 0 144 -72 0 0 0 cm /Im0 Do Q", 300, 150},                              // rotated a quarter turn
      {"q -144 0 0 -72 0 0 cm /Im0 Do Q", 300, 150},                             // mirrored
      {"q 144 0 0 72 0 0 cm /Im0 Do Q q 36 0 0 18 0 0 cm /Im0 Do Q", 300, 150},  // the lower use counts
      {"q 2 0 0 2 0 0 cm Q Q 144 0 0 72 0 0 cm /Im0 Do", 300, 150},              // q..Q and a stray Q leave the matrix
      {"0 0 0 72 0 0 cm /Im0 Do", 300, std::nullopt},                            // drawn with no width
      {"144 0 0 72 0 0 cm /Im0 Do", 0, std::nullopt},                            // no pixels
      {"144 0 0 72 0 0 cm /Nope Do", 300, std::nullopt},
      {"BI /W 4 /H 4 /CS /G /BPC 8 ID 0123456789abcdef EI", 300, std::nullopt},
  };
  for (const Case& c : cases) {
    test::ImagePage page{c.content, {{test::rgb_image_dict(c.width, 150), std::string(10, 'x')}}};
    const cos::CosDocument document = test::load(page.build());
    const auto ppi = measured(document, 5);
    ASSERT_EQ(ppi.has_value(), c.ppi.has_value()) << c.content;
    if (ppi) {
      EXPECT_DOUBLE_EQ(*ppi, *c.ppi) << c.content;
    }
  }
}

// Page content draws form 5, whose content draws image 6; the form lacks resources of its own.
TEST(ImagePlacements, FormsMultiplyTheirMatrixAndBorrowResources) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  // The resources sit on the page tree node, so /Im is found only by going from the form to the
  // page's inherited resources.
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /XObject << /Fm 5 0 R /Im 6 0 R >> >> >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
  pdf.add_stream("", "2 0 0 2 0 0 cm /Fm Do");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Matrix [0.5 0 0 0.5 0 0]", "100 0 0 50 0 0 cm /Im Do");
  pdf.add_stream("/Type /XObject /Subtype /Image " + test::rgb_image_dict(200, 100), "x");
  const cos::CosDocument document = test::load(pdf.build("/Root 1 0 R"));
  const auto ppi = measured(document, 6);
  ASSERT_TRUE(ppi);
  // The scales 100, 0.5 and 2 multiply to 100 points across, and 200 pixels over 100/72 inches
  // give 144. Without the form's /Matrix the result would be 72.
  EXPECT_DOUBLE_EQ(*ppi, 144);
}

// A chain of nested forms, each drawing the next; the last draws the image.
std::string form_chain(int forms) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /XObject << /F 5 0 R >> >> "
      ">>");
  pdf.add_stream("", "72 0 0 72 0 0 cm /F Do");
  // References rely on the order of the add calls: objects 1 to 4 come first, form i is object 5 +
  // i, and the image follows the last form. With 12 forms they are objects 5 to 16 and the image
  // is 17.
  const int image = 5 + forms;
  for (int i = 0; i < forms; ++i) {
    const bool last = i + 1 == forms;
    const std::string next = std::to_string(last ? image : 6 + i);
    pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /N " + next + " 0 R >> >>",
                   "/N Do");
  }
  pdf.add_stream("/Type /XObject /Subtype /Image " + test::rgb_image_dict(10, 10), "x");
  return pdf.build("/Root 1 0 R");
}

TEST(ImagePlacements, FormsAreWalkedTwelveLevelsDeep) {
  // The two lengths pin the limit from both sides: an image inside the twelfth form is measured,
  // one inside a thirteenth is not.
  for (const auto& [forms, found] : {std::pair{12, true}, std::pair{13, false}}) {
    const cos::CosDocument document = test::load(form_chain(forms));
    EXPECT_EQ(measured(document, static_cast<std::uint32_t>(5 + forms)).has_value(), found) << forms;
  }
}

}  // namespace
}  // namespace quirelet::optimize
