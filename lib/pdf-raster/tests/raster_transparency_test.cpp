// Constant alpha, transparency groups, blend modes and soft masks.
#include <gtest/gtest.h>

#include "raster_fixture.hpp"

namespace quirelet::pdf_raster::test {
namespace {

// Renders small PDF pages from content streams and reads single pixels back to check how alpha,
// groups, blending and masks combine. Tests that change the compositing state define an ExtGState
// in the page resources and select it with gs before the fill or Do it must affect. Image rows run
// down from the top while PDF y runs up, so content at y 25 to 50 is read at rows below 25.
// Half-opacity channels go through near, which allows one level either way because 0.5 of 255 is
// 127.5; other colours must match exactly.
bool near(int value, int expected) {
  return value >= expected - 1 && value <= expected + 1;
}

TEST(RasterTransparency, FillAlphaBlendsWithTheBackground) {
  const auto image =
      render_test_page({.content = "/GS0 gs 0 g 0 0 50 50 re f", .resources = "/ExtGState << /GS0 << /ca 0.5 >> >>"});
  const auto px = image.at(25, 25);
  EXPECT_TRUE(near(px[0], 127)) << px[0];
  EXPECT_EQ(px[3], 255);
}

TEST(RasterTransparency, GroupOpacityAppliesOnceToOverlappingContent) {
  TestPage page_source;
  page_source.content = "/GS0 gs /Fm0 Do";
  page_source.resources = "/ExtGState << /GS0 << /ca 0.5 >> >> /XObject << /Fm0 5 0 R >>";
  page_source.objects.push_back(
      "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Group << /S /Transparency >> /Length 37 >>\nstream\n"
      "0 g 0 0 30 50 re f 20 0 30 50 re f\n\nendstream");
  const auto image = render_test_page(page_source);
  const auto single = image.at(5, 25);
  const auto overlap = image.at(25, 25);
  // Columns 20 to 30 are covered by both rectangles. Alpha applied to each rectangle separately
  // would leave a quarter of the white there, about 64, instead of the 127 that one composite of
  // the finished group gives.
  EXPECT_TRUE(near(single[0], 127)) << single[0];
  EXPECT_EQ(overlap, single);
}

TEST(RasterTransparency, FillAlphaAppliesOnceToAnImageMask) {
  // Red through a mask at half opacity over white is (255, 128, 128), as a filled rectangle.
  const auto image = render_test_page({.content = "/GS0 gs 1 0 0 rg q 50 0 0 50 0 0 cm BI /IM true /W 2 /H 1 ID @ EI Q",
                                       .resources = "/ExtGState << /GS0 << /ca 0.5 >> >>"});
  const auto masked = image.at(10, 25);
  EXPECT_EQ(masked[0], 255);
  // Applying the alpha twice would leave only a quarter of the ink, about 191. Red cannot show
  // this, being 255 in both the ink and the paper.
  EXPECT_TRUE(near(masked[1], 128)) << masked[1];
  EXPECT_TRUE(near(masked[2], 128)) << masked[2];
  // The mask byte @ is 0x40, so its first two bits are 0 and 1: the 0 paints the left half and the
  // 1 leaves the right half as it was.
  EXPECT_EQ(image.at(40, 25), kWhite);
}

TEST(RasterTransparency, MultiplyBlendMode) {
  const auto image = render_test_page({.content = "1 0 0 rg 0 0 50 50 re f /GS0 gs 0 1 0 rg 0 0 25 50 re f",
                                       .resources = "/ExtGState << /GS0 << /BM /Multiply >> >>"});
  // Multiply works per channel: red (1, 0, 0) times green (0, 1, 0) is 0 in all three.
  EXPECT_EQ(image.at(10, 25), kBlack);
  EXPECT_EQ(image.at(40, 25), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST(RasterTransparency, LuminositySoftMaskShowsOnlyWhereTheGroupIsLight) {
  TestPage page_source;
  page_source.content = "/GS0 gs 0 g 0 0 50 50 re f";
  page_source.resources = "/ExtGState << /GS0 << /SMask << /S /Luminosity /G 5 0 R >> >> >>";
  page_source.objects.push_back(
      "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Group << /S /Transparency /CS /DeviceGray >> "
      "/Length 18 >>\nstream\n1 g 0 0 25 50 re f\nendstream");
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(10, 25), kBlack);
  // The group paints nothing here, so its luminosity comes from the default black backdrop and is
  // 0.
  EXPECT_EQ(image.at(40, 25), kWhite);
}

TEST(RasterTransparency, AlphaSoftMaskUsesTheGroupCoverage) {
  TestPage page_source;
  page_source.content = "/GS0 gs 1 0 0 rg 0 0 50 50 re f";
  page_source.resources = "/ExtGState << /GS0 << /SMask << /S /Alpha /G 5 0 R >> >> >>";
  // The group paints in black on purpose: its luminosity is 0 everywhere, so only a mask taken
  // from alpha lets the top half through.
  page_source.objects.push_back(
      "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Group << /S /Transparency >> "
      "/Length 19 >>\nstream\n0 g 0 25 50 25 re f\nendstream");
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(25, 10), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(image.at(25, 40), kWhite);
}

TEST(RasterTransparency, TransferFunctionInvertsALuminosityMask) {
  TestPage page_source;
  page_source.content = "/GS0 gs 0 g 0 0 50 50 re f";
  page_source.resources = "/ExtGState << /GS0 << /SMask << /S /Luminosity /G 5 0 R /TR 6 0 R >> >> >>";
  page_source.objects.push_back(
      "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Group << /S /Transparency /CS /DeviceGray >> "
      "/Length 18 >>\nstream\n1 g 0 0 25 50 re f\nendstream");
  // With N 1 this gives 1 - x, so luminosity 1 becomes 0 and 0 becomes 1. It is pushed after the
  // group because /TR refers to it as object 6.
  page_source.objects.push_back("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>");
  const auto image = render_test_page(page_source);
  // The white left half of the group now hides the fill; the uncovered right half shows it.
  EXPECT_EQ(image.at(10, 25), kWhite);
  EXPECT_EQ(image.at(40, 25), kBlack);
}

TEST(RasterTransparency, SameGroupWithAnotherTransferIsAnotherMask) {
  // Both ExtGStates use group 5 under the same transform; only the second inverts it. The
  // second fill must not reuse the first mask.
  TestPage page_source;
  page_source.content = "/GS0 gs 1 0 0 rg 0 25 50 25 re f /GS1 gs 0 0 1 rg 0 0 50 25 re f";
  page_source.resources =
      "/ExtGState << /GS0 << /SMask << /S /Luminosity /G 5 0 R >> >> "
      "/GS1 << /SMask << /S /Luminosity /G 5 0 R /TR 6 0 R >> >> >>";
  page_source.objects.push_back(
      "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Group << /S /Transparency /CS /DeviceGray >> "
      "/Length 18 >>\nstream\n1 g 0 0 25 50 re f\nendstream");
  page_source.objects.push_back("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>");
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(10, 10), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(image.at(40, 10), kWhite);
  // Reusing the first mask would swap these two results: blue on the left, white on the right.
  EXPECT_EQ(image.at(10, 40), kWhite);
  EXPECT_EQ(image.at(40, 40), (std::array<int, 4>{0, 0, 255, 255}));
}

// A group (an image's or a form's) opened after earlier drawing left a scaled, flipped user
// space behind must still land where its content was drawn: red over the top half, blue below.
struct LaterGroupCase {
  // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  const char* content;
};

class GroupAfterEarlierDrawing : public ::testing::TestWithParam<LaterGroupCase> {};

TEST_P(GroupAfterEarlierDrawing, LandsWhereItsContentWasDrawn) {
  TestPage page_source;
  // The green square covers only 4 by 4 units in the bottom left corner, clear of both sampled
  // points, and Q restores the matrix before the group is drawn.
  page_source.content = std::string("q 2 0 0 2 0 0 cm 0 1 0 rg 0 0 2 2 re f Q ") + GetParam().content;
  page_source.resources = "/XObject << /Fm0 5 0 R >>";
  page_source.objects.push_back(
      "<< /Type /XObject /Subtype /Form /BBox [0 0 50 50] /Group << /S /Transparency >> /Length 48 >>\nstream\n"
      "1 0 0 rg 0 25 50 25 re f 0 0 1 rg 0 0 50 25 re f\nendstream");
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(25, 5), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(image.at(25, 45), (std::array<int, 4>{0, 0, 255, 255}));
}

INSTANTIATE_TEST_SUITE_P(
    Groups, GroupAfterEarlierDrawing,
    ::testing::Values(LaterGroupCase{"Image",
                                     "q 50 0 0 50 0 0 cm BI /W 1 /H 2 /CS /RGB /BPC 8 /F /AHx ID FF0000 0000FF> EI Q"},
                      LaterGroupCase{"TransparencyGroup", "/Fm0 Do"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quirelet::pdf_raster::test
