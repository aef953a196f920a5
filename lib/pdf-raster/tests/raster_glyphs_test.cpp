// Glyphs on the page device: outline glyphs from their cached outlines, Type 3 glyphs by running
// their glyph procedure nested on the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "raster_fixture.hpp"

namespace quirelet::pdf_raster::test {
namespace {

constexpr std::string_view kSquareShape = "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f";

struct Type3FontSource {
  std::string_view procedure = kSquareShape;
  std::string_view font_matrix = "0.001 0 0 0.001 0 0";
  std::string_view procedure_entries = "";  // more entries of the glyph procedure's dictionary
};

// Font F1 (object 5) draws code 65 with the procedure (object 6); objects from 7 on are the
// caller's.
TestPage type3_page(std::string_view show, const Type3FontSource& font = {}) {
  TestPage page_source;
  page_source.content = "BT /F1 20 Tf 10 10 Td " + std::string(show) + " ET";
  page_source.resources = "/Font << /F1 5 0 R >>";
  page_source.objects.push_back("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [" +
                                std::string(font.font_matrix) +
                                "] /CharProcs << /sq 6 0 R >> /Encoding << /Type /Encoding /Differences [65 /sq] >> "
                                "/FirstChar 65 /LastChar 65 /Widths [1000] >>");
  page_source.objects.push_back("<< /Length " + std::to_string(font.procedure.size()) + " " +
                                std::string(font.procedure_entries) + " >>\nstream\n" + std::string(font.procedure) +
                                "\nendstream");
  return page_source;
}
TestPage type3_page(std::string_view show, std::string_view procedure) {
  return type3_page(show, Type3FontSource{.procedure = procedure});
}

TEST(RasterGlyphs, Type3GlyphProcedureFillsItsSquareInTheTextColour) {
  auto page_source = type3_page("1 0 0 rg (A) Tj");
  const auto image = render_test_page(page_source);
  // Font size 20 at (10, 10): page square 10..30, device rows 20..39.
  EXPECT_EQ(image.at(10, 20), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(image.at(29, 39), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(image.at(30, 25), kWhite);
  EXPECT_EQ(image.at(15, 19), kWhite);
}

struct ColourCase {
  const char* procedure;
  std::array<int, 4> colour;
};

class Type3Colour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Type3Colour, ShapesTakeTheTextColourAndColouredGlyphsTheirOwn) {
  const auto image = render_test_page(type3_page("1 0 0 rg (A) Tj", GetParam().procedure));
  EXPECT_EQ(image.at(20, 30), GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Type3Colour,
                         ::testing::Values(ColourCase{"1000 0 0 0 1000 1000 d1 0 0 1 rg 0 0 1000 1000 re f",
                                                      {255, 0, 0, 255}},
                                           ColourCase{"1000 0 d0 0 0 1 rg 0 0 1000 1000 re f", {0, 0, 255, 255}},
                                           // The first d0 or d1 decides, wherever it stands; neither makes a shape.
                                           ColourCase{"q Q 1000 0 d0 0 0 1 rg 0 0 1000 1000 re f", {0, 0, 255, 255}},
                                           ColourCase{"0 0 1 rg 0 0 1000 1000 re f", {255, 0, 0, 255}}));

TEST(RasterGlyphs, AGlyphProcedureFindsItsOwnResourcesFirst) {
  // The procedure's own XObject /Sq draws a blue square; the font names no such resource.
  auto page_source = type3_page("(A) Tj", {.procedure = "1000 0 d0 /Sq Do", .procedure_entries = "/Resources 7 0 R"});
  const std::string square = "0 0 1 rg 0 0 1000 1000 re f";
  page_source.objects.push_back("<< /XObject << /Sq 8 0 R >> >>");
  page_source.objects.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 1000 1000] /Length " +
                                std::to_string(square.size()) + " >>\nstream\n" + square + "\nendstream");
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(20, 30), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST(RasterGlyphs, AFontMatrixTranslationCountsInThousandthsOfTextSpace) {
  // 0.5 text-space units would be 10 points at size 20; a thousandth of that stays in the pixel.
  const auto image = render_test_page(type3_page("1 0 0 rg (A) Tj", {.font_matrix = "0.001 0 0 0.001 0.5 0"}));
  EXPECT_EQ(image.at(11, 21), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(image.at(28, 38), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(image.at(31, 25), kWhite);
}

struct RenderModeCase {
  const char* mode;
  std::array<int, 4> colour;  // red fill paint, blue stroke paint
};

class Type3RenderModes : public ::testing::TestWithParam<RenderModeCase> {};

TEST_P(Type3RenderModes, StrokingModesRunTheProcedureWithTheStrokePaint) {
  const auto image = render_test_page(type3_page("1 0 0 rg 0 0 1 RG " + std::string(GetParam().mode) + " Tr (A) Tj"));
  EXPECT_EQ(image.at(20, 30), GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(Modes, Type3RenderModes,
                         ::testing::Values(RenderModeCase{"0", {255, 0, 0, 255}}, RenderModeCase{"1", {0, 0, 255, 255}},
                                           RenderModeCase{"2", {0, 0, 255, 255}}, RenderModeCase{"3", kWhite},
                                           RenderModeCase{"5", {0, 0, 255, 255}}));

TEST(RasterGlyphs, ImageMaskInsideAGlyphKeepsItsPlaceDespiteThePaddedBorder) {
  const auto image = render_test_page(type3_page(
      "1 0 0 rg (A) Tj", "1000 0 0 0 1000 1000 d1 q 1000 0 0 1000 0 0 cm BI /IM true /W 1 /H 1 /F /AHx ID 00> EI Q"));
  EXPECT_EQ(image.at(11, 21), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(image.at(28, 38), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(image.at(8, 30), kWhite);
  EXPECT_EQ(image.at(32, 30), kWhite);
  EXPECT_EQ(image.at(20, 18), kWhite);
  EXPECT_EQ(image.at(20, 42), kWhite);
}

int dark_pixels(const Rendered& image) {
  int dark = 0;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) dark += image.at(x, y)[0] < 128 ? 1 : 0;
  }
  return dark;
}

struct ModeCase {
  int mode;
  bool drawn;
};

class OutlineGlyphModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(OutlineGlyphModes, StandardFontGlyphsFollowTheRenderMode) {
  TestPage page_source;
  page_source.content = "BT /F1 40 Tf " + std::to_string(GetParam().mode) + " Tr 5 10 Td (H) Tj ET";
  page_source.resources = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
  const int dark = dark_pixels(render_test_page(page_source));
  if (GetParam().drawn) {
    EXPECT_GT(dark, 50);
  } else {
    EXPECT_EQ(dark, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, OutlineGlyphModes,
                         ::testing::Values(ModeCase{0, true}, ModeCase{1, true}, ModeCase{2, true}, ModeCase{3, false},
                                           ModeCase{7, false}));

TEST(RasterGlyphs, InvisibleRenderModeDrawsNothing) {
  const auto image = render_test_page(type3_page("3 Tr (A) Tj"));
  EXPECT_EQ(image.at(20, 30), kWhite);
}

TEST(RasterGlyphs, GlyphsAdvanceByTheirScaledWidth) {
  // Horizontal scaling 50: two 10-unit wide squares side by side from x = 10 to 30.
  const auto image = render_test_page(type3_page("0 g 50 Tz (AA) Tj"));
  EXPECT_EQ(image.at(12, 30), kBlack);
  EXPECT_EQ(image.at(27, 30), kBlack);
  EXPECT_EQ(image.at(32, 30), kWhite);
}

// The dark pixels of an image, one flag per pixel.
std::vector<bool> dark_mask(const Rendered& image) {
  std::vector<bool> mask;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) mask.push_back(image.at(x, y)[0] < 128);
  }
  return mask;
}

// The same glyphs filled (render mode 0) and used as a clip for a full-page fill (mode 7) under
// a sheared page transform, with horizontal scaling, rise and one glyph shown twice: the fill,
// drawn from the shared outline under the combined glyph and page transform, covers the
// pixels of the clip, whose outline is mapped on its own.
TEST(RasterGlyphs, FilledGlyphsCoverTheirOwnClipShape) {
  const auto page = [](int mode) {
    TestPage page_source;
    page_source.content = "q 1 0 0.3 0.9 2 3 cm BT /F1 14 Tf 130 Tz 3 Ts 0 g " + std::to_string(mode) +
                          " Tr 1 12 Td (HOH) Tj ET" + (mode == 7 ? " -20 -20 100 100 re f" : "") + " Q";
    page_source.resources = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
    return dark_mask(render_test_page(page_source));
  };
  const auto filled = page(0);
  const auto clipped = page(7);
  ASSERT_EQ(filled.size(), clipped.size());
  int dark = 0;
  int mismatched = 0;
  for (std::size_t i = 0; i < filled.size(); ++i) {
    dark += filled[i] ? 1 : 0;
    mismatched += filled[i] != clipped[i] ? 1 : 0;
  }
  EXPECT_GT(dark, 80);
  // Only edge pixels near half coverage may come out differently between the two routes: a
  // filled glyph's coverage comes from the span rasteriser at its kept quarter-pixel position
  // (up to an eighth of a pixel off), a clip's from Cairo in place.
  EXPECT_LE(mismatched, dark / 8) << mismatched << " of " << dark;
}

// Every showing of a shape glyph, at other sizes, places and angles, must come out as the same
// shapes drawn as plain paths.
TEST(RasterGlyphs, Type3ShapesShownAgainMatchTheirShapesDrawnAsPaths) {
  constexpr std::string_view kShape = "0 0 m 800 0 l 400 700 l h 200 100 m 600 100 l 400 500 l h f* 0 600 300 300 re f";
  const std::string procedure = "1000 0 0 0 1000 1000 d1 q 1 0 0 1 100 50 cm " + std::string(kShape) + " Q";
  const auto shown = render_test_page(type3_page(
      "1 0 0 rg (AA) Tj /F1 11 Tf 0.8 0.6 -0.6 0.8 30 20 Tm (A) Tj 0 0 1 rg 1 0 0 1 2 30 Tm (A) Tj", procedure));
  TestPage paths;
  std::string content;
  for (const auto& [colour, m] : {std::pair{"1 0 0", "20 0 0 20 10 10"},
                                  {"1 0 0", "20 0 0 20 30 10"},
                                  {"1 0 0", "8.8 6.6 -6.6 8.8 30 20"},
                                  {"0 0 1", "11 0 0 11 2 30"}})
    content += std::string(colour) + " rg q " + m + " cm 0.001 0 0 0.001 0 0 cm 1 0 0 1 100 50 cm " +
               std::string(kShape) + " Q ";
  paths.content = content;
  const auto drawn = render_test_page(paths);
  ASSERT_EQ(shown.pixels.size(), drawn.pixels.size());
  int worst = 0;
  for (std::size_t i = 0; i < shown.pixels.size(); ++i)
    worst = std::max(worst, std::abs(shown.pixels[i] - drawn.pixels[i]));
  EXPECT_LE(worst, 1);
  EXPECT_EQ(shown.at(20, 30), drawn.at(20, 30));
  EXPECT_NE(drawn.at(20, 30), kWhite) << "the shapes are on the page";
}

// A shape procedure that strokes is run at each showing, and still takes the text's colour.
TEST(RasterGlyphs, Type3ShapesThatStrokeAreRunEachTime) {
  const auto image =
      render_test_page(type3_page("1 0 0 rg (AA) Tj", "1000 0 0 0 1000 1000 d1 100 w 0 500 m 2000 500 l S"));
  EXPECT_EQ(image.at(20, 30), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(image.at(45, 30), (std::array<int, 4>{255, 0, 0, 255})) << "the second showing";
}

// A shape glyph has no colours of its own: its procedure's sampled images and transparency
// groups leave no trace of their own, while text the procedure shows keeps the colour the
// procedure gave it. Object 7 is the procedure's resources; later objects are the case's own.
struct ShapeContentCase {
  const char* name;
  const char* procedure;
  std::vector<std::string> objects;
  std::array<int, 4> colour;
  friend void PrintTo(const ShapeContentCase& c, std::ostream* os) { *os << c.name; }
};

class Type3ShapeContent : public ::testing::TestWithParam<ShapeContentCase> {};

std::string stream_object(std::string_view entries, std::string_view data) {
  return "<< " + std::string(entries) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
         std::string(data) + "\nendstream";
}

TEST_P(Type3ShapeContent, ShapeGlyphsDropImagesAndGroupsButLetTextKeepItsColour) {
  const ShapeContentCase& c = GetParam();
  auto page_source = type3_page("1 0 0 rg (A) Tj", {.procedure = c.procedure, .procedure_entries = "/Resources 7 0 R"});
  for (const std::string& object : c.objects) page_source.objects.push_back(object);
  if (c.objects.empty()) page_source.objects.push_back("<< >>");
  EXPECT_EQ(render_test_page(page_source).at(20, 30), c.colour);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Type3ShapeContent,
    ::testing::Values(
        ShapeContentCase{"SampledImage",
                         "1000 0 0 0 1000 1000 d1 q 1000 0 0 1000 0 0 cm BI /W 1 /H 1 /CS /RGB /BPC 8 /F /AHx ID "
                         "00FF00> EI Q",
                         {},
                         kWhite},
        ShapeContentCase{"TextInItsOwnColour",
                         "1000 0 0 0 1000 1000 d1 0 0 1 rg BT /F2 1000 Tf 0 0 Td (B) Tj ET",
                         {"<< /Font << /F2 8 0 R >> >>",
                          "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                          "/CharProcs << /sq 9 0 R >> /Encoding << /Type /Encoding /Differences [66 /sq] >> "
                          "/FirstChar 66 /LastChar 66 /Widths [1000] >>",
                          stream_object("", kSquareShape)},
                         {0, 0, 255, 255}},
        ShapeContentCase{"TransparencyGroupAtHalfOpacity",
                         "1000 0 0 0 1000 1000 d1 /GS0 gs /Fm Do",
                         {"<< /ExtGState << /GS0 << /ca 0.5 /CA 0.5 >> >> /XObject << /Fm 8 0 R >> >>",
                          stream_object("/Type /XObject /Subtype /Form /BBox [0 0 1000 1000] "
                                        "/Group << /S /Transparency >>",
                                        "0 0 1000 1000 re f")},
                         {255, 0, 0, 255}}),
    [](const ::testing::TestParamInfo<ShapeContentCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quirelet::pdf_raster::test
