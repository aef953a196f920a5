// A tab's custom zoom: held within its limits, and kept on the page point under the anchor when
// the anchor is on a page or close beside one, else the current page is brought to the top.
#include <gtest/gtest.h>

#include <optional>

#include "app/document_tab.hpp"

namespace quirelet::gui {
namespace {

TEST(TabZoom, AZoomHoldsToThePageNearItsAnchorOrElseShowsTheCurrentPageFromTheTop) {
  struct Case {
    float zoom;
    float x;
    float y;
    float kept_zoom;
    std::optional<ScrollTarget> target;  // none: the current page's top is asked for
  };
  // The page is laid out at (100, 50)-(300, 250) in a view whose corner is (20, 10).
  const Case cases[] = {
      {2, 150, 100, 2, ScrollTarget{3, 0.25F, 0.25F, 130, 90}},
      // Ten points left of the page and above it: still that page, at its edge.
      {2, 90, 40, 2, ScrollTarget{3, 0, 0, 70, 30}},
      {2, 310, 260, 2, ScrollTarget{3, 1, 1, 290, 250}},
      // Fifteen points off is too far.
      {2, 85, 100, 2, std::nullopt},
      {2, 150, 266, 2, std::nullopt},
      {0.01F, 150, 100, 0.08F, ScrollTarget{3, 0.25F, 0.25F, 130, 90}},
      {100, 150, 100, 64, ScrollTarget{3, 0.25F, 0.25F, 130, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.zoom) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    DocumentTab tab;
    tab.current_page = 5;
    tab.view.fit_mode = FitMode::Width;
    tab.view.viewport_rect = {20, 10, 820, 610};
    tab.view.page_rects = {{3, {100, 50, 300, 250}}};
    tab.set_zoom(c.zoom, {c.x, c.y});
    EXPECT_FLOAT_EQ(tab.view.zoom, c.kept_zoom);
    EXPECT_EQ(tab.view.fit_mode, FitMode::Custom);
    if (c.target) {
      ASSERT_TRUE(tab.view.scroll_target.has_value());
      EXPECT_EQ(tab.view.scroll_target->page, c.target->page);
      EXPECT_FLOAT_EQ(tab.view.scroll_target->fx, c.target->fx);
      EXPECT_FLOAT_EQ(tab.view.scroll_target->fy, c.target->fy);
      EXPECT_FLOAT_EQ(tab.view.scroll_target->vx, c.target->vx);
      EXPECT_FLOAT_EQ(tab.view.scroll_target->vy, c.target->vy);
      EXPECT_FALSE(tab.view.scroll_request.has_value());
    } else {
      EXPECT_FALSE(tab.view.scroll_target.has_value());
      ASSERT_TRUE(tab.view.scroll_request.has_value());
      EXPECT_EQ(tab.view.scroll_request->page, 5u);
      EXPECT_EQ(tab.view.scroll_request->fraction, 0.0F);
    }
  }
}

}  // namespace
}  // namespace quirelet::gui
