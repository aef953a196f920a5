// The page view's arithmetic: fit zooms, page rectangles of each layout, scroll offsets after
// navigation, zoom steps and zooming onto a rectangle.
#include "page_view/page_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "page_view/page_navigation.hpp"

namespace quirelet::gui {
namespace {

// An extent is in PDF points, and a zoom of 1 draws 4/3 pixels per point, so this page measures
// about 793.33 x 1122.67 pixels at zoom 1.
constexpr PageExtent kA4{595, 842};

// Rotation, cover page and current page keep their defaults here; a test that needs one sets it on
// the returned input before laying out.
LayoutInput input_of(const std::vector<PageExtent>& pages, PageLayout layout, float vw = 1000, float vh = 800) {
  LayoutInput in;
  in.pages = pages;
  in.layout = layout;
  in.viewport_width = vw;
  in.viewport_height = vh;
  return in;
}

TEST(PageLayout, FitModesChooseTheZoomOfTheirRule) {
  const std::vector<PageExtent> a4(3, kA4);
  const std::vector<PageExtent> empty_pages(2, PageExtent{0, 0});
  struct Case {
    const char* name;
    std::vector<PageExtent> pages;
    PageLayout layout;
    FitMode mode;
    float vw;
    float vh;
    float expected;
  };
  // The numerators are the viewport less its margins: 1000 - 2 * 70 = 860 across, 800 - 2 * 28 =
  // 744 down, and 860 - 14 = 846 for two pages with a gap between them. A viewport 200 wide would
  // leave 60, so the floor of 100 applies. For the page fit, 860 / 793.33 is about 1.084 and 744 /
  // 1122.67 about 0.663, so the height decides.
  const Case cases[] = {
      {"fit width", a4, PageLayout::Continuous, FitMode::Width, 1000, 800, 860.0F / (595 * 4.0F / 3)},
      {"two-up fit width", a4, PageLayout::TwoUp, FitMode::Width, 1000, 800, 846.0F / (2 * 595 * 4.0F / 3)},
      {"narrow viewport fits against 100", a4, PageLayout::Continuous, FitMode::Width, 200, 800,
       100.0F / (595 * 4.0F / 3)},
      {"fit page takes the smaller", a4, PageLayout::Continuous, FitMode::Page, 1000, 800, 744.0F / (842 * 4.0F / 3)},
      {"fit height", a4, PageLayout::Continuous, FitMode::Height, 1000, 800, 744.0F / (842 * 4.0F / 3)},
      {"pages of no size end at the largest zoom", empty_pages, PageLayout::Continuous, FitMode::Width, 1000, 800, 64},
      {"custom keeps the zoom", a4, PageLayout::Continuous, FitMode::Custom, 1000, 800, 2.5F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case passes 2.5 as the present zoom, but only the custom mode may hand it back; the
    // other modes must work out their own.
    EXPECT_NEAR(fit_zoom(c.mode, 2.5F, input_of(c.pages, c.layout, c.vw, c.vh)), c.expected, 1e-4);
  }
}

TEST(PageLayout, AQuarterTurnSwapsWidthAndHeightInFitAndLayout) {
  const std::vector<PageExtent> pages{kA4};
  LayoutInput in = input_of(pages, PageLayout::Continuous);
  // After a quarter turn the 842 side lies across the view, so the zoom is 860 / 1122.67, about
  // 0.766, and the page becomes 860 wide and about 607.7 high.
  in.view_rotation = 90;
  const float zoom = fit_zoom(FitMode::Width, 1, in);
  EXPECT_NEAR(zoom, 860.0F / (842 * 4.0F / 3), 1e-4);
  const PageLayoutResult layout = lay_out_pages(in, zoom);
  EXPECT_NEAR(layout.rects[0].width(), 860, 0.01);
  EXPECT_NEAR(layout.rects[0].height(), 595 * zoom * 4.0F / 3, 0.01);
}

TEST(PageLayout, ContinuousPagesStackWithGapsAndStartAtTheMinimumLeftEdge) {
  const std::vector<PageExtent> pages(3, kA4);
  const LayoutInput in = input_of(pages, PageLayout::Continuous);
  const float zoom = fit_zoom(FitMode::Width, 1, in);
  const PageLayoutResult layout = lay_out_pages(in, zoom);
  ASSERT_EQ(layout.rects.size(), 3u);
  // The fitted page fills the width between the 70 pixel margins. It is about 1217 high, so page 0
  // runs from 28 to 1245 and page 1 starts at 1259.
  EXPECT_NEAR(layout.rects[0].x0, 70, 0.01);
  EXPECT_NEAR(layout.rects[0].width(), 860, 0.01);
  EXPECT_FLOAT_EQ(layout.rects[0].y0, 28);
  EXPECT_NEAR(layout.rects[1].y0, layout.rects[0].y1 + 14, 0.01);
  EXPECT_NEAR(layout.content_height, layout.rects[2].y1 + 28, 0.01);
  // Candidates are zero-based page indices. All three are listed although the 800 pixel viewport
  // is shorter than one page.
  EXPECT_EQ(layout.candidates, (std::vector<std::uint64_t>{0, 1, 2}));
}

TEST(PageLayout, TwoUpWithACoverPageStandsThePageRightOfTheMiddle) {
  const std::vector<PageExtent> pages(4, PageExtent{100, 100});
  LayoutInput in = input_of(pages, PageLayout::TwoUp);
  in.cover_page = true;
  const PageLayoutResult layout = lay_out_pages(in, 0.75F);  // 100 points on screen per page
  ASSERT_EQ(layout.rects.size(), 4u);
  // The cover page takes the right half of a spread, so it starts half of the 14 pixel gap past
  // the middle.
  EXPECT_NEAR(layout.rects[0].x0, layout.content_width / 2 + 7, 0.01);
  // Rows [0], [1, 2], [3].
  EXPECT_NEAR(layout.rects[1].y0, layout.rects[2].y0, 0.01);
  EXPECT_NEAR(layout.rects[1].y0, layout.rects[0].y1 + 14, 0.01);
  EXPECT_NEAR(layout.rects[2].x0, layout.rects[1].x1 + 14, 0.01);
  EXPECT_NEAR(layout.rects[3].y0, layout.rects[1].y1 + 14, 0.01);
  // A lone page of the last row is centred.
  EXPECT_NEAR((layout.rects[3].x0 + layout.rects[3].x1) / 2, layout.content_width / 2, 0.01);
}

TEST(PageLayout, SinglePageShowsOnlyTheCurrentPageClampedToTheLast) {
  const std::vector<PageExtent> pages(3, kA4);
  LayoutInput in = input_of(pages, PageLayout::Single);
  // Index 9 is past the end of three pages, so page 2 is shown. Rectangles are still indexed by
  // page, and the content is only that page plus a margin of 28 above and below: about 1178.67 at
  // zoom 1.
  in.current_page = 9;
  const PageLayoutResult layout = lay_out_pages(in, 1);
  EXPECT_EQ(layout.candidates, (std::vector<std::uint64_t>{2}));
  EXPECT_NEAR(layout.top, layout.rects[2].y0 - 28, 0.01);
  EXPECT_NEAR(layout.content_height, layout.rects[2].height() + 56, 0.01);
}

TEST(PageLayout, ScrollRequestsBecomeOffsets) {
  const std::vector<PageExtent> pages(5, kA4);
  const LayoutInput in = input_of(pages, PageLayout::Continuous);
  const PageLayoutResult layout = lay_out_pages(in, 1);
  const ViewRect& third = layout.rects[2];
  const ViewRect& last = layout.rects[4];
  struct Case {
    const char* name;
    ScrollRequests requests;
    std::optional<float> x;
    std::optional<float> y;
    bool keep;
  };
  // At zoom 1 pages repeat every 1136.67 pixels, so the third starts near 2301.33 and a request
  // halfway down it gives 2301.33 - 14 + 561.33 = 2848.67. The content is about 5725.33 high, so
  // the destination stops at 4925.33, one viewport above the end.
  const Case cases[] = {
      {"first frame shows the top-left and keeps the request for the next",
       {false, std::nullopt, ScrollRequest{2, 0}, std::nullopt},
       0,
       0,
       true},
      {"first frame without a request", {false, std::nullopt, std::nullopt, std::nullopt}, 0, 0, false},
      {"request brings the page top up",
       {true, std::nullopt, ScrollRequest{2, 0.5F}, std::nullopt},
       std::nullopt,
       third.y0 - 14 + 0.5F * third.height(),
       false},
      {"target beyond the last page uses the last",
       {true, ScrollTarget{40, 0.5F, 0.25F, 100, 50}, std::nullopt, std::nullopt},
       last.x0 + 0.5F * last.width() - 100,
       last.y0 + 0.25F * last.height() - 50,
       false},
      {"a target leaves the request for the next frame",
       {true, ScrollTarget{1, 0, 0, 0, 0}, ScrollRequest{3, 0}, std::nullopt},
       layout.rects[1].x0,
       layout.rects[1].y0,
       true},
      {"a destination never scrolls past the end",
       {true, std::nullopt, std::nullopt, DestinationTarget{std::nullopt, DestinationAxis{1, 0}, 4}},
       std::nullopt,
       layout.content_height - 800,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScrollOffsets offsets = resolve_scroll(layout, c.requests, 1000, 800);
    // An axis with no offset differs from an offset of 0, so presence is compared first; the
    // assertion also ends the test before an empty optional could be read.
    ASSERT_EQ(offsets.x.has_value(), c.x.has_value());
    if (c.x) {
      EXPECT_NEAR(*offsets.x, *c.x, 0.01);
    }
    ASSERT_EQ(offsets.y.has_value(), c.y.has_value());
    if (c.y) {
      EXPECT_NEAR(*offsets.y, *c.y, 0.01);
    }
    EXPECT_EQ(offsets.keep_request, c.keep);
  }
}

TEST(PageLayout, ZoomStepsMoveBetweenTheListedFactors) {
  struct Case {
    float zoom;
    bool in;
    std::optional<float> expected;
  };
  // A zoom very near a listed factor counts as that factor: 0.995 steps as 1.0 does, while 0.98 is
  // far enough away to step in to 1.0 itself. Beyond the ends, a step back towards the list lands
  // on its end, as 40 goes to 32, and a step further out gives nothing.
  const Case cases[] = {
      {1.0F, true, 1.25F},      {1.0F, false, 0.75F}, {0.995F, true, 1.25F},
      {0.995F, false, 0.75F},   {0.98F, true, 1.0F},  {0.10F, false, std::nullopt},
      {32, true, std::nullopt}, {40, false, 32},      {0.09F, true, 0.10F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.zoom << (c.in ? " in" : " out"));
    EXPECT_EQ(zoom_step(c.zoom, c.in), c.expected);
  }
}

TEST(PageLayout, ZoomKeysSaturateAndRotationsAreUndoneByTheirInverse) {
  // A key is the zoom times 65536. Converting a negative, NaN or huge floating value straight to
  // an unsigned integer is undefined in C++, so such values must be caught before the conversion.
  EXPECT_EQ(zoom_key(1.0), 65536u);
  EXPECT_EQ(zoom_key(-2), 0u);
  EXPECT_EQ(zoom_key(std::nan("")), 0u);
  EXPECT_EQ(zoom_key(1e30), ~std::uint64_t{0});
  for (std::uint16_t r : {0, 90, 180, 270}) {
    const auto f = rotate_fraction(r, 0.2F, 0.7F);
    const auto back = unrotate_fraction(r, f[0], f[1]);
    EXPECT_NEAR(back[0], 0.2F, 1e-6) << r;
    EXPECT_NEAR(back[1], 0.7F, 1e-6) << r;
  }
  // The round trip above would also pass if both functions turned the wrong way. This fixes the
  // direction: (x, y) becomes (1 - y, x) at 90 degrees.
  EXPECT_EQ(rotate_fraction(90, 0.2F, 0.7F), (std::array<float, 2>{0.3F, 0.2F}));
}

TEST(PageLayout, ZoomingOntoARectangleTakesTheSmallerRatio) {
  const std::vector<LaidOutPage> pages{{0, {70, 28, 930, 1200}}, {1, {70, 1214, 930, 2400}}};
  const ViewRect viewport{0, 0, 1000, 800};
  // The rectangle is 100 x 50 in a 1000 x 800 viewport, giving ratios of 10 and 16. The smaller
  // keeps the whole rectangle in view, and the target places it at the viewport's middle, (500,
  // 400).
  const auto zoomed = zoom_to_rect(pages, viewport, 1, {400, 300, 500, 350});
  ASSERT_TRUE(zoomed);
  EXPECT_FLOAT_EQ(zoomed->zoom, 10);
  EXPECT_EQ(zoomed->target.page, 0u);
  EXPECT_FLOAT_EQ(zoomed->target.vx, 500);
  EXPECT_FLOAT_EQ(zoomed->target.vy, 400);
  // A rectangle of no height counts as 1 point high; one between pages zooms nothing.
  EXPECT_FLOAT_EQ(zoom_to_rect(pages, viewport, 1, {400, 300, 500, 300})->zoom, 10);
  EXPECT_FALSE(zoom_to_rect(pages, viewport, 1, {400, 1201, 500, 1211}));
  // The ratio multiplies the present zoom: 50 * 10 = 500, which is cut to the largest zoom, 64.
  EXPECT_FLOAT_EQ(zoom_to_rect(pages, viewport, 50, {400, 300, 500, 350})->zoom, 64);
}

TEST(PageLayout, TypedPagesTryLabelsFirstThenNumbers) {
  // The label "3" sits at index 6, while the number 3 would mean index 2, so this list shows which
  // reading wins.
  const std::vector<std::string> labels{"i", "ii", "iii", "iv", "1", "2", "3", "4", "5", "6"};
  const std::vector<std::string> none(10);
  struct Case {
    const char* text;
    const std::vector<std::string>* labels;
    std::optional<std::uint64_t> page;
  };
  // Typed numbers count from 1 and results from 0, so "5" gives 4. Labels match without regard to
  // case, as "IV" finds "iv". The twenty-digit number exceeds 64 bits and must give no page rather
  // than wrap round to a valid one.
  const Case cases[] = {
      {" 5 ", &none, 4},
      {"+5", &none, 4},
      {"0", &none, std::nullopt},
      {"11", &none, std::nullopt},
      {"-2", &none, std::nullopt},
      {"+", &none, std::nullopt},
      {"abc", &none, std::nullopt},
      {"3", &labels, 6},
      {"iii", &labels, 2},
      {"IV", &labels, 3},
      {"99999999999999999999", &none, std::nullopt},
      // White space of any script around the number: an ideographic space, no-break and em spaces.
      {"\u30005", &none, 4},
      {"\u00a05\u2003", &none, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(typed_page_target(c.text, *c.labels, 10), c.page);
  }
}

TEST(PageLayout, PageButtonsStepBySpreadsInTheTwoPageView) {
  struct Case {
    PageLayout layout;
    bool cover;
    std::uint64_t from;
    std::uint64_t next;
    std::uint64_t previous;
  };
  // With a cover the spreads are [0], [1, 2], [3, 4], and without one [0, 1], [2, 3], [4, 5]. A
  // step goes to the first page of the neighbouring spread from either page of a pair: with a
  // cover, 3 and 4 both lead on to 5 and back to 1.
  const Case cases[] = {
      {PageLayout::TwoUp, true, 0, 1, 0},   {PageLayout::TwoUp, true, 1, 3, 0},
      {PageLayout::TwoUp, true, 2, 3, 0},   {PageLayout::TwoUp, true, 3, 5, 1},
      {PageLayout::TwoUp, true, 4, 5, 1},   {PageLayout::TwoUp, false, 3, 4, 0},
      {PageLayout::TwoUp, false, 4, 6, 2},  {PageLayout::Continuous, false, 0, 1, 0},
      {PageLayout::Single, false, 7, 8, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.layout) << c.cover << " from " << c.from);
    // No page count is passed, so the next page can lie past the end of the document and the
    // caller has to bound it; the previous page stops at 0.
    EXPECT_EQ(next_page_target(c.layout, c.cover, c.from), c.next);
    EXPECT_EQ(previous_page_target(c.layout, c.cover, c.from), c.previous);
  }
}

}  // namespace
}  // namespace quirelet::gui
