// Fills, strokes and clips drawn through the page entry, checked pixel by pixel where the
// result is exact (whole pixels covered or untouched).
#include <gtest/gtest.h>

#include "raster_fixture.hpp"

namespace quirelet::pdf_raster::test {
namespace {

TEST(RasterPaths, FilledRectangleCoversExactlyItsPixels) {
  const auto image = render_test_page({.content = "0 0 1 rg 10 10 20 20 re f"});
  ASSERT_EQ(image.width, 50U);
  ASSERT_EQ(image.height, 50U);
  // Page y 10..30 is device rows 20..39 (y grows downwards).
  const std::array<int, 4> blue{0, 0, 255, 255};
  EXPECT_EQ(image.at(10, 20), blue);
  EXPECT_EQ(image.at(29, 39), blue);
  EXPECT_EQ(image.at(9, 25), kWhite);
  EXPECT_EQ(image.at(30, 25), kWhite);
  EXPECT_EQ(image.at(15, 19), kWhite);
  EXPECT_EQ(image.at(15, 40), kWhite);
}

struct RuleCase {
  const char* op;
  std::array<int, 4> centre;
};

class FillRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(FillRules, NestedSquaresWoundTheSameWay) {
  const std::string content =
      std::string("0 g 10 10 m 40 10 l 40 40 l 10 40 l h 20 20 m 30 20 l 30 30 l 20 30 l h ") + GetParam().op;
  const auto image = render_test_page({.content = content});
  EXPECT_EQ(image.at(25, 25), GetParam().centre);
  EXPECT_EQ(image.at(15, 15), kBlack);
  EXPECT_EQ(image.at(5, 5), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Rules, FillRules, ::testing::Values(RuleCase{"f", kBlack}, RuleCase{"f*", kWhite}));

TEST(RasterPaths, ClipLimitsLaterFillsUntilRestore) {
  const auto image = render_test_page({.content = "q 0 0 25 50 re W n 0 g 0 0 50 50 re f Q 1 0 0 rg 40 0 10 10 re f"});
  EXPECT_EQ(image.at(0, 0), kBlack);
  EXPECT_EQ(image.at(24, 49), kBlack);
  EXPECT_EQ(image.at(25, 0), kWhite);
  EXPECT_EQ(image.at(39, 45), kWhite);
  // After Q the clip is gone: the red square on the right is drawn.
  EXPECT_EQ(image.at(45, 45), (std::array<int, 4>{255, 0, 0, 255}));
}

// A rectangular clip on pixel edges is kept by the fill itself; one that cuts through a column
// of pixels leaves that column partly covered.
TEST(RasterPaths, ClipThroughPixelsShadesItsEdgeColumn) {
  const auto image = render_test_page({.content = "q 0 0 25.5 50 re W n 0 g 0 0 50 50 re f Q"});
  EXPECT_EQ(image.at(24, 10), kBlack);
  const auto edge = image.at(25, 10);
  EXPECT_GT(edge[0], 100);
  EXPECT_LT(edge[0], 156);
  EXPECT_EQ(image.at(26, 10), kWhite);
}

TEST(RasterPaths, RestorePopsOnlyTheClipsOfItsOwnLevel) {
  // Outer clip: the lower-left triangle; inner clip: the left half. After the inner Q only the
  // triangle still clips.
  const auto image = render_test_page(
      {.content = "q 0 0 m 50 0 l 0 50 l h W n q 0 0 25 50 re W n Q 0 g 0 0 50 50 re f Q 1 0 0 rg 45 45 5 5 re f"});
  EXPECT_EQ(image.at(30, 45), kBlack);  // inside the triangle, right of the inner clip
  EXPECT_EQ(image.at(10, 45), kBlack);
  EXPECT_EQ(image.at(40, 10), kWhite);                               // outside the triangle
  EXPECT_EQ(image.at(47, 2), (std::array<int, 4>{255, 0, 0, 255}));  // after the outer Q
}

TEST(RasterPaths, EvenOddClip) {
  const auto image = render_test_page(
      {.content = "10 10 m 40 10 l 40 40 l 10 40 l h 20 20 m 30 20 l 30 30 l 20 30 l h W* n 0 g 0 0 50 50 re f"});
  EXPECT_EQ(image.at(15, 15), kBlack);
  EXPECT_EQ(image.at(25, 25), kWhite);
  EXPECT_EQ(image.at(5, 5), kWhite);
}

TEST(RasterPaths, StrokeWidthInDevicePixels) {
  // A 4-unit line along page y = 25 covers device rows 23..26.
  const auto image = render_test_page({.content = "0 G 4 w 0 25 m 50 25 l S"});
  for (std::uint32_t row = 23; row <= 26; ++row) EXPECT_EQ(image.at(25, row), kBlack) << row;
  EXPECT_EQ(image.at(25, 22), kWhite);
  EXPECT_EQ(image.at(25, 27), kWhite);
}

TEST(RasterPaths, DashedStrokeLeavesGaps) {
  const auto image = render_test_page({.content = "0 G 4 w [10] 0 d 0 25 m 50 25 l S"});
  EXPECT_EQ(image.at(5, 24), kBlack);
  EXPECT_EQ(image.at(15, 24), kWhite);
  EXPECT_EQ(image.at(25, 24), kBlack);
}

TEST(RasterPaths, UnusableDashArraysDrawSolidLines) {
  for (const char* dash : {"[3 -1] 0 d", "[0 0] 0 d"}) {
    const auto image = render_test_page({.content = std::string("0 G 4 w ") + dash + " 0 25 m 50 25 l S"});
    for (std::uint32_t x = 0; x < 50; x += 7) EXPECT_EQ(image.at(x, 24), kBlack) << dash << " x=" << x;
  }
}

TEST(RasterPaths, ZeroWidthStrokeIsStillOnePixelWide) {
  const auto image = render_test_page({.content = "0 G 0 w 0 25 m 50 25 l S"});
  int darkened = 0;
  for (std::uint32_t row = 22; row <= 27; ++row) darkened += image.at(25, row)[0] < 255 ? 1 : 0;
  EXPECT_GE(darkened, 1);
  EXPECT_LE(darkened, 2);
}

TEST(RasterPaths, FlatFillBecomesHairline) {
  const auto image = render_test_page({.content = "0 g 0 25 50 0.001 re f"});
  int darkened = 0;
  for (std::uint32_t row = 0; row < 50; ++row) darkened += image.at(25, row)[0] < 255 ? 1 : 0;
  EXPECT_GE(darkened, 1);
  EXPECT_LE(darkened, 2);
}

TEST(RasterPaths, GreyIsQuantisedToEightBits) {
  const auto image = render_test_page({.content = "0.5 g 0 0 50 50 re f"});
  EXPECT_EQ(image.at(25, 25), (std::array<int, 4>{128, 128, 128, 255}));
}

// Two fills side by side, the second changing only one of space, components or alpha: each
// half shows its own colour, so nothing of the first colour carries over to the second.
struct ColourChangeCase {
  const char* label;
  const char* second;  // sets the second fill's colour
  std::array<int, 4> right;
};

class ConsecutiveColours : public ::testing::TestWithParam<ColourChangeCase> {};

TEST_P(ConsecutiveColours, EachFillGetsItsOwnColour) {
  TestPage page_source;
  page_source.content = std::string("0 0 0 rg 0 0 25 50 re f ") + GetParam().second + " 25 0 25 50 re f";
  page_source.resources =
      "/ColorSpace << /Red [/Indexed /DeviceRGB 0 <FF0000>] >> /ExtGState << /Half << /ca 0.5 >> >>";
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(10, 25), kBlack) << GetParam().label;
  EXPECT_EQ(image.at(40, 25), GetParam().right) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ConsecutiveColours,
    ::testing::Values(ColourChangeCase{"components", "0 0 1 rg", {0, 0, 255, 255}},
                      ColourChangeCase{"same components, other space", "/Red cs 0 sc", {255, 0, 0, 255}},
                      ColourChangeCase{"same colour, other alpha", "/Half gs", {127, 127, 127, 255}},
                      ColourChangeCase{"same colour again", "0 0 0 rg", kBlack}));

}  // namespace
}  // namespace quirelet::pdf_raster::test
