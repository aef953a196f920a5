// The placing tools' maths without a window: stamp names and rectangles, the rectangle a drag
// spans inside a page, which link a click hits and when two clicks open its properties, and the
// link dialog's form and the edit its OK makes.
#include <gtest/gtest.h>

#include <cmath>

#include "on_page/place_geometry.hpp"
#include "page_view/page_tool.hpp"

namespace quirelet::gui {
namespace {

// A 200 x 100 point page with its own rotation, drawn at 2 screen points per PDF point.
struct ShownPage {
  render::PageInfo info;
  PagePlacement placement;
};

ShownPage shown(std::uint16_t page_rotation, std::uint16_t view_rotation) {
  ShownPage s;
  s.info.page_box = {0, 0, 200, 100};
  s.info.rotation = page_rotation;
  const bool page_turned = page_rotation % 180 != 0;
  s.info.width = page_turned ? 100 : 200;
  s.info.height = page_turned ? 200 : 100;
  const bool view_turned = view_rotation % 180 != 0;
  const float w = 2 * (view_turned ? s.info.height : s.info.width);
  const float h = 2 * (view_turned ? s.info.width : s.info.height);
  s.placement = {{10, 20, 10 + w, 20 + h}, {s.info.width, s.info.height}, view_rotation};
  return s;
}

TEST(PlaceTools, StampsAreNamedByTheirPdfNamesWithoutThePrivatePrefix) {
  struct Case {
    std::uint8_t index;
    const char* id;
  };
  const Case cases[] = {{0, "stamp-approved"}, {11, "stamp-void"}, {15, "stamp-signhere"}, {17, "stamp-dynapproved"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(stamp_tool_id(c.index), c.id);
    EXPECT_EQ(find_stamp_kind(c.id), c.index);
  }
  EXPECT_EQ(find_stamp_kind("Stamp-SignHere"), 15) << "letter case is ignored";
  EXPECT_EQ(find_stamp_kind("stamp-"), std::nullopt);
  EXPECT_EQ(find_stamp_kind("stamp-QZVoid"), std::nullopt) << "the prefix is taken off the names only";
  EXPECT_EQ(find_stamp_kind("stamp-SIGNHERE"), 15);
  EXPECT_EQ(find_stamp_kind("stamp-dynapproved"), 17);
  EXPECT_EQ(find_stamp_kind("custom-stamp-0"), std::nullopt);
  // Every stamp has its own identifier, so each one reads back as itself.
  for (std::uint8_t i = 0; i < kStandardStampCount; ++i) EXPECT_EQ(find_stamp_kind(stamp_tool_id(i)), i);
  EXPECT_EQ(standard_stamp(21).label, "REVISED");
  EXPECT_DOUBLE_EQ(standard_stamp(21).color.b, 0.7) << "REVISED is blue";
  EXPECT_EQ(standard_stamp(13).category, StampCategory::SignHere);
  EXPECT_EQ(standard_stamp(17).category, StampCategory::Dynamic);
}

TEST(PlaceTools, AStampIsCentredOnTheClickAndUprightAsThePageIsShown) {
  struct Case {
    const char* name;
    std::uint16_t page_rotation;
    std::uint16_t view_rotation;
    std::uint8_t stamp;
    double user_width;  // the stamp's extent along the page's own x and y
    double user_height;
  };
  // VOID is at its minimum width of 80 points, 30 high; a dynamic stamp is 42 high.
  const Case cases[] = {
      {"upright", 0, 0, 11, 80, 30},
      {"view turned", 0, 90, 11, 80, 30},
      {"page turned: its x runs down the screen", 90, 0, 11, 30, 80},
      {"both turned", 270, 180, 11, 30, 80},
      {"dynamic stamp", 0, 0, 17, -1, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShownPage s = shown(c.page_rotation, c.view_rotation);
    const float x = s.placement.rect.x0 + 0.3F * s.placement.rect.width();
    const float y = s.placement.rect.y0 + 0.6F * s.placement.rect.height();
    const engine::PdfRect r = standard_stamp_rect(s.placement, s.info, c.stamp, x, y);
    EXPECT_LT(r.x0, r.x1);
    EXPECT_LT(r.y0, r.y1);
    if (c.user_width > 0) {
      EXPECT_NEAR(r.x1 - r.x0, c.user_width, 1e-3);
    }
    EXPECT_NEAR(r.y1 - r.y0, c.user_height, 1e-3);
    const ImVec2 centre =
        pdf_point_to_view({0, s.placement, std::span(&s.info, 1)}, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    EXPECT_NEAR(centre.x, x, 1e-2);
    EXPECT_NEAR(centre.y, y, 1e-2);
  }
}

TEST(PlaceTools, ADragIsClampedToItsPageAndTooSmallOnesGiveNothing) {
  const ShownPage s = shown(0, 0);  // screen 10..410 x 20..220
  const ViewRect& page = s.placement.rect;
  struct Case {
    const char* name;
    std::array<float, 2> start;
    std::array<float, 2> pointer;
    ViewRect expected;
  };
  const Case cases[] = {
      {"inside", {50, 60}, {150, 100}, {50, 60, 150, 100}},
      {"backwards gives the same", {150, 100}, {50, 60}, {50, 60, 150, 100}},
      {"far outside stops at the edge", {50, 60}, {2000, -500}, {50, 20, 410, 60}},
      {"a lost pointer coordinate takes the start's", {50, 60}, {NAN, 100}, {50, 60, 50, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(clamped_drag_rect(page, c.start, c.pointer), c.expected);
  }
  // 2 screen points per PDF point; y counts upwards from the page's bottom at screen y 220.
  const auto box = drag_to_page_rect(s.placement, s.info, {50, 60, 150, 100}, 4);
  ASSERT_TRUE(box.has_value());
  EXPECT_NEAR(box->x0, 20, 1e-3);
  EXPECT_NEAR(box->x1, 70, 1e-3);
  EXPECT_NEAR(box->y0, 60, 1e-3);
  EXPECT_NEAR(box->y1, 80, 1e-3);
  EXPECT_FALSE(drag_to_page_rect(s.placement, s.info, {50, 60, 250, 63}, 4)) << "3 points high";
  EXPECT_FALSE(drag_to_page_rect(s.placement, s.info, {50, 60, 53.9F, 100}, 4)) << "under 4 points wide";
  EXPECT_TRUE(drag_to_page_rect(s.placement, s.info, {50, 60, 54, 64}, 4)) << "exactly 4 x 4";

  // A view turned a quarter: the screen's left-right runs along the page's y.
  const ShownPage turned = shown(0, 90);  // screen 10..210 x 20..420
  const auto across = drag_to_page_rect(turned.placement, turned.info, {10, 20, 210, 60}, 4);
  ASSERT_TRUE(across.has_value());
  EXPECT_NEAR(across->x0, 0, 1e-3);
  EXPECT_NEAR(across->x1, 20, 1e-3);
  EXPECT_NEAR(across->y0, 0, 1e-3);
  EXPECT_NEAR(across->y1, 100, 1e-3);
}

TEST(PlaceTools, ACropCornerLandsOnThePdfPointUnderItThroughBothRotations) {
  struct Case {
    const char* name;
    std::uint16_t page_rotation;
    std::uint16_t view_rotation;
    float x, y;
    double pdf_x, pdf_y;
  };
  // 2 screen points per PDF point on the 200 x 100 box; a quarter turn of the page or of the view
  // puts the box's lower left corner at the top left of the screen.
  const Case cases[] = {
      {"upright", 0, 0, 50, 60, 20, 80},    {"upright, lower right corner", 0, 0, 410, 220, 200, 0},
      {"view turned", 0, 90, 10, 20, 0, 0}, {"view turned, down the screen runs along x", 0, 90, 210, 60, 20, 100},
      {"page turned", 90, 0, 10, 20, 0, 0}, {"page turned, down the screen runs along x", 90, 0, 210, 60, 20, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShownPage s = shown(c.page_rotation, c.view_rotation);
    const CropPoint p = crop_view_point_to_pdf(s.placement, std::span(&s.info, 1), 0, c.x, c.y);
    EXPECT_NEAR(p.x, c.pdf_x, 1e-3);
    EXPECT_NEAR(p.y, c.pdf_y, 1e-3);
    EXPECT_EQ(p.rotation, c.page_rotation);
  }
  const ShownPage turned = shown(90, 0);
  const auto box = crop_box_of_band(turned.placement, std::span(&turned.info, 1), 0, {10, 20, 210, 60}, 4);
  ASSERT_TRUE(box.has_value());
  EXPECT_NEAR(box->x0, 0, 1e-3);
  EXPECT_NEAR(box->x1, 20, 1e-3);
  EXPECT_NEAR(box->y0, 0, 1e-3);
  EXPECT_NEAR(box->y1, 100, 1e-3);
  EXPECT_FALSE(crop_box_of_band(turned.placement, std::span(&turned.info, 1), 0, {10, 20, 13.9F, 60}, 4))
      << "under 4 points wide";
}

TEST(PlaceTools, TheFirstListedBoxIsHitWithinItsSlack) {
  const std::vector<ViewRect> boxes{{0, 0, 100, 100}, {50, 50, 150, 150}};
  struct Case {
    const char* name;
    float x;
    float y;
    std::optional<std::size_t> hit;
  };
  const Case cases[] = {
      {"overlap goes to the first", 75, 75, 0},
      {"only the second", 140, 140, 1},
      {"2 points outside", -2, 50, 0},
      {"3 points outside", -3, 50, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(box_at(boxes, c.x, c.y, 2), c.hit);
  }
}

TEST(PlaceTools, TwoClicksOnOneLinkWithinHalfASecondOpenItsProperties) {
  const LinkClick on_link{10.0, 0, 3};
  struct Case {
    const char* name;
    std::optional<LinkClick> last;
    double now;
    std::uint64_t page;
    std::optional<std::uint64_t> hit;
    bool double_click;
    std::optional<std::uint64_t> selected;
    bool opens;
  };
  const Case cases[] = {
      {"first click selects", std::nullopt, 10.0, 0, 3, false, 3, false},
      {"0.49 s later opens", on_link, 10.49, 0, 3, false, 3, true},
      {"0.5 s later only selects", on_link, 10.5, 0, 3, false, 3, false},
      {"another link only selects", on_link, 10.1, 0, 4, false, 4, false},
      {"same index on another page", on_link, 10.1, 1, 3, false, 3, false},
      {"the toolkit's double click opens", std::nullopt, 10.0, 0, 3, true, 3, true},
      {"beside every link deselects", on_link, 10.1, 0, std::nullopt, false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LinkClickOutcome out = resolve_link_click(c.last, c.now, c.page, c.hit, c.double_click);
    EXPECT_EQ(out.selected, c.selected);
    EXPECT_EQ(out.open_properties, c.opens);
  }
  // Opening forgets the click, so a third quick click starts over.
  const LinkClickOutcome opened = resolve_link_click(on_link, 10.2, 0, 3, false);
  EXPECT_FALSE(opened.last.has_value());
  EXPECT_FALSE(resolve_link_click(opened.last, 10.3, 0, 3, false).open_properties);
  // A click beside the links is still remembered, with its time and page.
  EXPECT_EQ(resolve_link_click(on_link, 11, 2, std::nullopt, false).last, (LinkClick{11, 2, std::nullopt}));
}

}  // namespace
}  // namespace quirelet::gui
