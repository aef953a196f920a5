// The pages a tab has shown: going to pages notes where the view came from, and stepping back
// and forward through those notes lands on pages of the document as it is now.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/document_tab.hpp"

namespace quirelet::gui {
namespace {

using Pages = std::vector<std::uint64_t>;

// One move of a tab and what it leaves behind.
struct Move {
  enum Kind { Go, Back, Forward } kind;
  std::uint64_t page = 0;  // Go only
  std::uint64_t current;
  Pages back;
  Pages forward;
  bool stepped = true;  // Back and Forward only
};

TEST(PageHistory, GoingBackAndForwardRetracesThePagesShown) {
  const std::uint64_t count = 10;
  const Move moves[] = {
      {Move::Go, 4, 4, {0}, {}, true},
      // The same page again is no visit: nothing is noted.
      {Move::Go, 4, 4, {0}, {}, true},
      {Move::Go, 7, 7, {0, 4}, {}, true},
      // A page past the end is the last page.
      {Move::Go, 99, 9, {0, 4, 7}, {}, true},
      {Move::Back, 0, 7, {0, 4}, {9}, true},
      {Move::Back, 0, 4, {0}, {9, 7}, true},
      {Move::Forward, 0, 7, {0, 4}, {9}, true},
      {Move::Back, 0, 4, {0}, {9, 7}, true},
      {Move::Back, 0, 0, {}, {9, 7, 4}, true},
      {Move::Back, 0, 0, {}, {9, 7, 4}, false},
      // A visit of its own forgets the way forward.
      {Move::Go, 2, 2, {0}, {}, true},
      {Move::Forward, 0, 2, {0}, {}, false},
  };
  DocumentTab tab;
  tab.page_count = count;
  for (const Move& move : moves) {
    SCOPED_TRACE(std::to_string(move.kind) + " " + std::to_string(move.page));
    if (move.kind == Move::Go) {
      tab.go_to_page(move.page);
    } else {
      EXPECT_EQ(tab.navigate_history(move.kind == Move::Forward), move.stepped);
    }
    EXPECT_EQ(tab.current_page, move.current);
    EXPECT_EQ(tab.back_history, move.back);
    EXPECT_EQ(tab.forward_history, move.forward);
    // The page field and the view follow every step.
    EXPECT_EQ(tab.view.page_field, std::to_string(move.current + 1));
    ASSERT_TRUE(tab.view.scroll_request.has_value());
    EXPECT_EQ(tab.view.scroll_request->page, move.current);
    EXPECT_EQ(tab.view.scroll_request->fraction, 0.0F);
  }
}

TEST(PageHistory, ANotedPageTheDocumentNoLongerHasLandsOnItsLastPage) {
  DocumentTab tab;
  tab.page_count = 10;
  tab.go_to_page(8);
  tab.go_to_page(2);
  // The document lost pages since: only four are left.
  tab.page_count = 4;
  ASSERT_TRUE(tab.navigate_history(false));
  EXPECT_EQ(tab.current_page, 3u);
  EXPECT_EQ(tab.view.page_field, "4");
  EXPECT_EQ(tab.forward_history, Pages{2});
  // Without pages at all the view is on the first place.
  tab.page_count = 0;
  ASSERT_TRUE(tab.navigate_history(false));
  EXPECT_EQ(tab.current_page, 0u);
  EXPECT_EQ(tab.view.page_field, "1");
}

TEST(PageHistory, GoingBackKeepsTheTwoHundredMostRecentPages) {
  DocumentTab tab;
  tab.page_count = 1000;
  for (std::uint64_t page = 1; page <= 201; ++page) tab.go_to_page(page);
  ASSERT_EQ(tab.back_history.size(), 200u);
  // Page 0 was the first left and is the one dropped.
  EXPECT_EQ(tab.back_history.front(), 1u);
  EXPECT_EQ(tab.back_history.back(), 200u);
  // Stepping has no such limit: going all the way back fills the way forward with all 200.
  while (tab.navigate_history(false)) {
  }
  EXPECT_EQ(tab.current_page, 1u);
  EXPECT_EQ(tab.forward_history.size(), 200u);
  EXPECT_TRUE(tab.back_history.empty());
}

TEST(PageHistory, ADestinationThatSetsTheZoomDropsTheAnchorOfAnEarlierZoom) {
  struct Case {
    const char* name;
    render::DestView view;
    bool anchor_kept;
    float zoom;  // after the destination
  };
  const Case cases[] = {
      {"XYZ with a zoom", render::DestXyz{10.0F, 700.0F, 2.0F}, false, 2.0F},
      {"XYZ keeping the zoom", render::DestXyz{10.0F, 700.0F, std::nullopt}, true, 1.5F},
      {"FitR", render::DestFitR{0, 0, 306, 396}, false, 0},
  };
  render::PageInfo page;
  page.page_box = {0, 0, 612, 792};
  page.width = 612;
  page.height = 792;
  const std::vector<render::PageInfo> pages(3, page);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentTab tab;
    tab.page_count = pages.size();
    tab.view.viewport_rect = {0, 0, 800, 600};
    tab.view.page_rects = {{0, {100, 0, 700, 776}}};
    // A zoom about a point of page 1 waits for the next frame to hold that point in place.
    tab.set_zoom(1.5F, {400, 300});
    ASSERT_TRUE(tab.view.scroll_target.has_value());
    tab.go_to_destination({2, c.view}, pages);
    EXPECT_EQ(tab.current_page, 2u);
    EXPECT_EQ(tab.view.scroll_target.has_value(), c.anchor_kept);
    ASSERT_TRUE(tab.view.destination_request.has_value());
    if (c.zoom > 0) {
      EXPECT_FLOAT_EQ(tab.view.zoom, c.zoom);
    }
  }
}

}  // namespace
}  // namespace quirelet::gui
