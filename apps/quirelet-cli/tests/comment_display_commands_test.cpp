// Comments stored without an appearance: `render` draws each from its dictionary, as viewers do,
// and leaves the file as it was; a comment with an appearance of its own is drawn from that.
#include <algorithm>
#include <string>
#include <vector>

#include "program_folder.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/testing/unmade_appearances.hpp"

namespace quirelet::cli {
namespace {

using CommentDisplayCommands = ProgramFolder;
namespace testing = quirelet::testing;

// Builds a one-page PDF holding two squares and an ink stroke, renders it to a PAM image and
// counts dark pixels inside each comment's rectangle. At 72 dpi a point is one pixel, so the
// rectangles below, in PDF points, pair with the 612-pixel width and scale 1.0 passed to the
// counter. The header must match byte for byte, because its length is also where the pixels start.
constexpr std::string_view kPamHeader = "P7\nWIDTH 612\nHEIGHT 792\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
constexpr std::array<double, 4> kBare{100, 600, 250, 700};
constexpr std::array<double, 4> kOwnAppearance{300, 600, 450, 700};
constexpr std::array<double, 4> kInk{100, 300, 250, 400};

std::string comments_file() {
  testing::PdfBuilder pdf;
  // Objects take their numbers from the order of these calls, and the references between them rely
  // on it.
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // The ink comment is written directly inside /Annots, so both inline and referenced comments are
  // covered.
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R "
      "<< /Type /Annot /Subtype /Ink /Rect [100 300 250 400] /C [0 0 0] /BS << /W 6 >> "
      "/InkList [[110 310 240 390]] >>] >>");
  pdf.add("<< /Type /Annot /Subtype /Square /Rect [100 600 250 700] /C [0 0 0] /BS << /W 6 >> >>");
  // Drawn from its own (empty) appearance: nothing shows.
  pdf.add(
      "<< /Type /Annot /Subtype /Square /Rect [300 600 450 700] /C [0 0 0] /BS << /W 6 >> "
      "/AP << /N 6 0 R >> >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [300 600 450 700]", "");
  return pdf.build("/Root 1 0 R");
}

TEST_F(CommentDisplayCommands, RenderDrawsCommentsThatHaveNoAppearanceFromTheirDictionaries) {
  const std::string file = comments_file();
  const std::string input = write("comments.pdf", file);
  const auto got = run({"render", input, "--dpi", "72", "--out", path("page.pam")});
  ASSERT_EQ(got.exit_code, 0) << got.err;
  const std::vector<std::uint8_t> image = testing::read_file(path("page.pam"));
  // Capping the length keeps first() within a short or empty image; the assertion then guarantees
  // the subspan below is valid.
  ASSERT_TRUE(std::ranges::equal(std::span(image).first(std::min(image.size(), kPamHeader.size())), kPamHeader));
  const std::span<const std::uint8_t> pixels = std::span(image).subspan(kPamHeader.size());
  EXPECT_GT(testing::dark_pixels_in(pixels, 612, 1.0, kBare), 1500u) << "the square's border";
  // The stroke is about 153 points long and 6 wide, roughly 900 pixels, so 400 leaves room for
  // antialiasing.
  EXPECT_GT(testing::dark_pixels_in(pixels, 612, 1.0, kInk), 400u) << "the ink stroke";
  EXPECT_EQ(testing::dark_pixels_in(pixels, 612, 1.0, kOwnAppearance), 0u) << "its own appearance is empty";
  const std::vector<std::uint8_t> after = testing::read_file(input);
  EXPECT_EQ(std::string(after.begin(), after.end()), file) << "render changed the file";
}

}  // namespace
}  // namespace quirelet::cli
