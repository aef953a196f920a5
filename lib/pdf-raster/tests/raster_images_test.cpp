// Image masks, sampled images and the shrinking of large images.
#include <gtest/gtest.h>

#include "raster_fixture.hpp"

namespace quirelet::pdf_raster::test {
namespace {

const std::array<int, 4> kRed{255, 0, 0, 255};
const std::array<int, 4> kBlue{0, 0, 255, 255};

// A 2 x 1 image XObject with binary samples.
std::string image_object(const std::string& entries, const std::string& data) {
  return "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 " + entries + " /Length " + std::to_string(data.size()) +
         " >>\nstream\n" + data + "\nendstream";
}

TEST(RasterImages, ImageMaskPaintsTheFillColourWhereSamplesAreZero) {
  // One row of two samples, 0 then 1 ('@' is 0x40): the left half is painted.
  const auto image = render_test_page({.content = "1 0 0 rg q 50 0 0 50 0 0 cm BI /IM true /W 2 /H 1 ID @ EI Q"});
  EXPECT_EQ(image.at(10, 25), kRed);
  EXPECT_EQ(image.at(40, 25), kWhite);
}

TEST(RasterImages, DecodeArrayInvertsAnImageMask) {
  const auto image =
      render_test_page({.content = "1 0 0 rg q 50 0 0 50 0 0 cm BI /IM true /W 2 /H 1 /D [1 0] ID @ EI Q"});
  EXPECT_EQ(image.at(10, 25), kWhite);
  EXPECT_EQ(image.at(40, 25), kRed);
}

TEST(RasterImages, RgbInlineImageIsDrawnUpright) {
  // Two rows: red over blue. Image row 0 is the top of the unit square.
  const auto image =
      render_test_page({.content = "q 50 0 0 50 0 0 cm BI /W 1 /H 2 /CS /RGB /BPC 8 /F /AHx ID FF0000 0000FF> EI Q"});
  EXPECT_EQ(image.at(25, 10), kRed);
  EXPECT_EQ(image.at(25, 40), kBlue);
}

std::string function_object(const std::string& domain, const std::string& range, const std::string& program) {
  return "<< /FunctionType 4 /Domain " + domain + " /Range " + range + " /Length " + std::to_string(program.size()) +
         " >>\nstream\n" + program + "\nendstream";
}

TEST(RasterImages, TintedImagesDrawTheirTintTransformsColours) {
  struct Case {
    const char* name;
    std::string space;
    std::string function;
    std::string data;
    std::array<int, 4> left;
    std::array<int, 4> right;
  };
  const std::vector<Case> cases = {
      {"separation, 1 bit", "[/Separation /Spot /DeviceGray 6 0 R] /BitsPerComponent 1",
       function_object("[0 1]", "[0 1]", "{ 1 exch sub }"), "\x40", kWhite, kBlack},
      {"devicen, 8 bits", "[/DeviceN [/A /B] /DeviceRGB 6 0 R] /BitsPerComponent 8",
       function_object("[0 1 0 1]", "[0 1 0 1 0 1]", "{ 0 }"), std::string("\xff\x00\x00\xff", 4), kRed,
       std::array<int, 4>{0, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage page_source;
    page_source.content = "q 50 0 0 50 0 0 cm /Im0 Do Q";
    page_source.resources = "/XObject << /Im0 5 0 R >>";
    page_source.objects.push_back(image_object("/ColorSpace " + c.space, c.data));
    page_source.objects.push_back(c.function);
    const auto image = render_test_page(page_source);
    EXPECT_EQ(image.at(10, 25), c.left);
    EXPECT_EQ(image.at(40, 25), c.right);
  }
}

struct DepthCase {
  int bits;
  const char* hex;
  int grey;
};

class SampleDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(SampleDepths, GreySamplesAreScaledToEightBits) {
  const auto& c = GetParam();
  const auto image = render_test_page({.content = "q 50 0 0 50 0 0 cm BI /W 2 /H 1 /CS /G /BPC " +
                                                  std::to_string(c.bits) + " /F /AHx ID " + c.hex + "> EI Q"});
  EXPECT_EQ(image.at(10, 25), (std::array<int, 4>{c.grey, c.grey, c.grey, 255}));
}

INSTANTIATE_TEST_SUITE_P(Depths, SampleDepths,
                         ::testing::Values(DepthCase{1, "40", 0}, DepthCase{2, "40", 85}, DepthCase{4, "80", 136},
                                           DepthCase{8, "8000", 128}, DepthCase{16, "80000000", 128}));

TEST(RasterImages, PackedRowsEndingInAPartByteKeepTheirOwnPadding) {
  // Five 2-bit samples a row: one whole byte, then one sample of the next byte and its padding.
  // Row 0 alternates white and black from white, row 1 from black.
  const auto image =
      render_test_page({.content = "q 50 0 0 50 0 0 cm BI /W 5 /H 2 /CS /G /BPC 2 /F /AHx ID CCC0 3300> EI Q"});
  for (std::uint32_t i = 0; i < 5; ++i) {
    const bool white_on_top = i % 2 == 0;
    EXPECT_EQ(image.at(5 + 10 * i, 12), white_on_top ? kWhite : kBlack) << "column " << i;
    EXPECT_EQ(image.at(5 + 10 * i, 37), white_on_top ? kBlack : kWhite) << "column " << i;
  }
}

TEST(RasterImages, LargeImageIsShrunkWithoutChangingAUniformColour) {
  TestPage page_source;
  page_source.content = "q 50 0 0 50 0 0 cm /Im0 Do Q";
  page_source.resources = "/XObject << /Im0 5 0 R >>";
  const std::string samples(200 * 200, 'd');  // grey 100
  page_source.objects.push_back(
      "<< /Type /XObject /Subtype /Image /Width 200 /Height 200 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Length 40000 >>\nstream\n" +
      samples + "\nendstream");
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(25, 25), (std::array<int, 4>{100, 100, 100, 255}));
  EXPECT_EQ(image.at(0, 0), (std::array<int, 4>{100, 100, 100, 255}));
}

TEST(RasterImages, SoftMaskOfAnImageHidesItsTransparentHalf) {
  TestPage page_source;
  page_source.content = "q 50 0 0 50 0 0 cm /Im0 Do Q";
  page_source.resources = "/XObject << /Im0 5 0 R >>";
  // Two black samples; the soft mask shows the first and hides the second.
  page_source.objects.push_back(
      image_object("/ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 6 0 R", std::string(2, '\0')));
  page_source.objects.push_back(
      image_object("/ColorSpace /DeviceGray /BitsPerComponent 8", std::string("\xff") + '\0'));
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(10, 25), kBlack);
  EXPECT_EQ(image.at(40, 25), kWhite);
}

struct MatteCase {
  const char* matte;  // entries added to the soft mask's dictionary
  std::array<int, 4> first;
};

class SoftMaskMatte : public ::testing::TestWithParam<MatteCase> {};

TEST_P(SoftMaskMatte, MatteColourIsTakenOutOfTheImageBeforeBlending) {
  TestPage page_source;
  page_source.content = "q 50 0 0 50 0 0 cm /Im0 Do Q";
  page_source.resources = "/XObject << /Im0 5 0 R >>";
  // Red pre-blended with black at half coverage, then a pixel the mask hides completely.
  const std::string half_red{'\x80', '\0', '\0', '\x80', '\0', '\0'};
  page_source.objects.push_back(image_object("/ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 6 0 R", half_red));
  page_source.objects.push_back(image_object(
      "/ColorSpace /DeviceGray /BitsPerComponent 8 " + std::string(GetParam().matte), std::string("\x80") + '\0'));
  const auto image = render_test_page(page_source);
  const auto first = image.at(10, 25);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(first[i], GetParam().first[i], 1) << i;
  EXPECT_EQ(image.at(40, 25), kWhite);
}

// With the black Matte the pixel is full red at half coverage; a Matte of the wrong length is
// ignored and the dark red is blended as it stands.
INSTANTIATE_TEST_SUITE_P(Mattes, SoftMaskMatte,
                         ::testing::Values(MatteCase{"/Matte [0 0 0]", {255, 127, 127, 255}},
                                           MatteCase{"/Matte [0 0]", {191, 127, 127, 255}},
                                           MatteCase{"", {191, 127, 127, 255}}));

TEST(RasterImages, ColourKeyMaskHidesMatchingSamples) {
  TestPage page_source;
  page_source.content = "q 50 0 0 50 0 0 cm /Im0 Do Q";
  page_source.resources = "/XObject << /Im0 5 0 R >>";
  const std::string red_then_blue{'\xff', '\0', '\0', '\0', '\0', '\xff'};
  page_source.objects.push_back(
      image_object("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [250 255 0 5 0 5]", red_then_blue));
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(10, 25), kWhite);
  EXPECT_EQ(image.at(40, 25), kBlue);
}

std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string jbig2_segment(std::uint32_t number, char type, const std::string& data) {
  return be32(number) + type + std::string(1, '\0') + std::string(1, '\1') +
         be32(static_cast<std::uint32_t>(data.size())) + data;
}

// Keys compare samples as stored, in their own bit depth: a bilevel codec's white is 1, not
// 255. Over a red square, hidden samples show red and the others their grey.
TEST(RasterImages, ColourKeysCompareSamplesInTheirOwnBitDepth) {
  struct Case {
    const char* name;
    std::string entries;
    std::string data;
    std::array<int, 4> left;
    std::array<int, 4> right;
  };
  // A 10 x 3 page whose rows have only their last pixel black, as one MMR generic region.
  const std::string jbig2 =
      jbig2_segment(0, 48, be32(10) + be32(3) + be32(0) + be32(0) + std::string(3, '\0')) +
      jbig2_segment(1, 38, be32(10) + be32(3) + be32(0) + be32(0) + std::string(1, '\0') + "\x01\x5f");
  const std::vector<Case> cases = {
      {"1 bit, as stored", "/Width 2 /BitsPerComponent 1 /Mask [1 1]", "\x40", kBlack, kRed},
      {"1 bit, inflated", "/Width 2 /BitsPerComponent 1 /Filter /FlateDecode /Mask [1 1]",
       std::string("\x78\x9c\x73\x00\x00\x00\x41\x00\x41", 9), kBlack, kRed},
      {"1 bit, key of black", "/Width 2 /BitsPerComponent 1 /Mask [0 0]", "\x40", kRed, kWhite},
      // One G4 row of a white then a black pixel.
      {"CCITT, key of white",
       "/Width 2 /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 2 >> /Mask [1 1]", "\x50",
       kRed, kBlack},
      {"CCITT, key of black",
       "/Width 2 /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 2 >> /Mask [0 0]", "\x50",
       kWhite, kRed},
      {"JBIG2, key of white", "/Width 10 /Height 3 /BitsPerComponent 1 /Filter /JBIG2Decode /Mask [1 1]", jbig2, kRed,
       kBlack},
      {"JBIG2, key of black", "/Width 10 /Height 3 /BitsPerComponent 1 /Filter /JBIG2Decode /Mask [0 0]", jbig2, kWhite,
       kRed},
      {"2 bits", "/Width 2 /BitsPerComponent 2 /Mask [3 3]", "\x30", kBlack, kRed},
      {"4 bits", "/Width 2 /BitsPerComponent 4 /Mask [15 15]", "\x0f", kBlack, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage page_source;
    page_source.content = "1 0 0 rg 0 0 50 50 re f q 50 0 0 50 0 0 cm /Im0 Do Q";
    page_source.resources = "/XObject << /Im0 5 0 R >>";
    const std::string height = c.entries.find("/Height") == std::string::npos ? " /Height 1" : "";
    page_source.objects.push_back("<< /Type /XObject /Subtype /Image /ColorSpace /DeviceGray " + c.entries + height +
                                  " /Length " + std::to_string(c.data.size()) + " >>\nstream\n" + c.data +
                                  "\nendstream");
    const auto image = render_test_page(page_source);
    EXPECT_EQ(image.at(10, 25), c.left);
    EXPECT_EQ(image.at(48, 25), c.right);
  }
}

TEST(RasterImages, SoftMaskOnAFinerGridIsStagedAtDeviceResolution) {
  TestPage page_source;
  page_source.content = "q 50 0 0 50 0 0 cm /Im0 Do Q";
  page_source.resources = "/XObject << /Im0 5 0 R >>";
  // A single black sample under a 2 x 1 soft mask that shows only its left half.
  page_source.objects.push_back(
      "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /SMask 6 0 R /Length 1 >>\nstream\n" +
      std::string(1, '\0') + "\nendstream");
  page_source.objects.push_back(
      image_object("/ColorSpace /DeviceGray /BitsPerComponent 8", std::string("\xff") + '\0'));
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(10, 25), kBlack);
  EXPECT_EQ(image.at(40, 25), kWhite);
}

// A square image XObject of `side` x `side` pixels whose every row is `row`.
std::string square_image(std::uint32_t side, const std::string& entries, const std::string& row) {
  std::string data;
  for (std::uint32_t y = 0; y < side; ++y) data += row;
  return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " + std::to_string(side) + " " +
         entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

TEST(RasterImages, MaskMuchLargerThanItsAreaCoversExactlyThatArea) {
  // 1001 columns are averaged in blocks that do not divide them; the mask still ends at the
  // edges of its 40-pixel square.
  TestPage page_source;
  page_source.content = "1 0 0 rg q 40 0 0 40 5 5 cm /Im0 Do Q";
  page_source.resources = "/XObject << /Im0 5 0 R >>";
  page_source.objects.push_back(square_image(1001, "/ImageMask true", std::string(126, '\0')));
  const auto image = render_test_page(page_source);
  for (const auto& [x, y] : {std::pair{5, 5}, {44, 44}, {25, 25}, {5, 44}})
    EXPECT_EQ(image.at(x, y), kRed) << x << "," << y;
  for (const auto& [x, y] : {std::pair{4, 25}, {45, 25}, {25, 4}, {25, 45}}) {
    EXPECT_EQ(image.at(x, y), kWhite) << x << "," << y;
  }
}

TEST(RasterImages, FineStripesOfAMaskShrinkToHalfCoverage) {
  TestPage page_source;
  page_source.content = "1 0 0 rg q 50 0 0 50 0 0 cm /Im0 Do Q";
  page_source.resources = "/XObject << /Im0 5 0 R >>";
  page_source.objects.push_back(square_image(1100, "/ImageMask true", std::string(138, '\xaa')));
  const auto pixel = render_test_page(page_source).at(25, 25);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_NEAR(pixel[1], 128, 6);
  EXPECT_NEAR(pixel[2], 128, 6);
}

TEST(RasterImages, LargeImageAndItsSoftMaskShrinkTogether) {
  // Black samples under a soft mask of the same size that hides the left half.
  TestPage page_source;
  page_source.content = "q 50 0 0 50 0 0 cm /Im0 Do Q";
  page_source.resources = "/XObject << /Im0 5 0 R >>";
  page_source.objects.push_back(
      square_image(400, "/ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 6 0 R", std::string(400, '\0')));
  page_source.objects.push_back(square_image(400, "/ColorSpace /DeviceGray /BitsPerComponent 8",
                                             std::string(200, '\0') + std::string(200, '\xff')));
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(10, 25), kWhite);
  EXPECT_EQ(image.at(40, 25), kBlack);
}

TEST(RasterImages, GreyImagesInRgbShrinkAsTheirGreyTwinsAndColourStaysColour) {
  // Sharp grey steps, shrunk by a factor that is no power of two.
  std::string grey_row;
  for (int x = 0; x < 130; ++x) grey_row += static_cast<char>((x / 7) % 2 ? 30 + x : 220 - x);
  std::string rgb_row;
  for (const char v : grey_row) rgb_row += std::string(3, v);
  const auto shrunk = [](const std::string& image) {
    TestPage page_source;
    page_source.content = "q 37 0 0 37 6 7 cm /Im0 Do Q";
    page_source.resources = "/XObject << /Im0 5 0 R >>";
    page_source.objects.push_back(image);
    return render_test_page(page_source);
  };
  const auto from_grey = shrunk(square_image(130, "/ColorSpace /DeviceGray /BitsPerComponent 8", grey_row));
  const auto from_rgb = shrunk(square_image(130, "/ColorSpace /DeviceRGB /BitsPerComponent 8", rgb_row));
  EXPECT_TRUE(from_grey.pixels == from_rgb.pixels);
  // One blue sample more in every pixel of the last column keeps the image in colour.
  std::string tinted = rgb_row;
  tinted.back() = static_cast<char>(tinted.back() + 40);
  const auto from_tinted = shrunk(square_image(130, "/ColorSpace /DeviceRGB /BitsPerComponent 8", tinted));
  const auto edge = from_tinted.at(42, 25);
  EXPECT_GT(edge[2], edge[0]) << "the blue column";
  EXPECT_EQ(from_tinted.at(20, 25), from_grey.at(20, 25));
}

}  // namespace
}  // namespace quirelet::pdf_raster::test
