// Shadings and tiling patterns painted through the page entry, checked at chosen pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../src/pattern_paint.hpp"
#include "raster_fixture.hpp"

namespace quirelet::pdf_raster::test {
namespace {

using Rgba = std::array<int, 4>;
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

constexpr std::string_view kRedToBlue = "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

void expect_near(const Rgba& actual, const Rgba& expected, int tolerance, const char* where) {
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << where << " channel " << i;
}

// A page that paints shading /Sh0 (defined by `shading`) with the sh operator.
TestPage shading_page(const std::string& shading, std::string content = "/Sh0 sh") {
  return {.content = std::move(content), .resources = "/Shading << /Sh0 " + shading + " >>"};
}

std::string axial(std::string_view extra) {
  return "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 0 40 0] " + std::string(kRedToBlue) + " " +
         std::string(extra) + " >>";
}

struct ExtendCase {
  const char* extend;
  Rgba left;   // device x 5, before the axis starts
  Rgba right;  // device x 45, after it ends
};

class AxialExtend : public ::testing::TestWithParam<ExtendCase> {};

TEST_P(AxialExtend, PaintsBeyondTheAxisOnlyWhereExtended) {
  const auto image = render_test_page(shading_page(axial(GetParam().extend)));
  EXPECT_EQ(image.at(5, 25), GetParam().left);
  EXPECT_EQ(image.at(45, 25), GetParam().right);
  // Pixel centre 25.5 lies at t = 15.5 / 30 along the axis.
  const int blue = static_cast<int>(std::trunc(15.5 / 30 * 255 + 0.5));
  expect_near(image.at(25, 25), {255 - blue, 0, blue, 255}, 1, "middle");
  // One sample per device pixel: the colour grows along x and is the same down a column.
  EXPECT_EQ(image.at(25, 3), image.at(25, 47));
  EXPECT_LT(image.at(20, 25)[2], image.at(30, 25)[2]);
}

INSTANTIATE_TEST_SUITE_P(Extend, AxialExtend,
                         ::testing::Values(ExtendCase{"", kWhite, kWhite},
                                           ExtendCase{"/Extend [true false]", kRed, kWhite},
                                           ExtendCase{"/Extend [true true]", kRed, kBlue}));

TEST(RasterShadings, RadialFillsItsDiscAndExtendsOutward) {
  const std::string disc =
      "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [25 25 0 25 25 20] /Function << /FunctionType 2 "
      "/Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] /N 1 >> ";
  const auto plain = render_test_page(shading_page(disc + ">>"));
  // Pixel centre (25.5, 24.5) is sqrt(0.5) from the centre: t = sqrt(0.5) / 20.
  const int blue = static_cast<int>(std::trunc(std::sqrt(0.5) / 20 * 255 + 0.5));
  expect_near(plain.at(25, 24), {0, 255 - blue, blue, 255}, 1, "centre");
  EXPECT_EQ(plain.at(1, 1), kWhite);  // outside the outer circle
  const auto extended = render_test_page(shading_page(disc + "/Extend [false true] >>"));
  EXPECT_EQ(extended.at(1, 1), kBlue);
}

TEST(RasterShadings, ShadingPatternFillsOnlyThePathWithItsBackgroundOutsideTheAxis) {
  TestPage page{.content = "/Pattern cs /P0 scn 0 0 25 50 re f",
                .resources = "/Pattern << /P0 << /PatternType 2 /Shading " + axial("/Background [0 1 0]") + " >> >>"};
  const auto image = render_test_page(page);
  EXPECT_EQ(image.at(5, 25), kGreen);   // inside the path, before the axis: the Background
  EXPECT_EQ(image.at(30, 25), kWhite);  // outside the path
  EXPECT_GT(image.at(20, 25)[2], 0);
  EXPECT_GT(image.at(20, 25)[0], image.at(20, 25)[2]);
}

TEST(RasterShadings, PatternMatrixMovesTheShading) {
  TestPage page{.content = "/Pattern cs /P0 scn 0 0 50 50 re f",
                .resources = "/Pattern << /P0 << /PatternType 2 /Matrix [1 0 0 1 -10 0] /Shading " +
                             axial("/Extend [true true]") + " >> >>"};
  const auto image = render_test_page(page);
  // The axis now runs from x 0 to 30.
  EXPECT_EQ(image.at(35, 25), kBlue);
  EXPECT_GT(image.at(5, 25)[0], 200);
}

TEST(RasterShadings, BBoxClipsTheShading) {
  const auto image = render_test_page(shading_page(axial("/Extend [true true] /BBox [0 0 20 50]")));
  EXPECT_EQ(image.at(5, 25), kRed);
  EXPECT_EQ(image.at(30, 25), kWhite);
}

TEST(RasterShadings, HalfOpaqueShadingBlendsWithThePage) {
  TestPage page = shading_page(axial("/Extend [true true]"), "/G0 gs /Sh0 sh");
  page.resources += " /ExtGState << /G0 << /ca 0.5 >> >>";
  const auto image = render_test_page(page);
  // Red at alpha 0.5 over white: 128 premultiplied red plus half the white.
  expect_near(image.at(2, 25), {255, 127, 127, 255}, 1, "left");
}

TEST(RasterShadings, StrokedPathGetsTheShadingAlongItsWidth) {
  TestPage page{.content = "/Pattern CS /P0 SCN 6 w 25 0 m 25 50 l S",
                .resources = "/Pattern << /P0 << /PatternType 2 /Shading " + axial("/Extend [true true]") + " >> >>"};
  const auto image = render_test_page(page);
  // The stroke spans x 22..28; both edges take their own column's colour.
  EXPECT_GT(image.at(22, 25)[0], image.at(27, 25)[0]);
  EXPECT_EQ(image.at(20, 25), kWhite);
}

// Three vertices (flag, x, y, r, g, b as bytes) of a free-form triangle mesh, in hex.
TEST(RasterShadings, TriangleMeshInterpolatesItsVertexColours) {
  const std::string data = "00 00 00 FF 00 00  00 FF 00 00 FF 00  00 00 FF 00 00 FF>";
  const std::string mesh =
      "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
      "/Decode [0 50 0 50 0 1 0 1 0 1] /Filter /ASCIIHexDecode /Length " +
      std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  TestPage page = shading_page("5 0 R");
  page.objects.push_back(mesh);
  const auto image = render_test_page(page);
  // Page (0,0) red, (50,0) green, (0,50) blue; device rows run downwards.
  const auto near_red = image.at(2, 47);
  EXPECT_GT(near_red[0], 200);
  const auto near_green = image.at(46, 48);
  EXPECT_GT(near_green[1], 200);
  const auto near_blue = image.at(1, 3);
  EXPECT_GT(near_blue[2], 200);
  EXPECT_EQ(image.at(45, 5), kWhite);  // beyond the hypotenuse
}

// A 10 x 10 cell with its lower-left quarter filled by `cell`, tiled over the whole page.
TestPage tiling_page(int paint_type, std::string_view cell, std::string use, std::string extra_resources = {}) {
  TestPage page;
  page.content = std::move(use);
  page.resources = "/Pattern << /P0 5 0 R >> /ColorSpace << /CS0 [/Pattern /DeviceRGB] >> " + extra_resources;
  page.objects.push_back("<< /PatternType 1 /PaintType " + std::to_string(paint_type) +
                         " /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << /Pattern << /P0 5 0 R "
                         ">> >> /Length " +
                         std::to_string(cell.size()) + " >>\nstream\n" + std::string(cell) + "\nendstream");
  return page;
}

constexpr std::string_view kRedQuarter = "1 0 0 rg 0 0 5 5 re f";

TEST(RasterTiling, ColouredCellRepeatsAcrossThePage) {
  const auto image = render_test_page(tiling_page(1, kRedQuarter, "/Pattern cs /P0 scn 0 0 50 50 re f"));
  // Page (x, y) is device (x, 49 - y).
  EXPECT_EQ(image.at(2, 47), kRed);
  EXPECT_EQ(image.at(7, 42), kWhite);
  EXPECT_EQ(image.at(12, 47), kRed);
  EXPECT_EQ(image.at(42, 7), kRed);
  EXPECT_EQ(image.at(47, 2), kWhite);
}

TEST(RasterTiling, ColouredCellIgnoresTheFillAlpha) {
  const auto image = render_test_page(
      tiling_page(1, kRedQuarter, "/G0 gs /Pattern cs /P0 scn 0 0 50 50 re f", "/ExtGState << /G0 << /ca 0.5 >> >>"));
  EXPECT_EQ(image.at(2, 47), kRed);
}

struct UncolouredCase {
  const char* use;
  Rgba colour;
};

class UncolouredTiling : public ::testing::TestWithParam<UncolouredCase> {};

TEST_P(UncolouredTiling, CellPaintsInTheColourGivenWithThePattern) {
  const auto image = render_test_page(tiling_page(2, kRedQuarter, GetParam().use));
  EXPECT_EQ(image.at(2, 47), GetParam().colour);
  EXPECT_EQ(image.at(7, 42), kWhite);
}

INSTANTIATE_TEST_SUITE_P(
    FillAndStroke, UncolouredTiling,
    ::testing::Values(UncolouredCase{"/CS0 cs 0 0 1 /P0 scn 0 0 50 50 re f", kBlue},
                      UncolouredCase{"/CS0 CS 0 1 0 /P0 SCN /CS0 cs 0 0 1 /P0 scn 20 w 0 0 m 50 0 l S", kGreen}));

TEST(RasterTiling, SelfReferencingCellStopsAtTheNestingLimit) {
  // The cell fills its upper-right quarter with itself; the recursion ends at depth 17.
  const auto image = render_test_page(
      tiling_page(1, "1 0 0 rg 0 0 5 5 re f /Pattern cs /P0 scn 5 5 5 5 re f", "/Pattern cs /P0 scn 0 0 50 50 re f"));
  EXPECT_EQ(image.at(2, 47), kRed);
  EXPECT_EQ(image.at(2, 42), kWhite);
}

TEST(RasterTiling, CellMatchesTheDrawnScale) {
  // At 4x the cell is rendered with 40 x 40 pixels: its quarter boundary stays sharp.
  RasterSettings raster;
  raster.scale_x = 4;
  raster.scale_y = 4;
  const auto image =
      render_document(build_pdf(tiling_page(1, kRedQuarter, "/Pattern cs /P0 scn 0 0 50 50 re f")), raster);
  ASSERT_EQ(image.width, 200U);
  EXPECT_EQ(image.at(19, 199), kRed);
  EXPECT_EQ(image.at(20, 199), kWhite);
  EXPECT_EQ(image.at(19, 180), kRed);
  EXPECT_EQ(image.at(19, 179), kWhite);
}

struct ScaleCase {
  float scale;
  float extent;
  float step;
  float expected;
};

class CellScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CellScale, KeepsTheCellWithinItsPixelBounds) {
  const auto& c = GetParam();
  EXPECT_FLOAT_EQ(cell_scale(c.scale, c.extent, c.step), c.expected);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(Bounds, CellScale,
                         ::testing::Values(ScaleCase{10000, 1, 1, 3000},     // huge scale: 3000-pixel cell
                                           ScaleCase{1, 0.01F, 0.01F, 100},  // thin box: one pixel wide
                                           ScaleCase{1, 0.01F, 100, 30},     // but the step caps it
                                           ScaleCase{2, 10, 10, 2},          // ordinary: unchanged
                                           ScaleCase{0, 10, 10, 0.1F},       // zero scale: one pixel
                                           ScaleCase{1, 10, kNaN, 1},        // NaN step: no cap
                                           ScaleCase{5, 10, -1000, 3}));     // negative step caps too

}  // namespace
}  // namespace quirelet::pdf_raster::test
