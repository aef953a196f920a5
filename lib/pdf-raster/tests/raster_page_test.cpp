// The page entry: output size, rotation, the buffer check and the annotation pass.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "raster_fixture.hpp"

namespace quirelet::pdf_raster::test {
namespace {

// Builds small PDFs in memory, renders them and checks the size or chosen pixels of the result.
// Pages go through render_test_page, or render_document where a test sets its own raster or
// interpreter settings; the size and buffer-length tests open the document themselves and call the
// library directly. Pixel rows count from the top while page content counts y from the bottom, so
// on the 50-unit page y 0..10 is rows 40..49. Annotation tests refer to objects by number: the
// first one pushed into TestPage::objects is 5 and the next 6, so the push order must match the
// references.
const std::array<int, 4> kYellow{255, 255, 0, 255};

std::string big_page(std::string_view extra) {
  return build_pdf({.content = "", .page_extra = "/MediaBox [0 0 600 800] " + std::string(extra)});
}

struct SizeCase {
  const char* page_extra;
  std::uint32_t height;
};

class OutputSize : public ::testing::TestWithParam<SizeCase> {};

// Width is set and height is left unset, so the height comes from the scale and not from the
// aspect ratio: 800 * 2 = 1600, where keeping the proportions of a 300-pixel width would give 400.
// With /Rotate 90 the page's 600-unit side becomes the height, giving 1200.
TEST_P(OutputSize, GivenWidthAndComputedHeight) {
  auto document =
      pdf_syntax::SyntaxDocument::open(base::SharedBytes(testing::byte_vector(big_page(GetParam().page_extra))), {});
  ASSERT_TRUE(document.has_value());
  RasterSettings raster;
  raster.width = 300;
  raster.scale_x = raster.scale_y = 2;
  const auto size = output_size(document->pages().front(), raster);
  EXPECT_EQ(size[0], 300U);
  EXPECT_EQ(size[1], GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Rotation, OutputSize, ::testing::Values(SizeCase{"", 1600}, SizeCase{"/Rotate 90", 1200}));

// The square at the page origin fills columns 0..9 of rows 40..49 when upright. A clockwise
// quarter turn carries it to rows 0..9, and the old place must then be white, which rules out a
// square drawn in both.
TEST(RasterPage, QuarterTurnPutsTheBottomLeftCornerAtTheTopLeft) {
  const auto upright = render_test_page({.content = "0 g 0 0 10 10 re f"});
  EXPECT_EQ(upright.at(5, 45), kBlack);
  const auto turned = render_test_page({.content = "0 g 0 0 10 10 re f", .page_extra = "/Rotate 90"});
  EXPECT_EQ(turned.at(5, 5), kBlack);
  EXPECT_EQ(turned.at(5, 45), kWhite);
}

TEST(RasterPage, OffsetSelectsATileOfThePage) {
  RasterSettings raster;
  raster.width = 20;
  raster.height = 20;
  // The tile shows columns 0..19 and rows 30..49 of the page. The square's rows 40..49 therefore
  // become tile rows 10..19: tile pixel (5, 15) is page pixel (5, 45), inside it, and (5, 5) is
  // page pixel (5, 35), above it.
  raster.offset = {0, 30};
  const auto tile = render_document(build_pdf({.content = "0 g 0 0 10 10 re f"}), raster);
  EXPECT_EQ(tile.at(5, 15), kBlack);
  EXPECT_EQ(tile.at(15, 15), kWhite);
  EXPECT_EQ(tile.at(5, 5), kWhite);
}

// One mark covers columns 0..4 and the other 32790..32799, so the two ends of the row each have a
// shape to find. The white probes between them catch a mark repeated or shifted when the tiles are
// put together.
TEST(RasterPage, TargetsWiderThanOneSurfaceAreDrawnInTiles) {
  const auto wide =
      build_pdf({.content = "0 g 32790 0 10 1 re f 0 0 5 1 re f", .page_extra = "/MediaBox [0 0 32800 1]"});
  const auto image = render_document(wide);
  ASSERT_EQ(image.width, 32800U);
  ASSERT_EQ(image.height, 1U);
  EXPECT_EQ(image.at(2, 0), kBlack);
  EXPECT_EQ(image.at(100, 0), kWhite);
  EXPECT_EQ(image.at(16390, 0), kWhite);
  EXPECT_EQ(image.at(32766, 0), kWhite);
  EXPECT_EQ(image.at(32795, 0), kBlack);
}

TEST(RasterPage, WrongBufferLengthLeavesTheBufferUntouched) {
  auto document = pdf_syntax::SyntaxDocument::open(
      base::SharedBytes(testing::byte_vector(build_pdf({.content = "0 g 0 0 50 50 re f"}))), {});
  ASSERT_TRUE(document.has_value());
  // One byte short of a full RGBA page. The content would paint the whole page opaque black, whose
  // bytes are 0 and 255, so a single written pixel would replace some of the 7s.
  std::vector<std::uint8_t> pixels(kSide * kSide * 4 - 1, 7);
  auto cache = new_render_cache();
  render_page_with_annotations(document->pages().front(), cache, pdf_interpret::InterpreterSettings::make_default(),
                               RasterSettings{}, pixels);
  EXPECT_TRUE(std::ranges::all_of(pixels, [](std::uint8_t v) { return v == 7; }));
}

TEST(RasterPage, BackgroundColourFillsTheBuffer) {
  RasterSettings raster;
  // Alpha is zero too, so an empty page must stay fully transparent and not be forced opaque.
  raster.background = {0, 0, 0, 0};
  const auto image = render_document(build_pdf({}), raster);
  EXPECT_EQ(image.at(25, 25), (std::array<int, 4>{0, 0, 0, 0}));
}

// Far to the right of the page, 2^26 pixels plus a few: in 26.6 or 24.8 fixed point that wraps
// around to a few pixels from the left edge.
class FarOffPage : public ::testing::TestWithParam<const char*> {};

TEST_P(FarOffPage, DrawsNothingOntoThePage) {
  // The square in the bottom left corner is a control: it shows that fills still work, so the
  // white probe can't come from a page that failed to draw.
  const auto image = render_test_page({.content = std::string("0 g 0 0 2 2 re f 48 48 2 2 re f ") + GetParam()});
  EXPECT_EQ(image.at(0, 49), kBlack);
  EXPECT_EQ(image.at(15, 25), kWhite);
}

// Each drawing would land on pixel (15, 25) if its x wrapped. 67108874 is 2^26 + 10, and 2^26 * 64
// is 2^32, which is 0 in 32 bits, leaving x = 10. The second gets there through the matrix, and
// the third is a line that would run from (10, 10) to (20, 40).
INSTANTIATE_TEST_SUITE_P(Drawings, FarOffPage,
                         ::testing::Values("67108874 20 10 10 re f", "1 0 0 1 67108864 0 cm 10 20 10 10 re f",
                                           "0 G 4 w 67108874 10 m 67108884 40 l S"));

// Shapes partly on the page with points that far off: what lands on the page is drawn as if
// the rasterisers had no limit.
struct FarCase {
  const char* name;
  const char* content;
  std::vector<std::array<std::uint32_t, 3>> pixels;  // x, y from the top, 1 for black or 0 for white
};

class ReachingFarOffPage : public ::testing::TestWithParam<FarCase> {};

TEST_P(ReachingFarOffPage, DrawsWhatLandsOnThePage) {
  const auto& c = GetParam();
  const auto image = render_test_page({.content = c.content});
  for (const auto& [x, y, black] : c.pixels) {
    EXPECT_EQ(image.at(x, y), black ? kBlack : kWhite) << c.name << " at " << x << ", " << y;
  }
}

// The first rectangle and the clip reach from -67108800 to 67108900, so they cover the page. The
// sliver's left edge moves over two million units right per unit of height, so it leaves the page
// almost at once and the probes above stay white. In the closed stroke the edge back to (10, 40)
// is nearly level on the page, leaving the inside at (30, 25) white.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ReachingFarOffPage,
    ::testing::Values(FarCase{"rectangle wider than the range on both sides",
                              "0 g -67108800 0 134217700 50 re f",
                              {{2, 2, 1}, {25, 25, 1}, {47, 47, 1}}},
                      FarCase{"a hole in it, even-odd",
                              "0 g -67108800 0 134217700 50 re 20 20 10 10 re f*",
                              {{5, 5, 1}, {25, 25, 0}, {45, 45, 1}}},
                      // On the page the triangle is thinner than a pixel.
                      FarCase{"sliver", "0 g 10 10 m 40 10 l 67108874 40 l h f", {{15, 35, 0}, {12, 25, 0}}},
                      FarCase{"curve bulging off the page",
                              "0 g 10 10 m 67108874 10 67108874 40 10 40 c h f",
                              {{30, 25, 1}, {45, 20, 1}, {5, 25, 0}}},
                      FarCase{"clip",
                              "-67108800 -67108800 134217700 134217700 re W n 0 g 0 0 50 50 re f",
                              {{1, 1, 1}, {25, 25, 1}, {48, 48, 1}}},
                      FarCase{"stroke running off the page",
                              "0 G 4 w 10 25 m 67108874 25 l S",
                              {{30, 25, 1}, {48, 25, 1}, {5, 25, 0}, {30, 10, 0}}},
                      FarCase{"closed stroke with a corner on the page",
                              "0 G 4 w 0 j 10 10 m 67108874 10 l 10 40 l h S",
                              {{10, 40, 1}, {30, 40, 1}, {10, 25, 1}, {30, 25, 0}}}));

// There is no appearance stream, so the drawing has to come from QuadPoints and C. The %s marks
// where a case adds its own entries.
constexpr std::string_view kHighlight =
    "<< /Type /Annot /Subtype /Highlight /Rect [10 10 40 40] /QuadPoints [10 40 40 40 10 10 40 10] /C [1 1 0] %s >>";

std::string highlight(std::string_view extra) {
  std::string body(kHighlight);
  // The placeholder must stay in the template: without it find returns npos and replace throws
  // std::out_of_range.
  body.replace(body.find("%s"), 2, extra);
  return body;
}

struct HighlightCase {
  const char* extra;
  bool drawn;
};

class HighlightFallback : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(HighlightFallback, QuadPointsFilledWithMultiply) {
  TestPage page_source;
  page_source.page_extra = "/Annots [5 0 R]";
  page_source.objects.push_back(highlight(GetParam().extra));
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(25, 25), GetParam().drawn ? kYellow : kWhite);
  EXPECT_EQ(image.at(5, 5), kWhite);
}

// Flag values 2 (hidden) and 32 (no view) suppress the highlight, while 1 (invisible) doesn't, as
// it concerns annotation types the reader doesn't know. An opacity below 0 draws nothing and one
// above 1 paints at full strength.
INSTANTIATE_TEST_SUITE_P(Annotations, HighlightFallback,
                         ::testing::Values(HighlightCase{"", true}, HighlightCase{"/F 2", false},
                                           HighlightCase{"/F 32", false}, HighlightCase{"/F 1", true},
                                           HighlightCase{"/CA -1", false}, HighlightCase{"/CA 1.5", true}));

// C takes one, three or four numbers for grey, RGB or CMYK. Two fit none of these, so the
// highlight is left out and no default colour steps in.
TEST(RasterAnnotations, TwoNumberColourDrawsNothing) {
  TestPage page_source;
  page_source.page_extra = "/Annots [5 0 R]";
  page_source.objects.push_back(
      "<< /Type /Annot /Subtype /Highlight /Rect [10 10 40 40] /QuadPoints [10 40 40 40 10 10 40 10] /C [1 1] >>");
  EXPECT_EQ(render_test_page(page_source).at(25, 25), kWhite);
}

TEST(RasterAnnotations, AppearanceIsFittedIntoRect) {
  TestPage page_source;
  page_source.page_extra = "/Annots [5 0 R]";
  page_source.objects.push_back("<< /Type /Annot /Subtype /Square /Rect [10 10 40 40] /AP << /N 6 0 R >> >>");
  // The 10 x 10 BBox is scaled by 3 to fill the 30 x 30 Rect, so black spans pixels 10..39 and the
  // probes at 9 and 40 sit just outside. Length is the exact byte count of the drawing line and
  // must change with it.
  page_source.objects.push_back(
      "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 18 >>\nstream\n0 g 0 0 10 10 re f\nendstream");
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(10, 10), kBlack);
  EXPECT_EQ(image.at(39, 39), kBlack);
  EXPECT_EQ(image.at(9, 25), kWhite);
  EXPECT_EQ(image.at(40, 25), kWhite);

  auto settings = pdf_interpret::InterpreterSettings::make_default();
  settings.render_annotations = false;  // annotations off
  EXPECT_EQ(render_document(build_pdf(page_source), {}, settings).at(25, 25), kWhite);
  // Annotations must be back on here, or the white pixel would only repeat the previous check. A
  // Square is neither a link nor a widget, so the filter drops it.
  settings.render_annotations = true;
  settings.links_and_widgets_only = true;  // only links and widgets
  EXPECT_EQ(render_document(build_pdf(page_source), {}, settings).at(25, 25), kWhite);
}

// The annotation's own OC entry: a group the reader turned off hides it, and so does a
// membership dictionary over that group; the same annotation shows with the group on.
TEST(RasterAnnotations, AnnotationOfAHiddenLayerIsNotDrawn) {
  // The last case turns the group off for an annotation without an OC entry, which must still
  // show: the override reaches only what belongs to the group.
  const struct {
    const char* name;
    const char* oc;
    bool hide_group;
    bool drawn;
  } cases[] = {
      {"group on", "/OC 6 0 R", false, true},
      {"group turned off", "/OC 6 0 R", true, false},
      {"membership over the group turned off", "/OC << /Type /OCMD /OCGs [6 0 R] >>", true, false},
      {"no OC entry", "", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPage page_source;
    page_source.page_extra = "/Annots [5 0 R]";
    page_source.objects.push_back(highlight(c.oc));
    page_source.objects.push_back("<< /Type /OCG /Name (Notes) >>");
    auto settings = pdf_interpret::InterpreterSettings::make_default();
    // The override names object 6, generation 0, which is the group only because it is pushed
    // second, after the highlight.
    if (c.hide_group)
      settings.ocg_overrides = std::make_shared<const std::vector<pdf_interpret::LayerOverride>>(
          std::vector<pdf_interpret::LayerOverride>{{6, 0, false}});
    EXPECT_EQ(render_document(build_pdf(page_source), {}, settings).at(25, 25), c.drawn ? kYellow : kWhite);
  }
}

// The null ends the walk and is not skipped: the highlight before it is drawn, and the valid one
// after it leaves its area at the top right white.
TEST(RasterAnnotations, NullInAnnotsEndsThePass) {
  TestPage page_source;
  page_source.page_extra = "/Annots [5 0 R null 6 0 R]";
  page_source.objects.push_back(
      "<< /Type /Annot /Subtype /Highlight /Rect [0 0 20 20] /QuadPoints [0 20 20 20 0 0 20 0] /C [1 1 0] >>");
  page_source.objects.push_back(
      "<< /Type /Annot /Subtype /Highlight /Rect [30 30 50 50] /QuadPoints [30 50 50 50 30 30 50 30] /C [1 1 0] >>");
  const auto image = render_test_page(page_source);
  EXPECT_EQ(image.at(10, 40), kYellow);
  EXPECT_EQ(image.at(40, 10), kWhite);
}

}  // namespace
}  // namespace quirelet::pdf_raster::test
