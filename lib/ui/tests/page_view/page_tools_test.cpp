// The page view's tools that need no window: clicks that select words, lines and pages, find
// hits kept page by page, the visible content's bounds and middle-button panning.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "app/document_tab.hpp"
#include "page_view/middle_pan.hpp"
#include "page_view/page_links.hpp"
#include "page_view/page_tool.hpp"
#include "page_view/text_selection.hpp"
#include "page_view/visible_content.hpp"
#include "panels/search_hits.hpp"

namespace quirelet::gui {
namespace {

// "ab cd" on line 0 and "ef" on line 1, one point per character.
std::shared_ptr<render::PageText> sample_text() {
  auto text = std::make_shared<render::PageText>();
  const auto add = [&](const char* s, float x, float y, std::uint32_t line, bool space) {
    text->chars.push_back({s, x, y, x + 1, y + 1});
    text->line_ids.push_back(line);
    text->space_before.push_back(space);
  };
  add("a", 0, 0, 0, false);
  add("b", 1, 0, 0, false);
  add("c", 3, 0, 0, true);
  add("d", 4, 0, 0, false);
  add("e", 0, 2, 1, false);
  add("f", 1, 2, 1, false);
  return text;
}

TEST(PageTools, QuickClicksSelectTheWordTheLineThenThePage) {
  const auto text = sample_text();
  struct Case {
    std::uint32_t count;
    std::size_t index;
    std::optional<std::pair<std::size_t, std::size_t>> range;
  };
  const Case cases[] = {
      {1, 2, std::nullopt},    {2, 3, std::pair{2, 3}}, {3, 1, std::pair{0, 3}},
      {4, 1, std::pair{0, 5}}, {9, 5, std::pair{0, 5}}, {2, 6, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " clicks on " << c.index);
    const auto chosen = select_by_clicks(*text, 4, c.index, c.count);
    ASSERT_EQ(chosen.has_value(), c.range.has_value());
    if (!chosen) continue;
    EXPECT_EQ(chosen->page, 4u);
    EXPECT_EQ(std::pair(chosen->anchor, chosen->focus), *c.range);
  }
  PageViewState view;
  view.page_texts[4] = text;
  view.text_selection = TextSelection{4, 5, 1};  // dragged backwards
  EXPECT_EQ(selection_text(view), "b cd\nef");
  view.text_selection = TextSelection{3, 0, 1};  // a page without text copies nothing
  EXPECT_EQ(selection_text(view), std::nullopt);
  // The tab gives the text of its own view's selection.
  DocumentTab tab;
  tab.view.page_texts[4] = text;
  tab.view.text_selection = TextSelection{4, 1, 5};
  EXPECT_EQ(tab.selected_text(), "b cd\nef");
  tab.view.text_selection.reset();
  EXPECT_EQ(tab.selected_text(), std::nullopt);
}

TEST(PageTools, FindHitsArriveByPageAndTheCurrentHitStaysWhereItWas) {
  PageViewState view;
  view.search = SearchState{true, "cd", false, false};
  view.page_texts[10] = sample_text();
  view.page_texts[3] = sample_text();
  // Page 10's text comes first: its hit becomes current and is to be shown.
  EXPECT_EQ(refresh_page_search_hits(view, view.search, 10, 0), 10u);
  ASSERT_EQ(view.search_hits.size(), 1u);
  EXPECT_EQ(view.current_hit, 0u);
  // Page 3's hit sorts in front; the current hit stays on page 10 and nothing is to be shown.
  EXPECT_EQ(refresh_page_search_hits(view, view.search, 3, 0), std::nullopt);
  ASSERT_EQ(view.search_hits.size(), 2u);
  EXPECT_EQ(view.search_hits[0].page, 3u);
  EXPECT_EQ(view.current_hit, 1u);
  EXPECT_EQ(view.search_hits[1].start, 2u);
  EXPECT_EQ(view.search_hits[1].end, 4u);
  // A blank query or a closed search leaves the list alone.
  view.search.query = "  ";
  EXPECT_EQ(refresh_page_search_hits(view, view.search, 3, 0), std::nullopt);
  EXPECT_EQ(view.search_hits.size(), 2u);
}

// A page text is stored again after a new extraction: the same matches keep the current hit
// where it was; a text without them drops that page's hits, and the first hit at or after the
// current page (here none: the first of the list) becomes current and is to be shown.
TEST(PageTools, FindHitsOfAPageStoredAgainKeepOrReplaceTheCurrentHit) {
  auto no_match = std::make_shared<render::PageText>();
  no_match->chars.push_back({"x", 0, 0, 1, 1});
  no_match->line_ids.push_back(0);
  no_match->space_before.push_back(false);
  PageViewState view;
  view.search = SearchState{true, "cd", false, false};
  view.page_texts[2] = sample_text();
  view.page_texts[5] = sample_text();
  constexpr std::uint64_t kCurrentPage = 7;  // every hit lies before it
  EXPECT_EQ(refresh_page_search_hits(view, view.search, 5, kCurrentPage), 5u);
  EXPECT_EQ(refresh_page_search_hits(view, view.search, 2, kCurrentPage), std::nullopt);
  ASSERT_EQ(view.current_hit, 1u);
  EXPECT_EQ(refresh_page_search_hits(view, view.search, 5, kCurrentPage), std::nullopt);
  EXPECT_EQ(view.current_hit, 1u);
  ASSERT_EQ(view.search_hits.size(), 2u);
  view.page_texts[5] = no_match;
  EXPECT_EQ(refresh_page_search_hits(view, view.search, 5, kCurrentPage), 2u);
  ASSERT_EQ(view.search_hits.size(), 1u);
  EXPECT_EQ(view.current_hit, 0u);
  EXPECT_EQ(view.search_hits[0].page, 2u);
  // The last page with hits loses them: the search goes on without a current hit.
  view.page_texts[2] = no_match;
  EXPECT_EQ(refresh_page_search_hits(view, view.search, 2, kCurrentPage), std::nullopt);
  EXPECT_TRUE(view.search_hits.empty());
  EXPECT_EQ(view.current_hit, std::nullopt);
}

std::vector<std::uint32_t> canvas(std::uint32_t w, std::uint32_t h) {
  const std::uint8_t white[4] = {255, 255, 255, 255};
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, white, 4);
  return std::vector<std::uint32_t>(std::size_t{w} * h, pixel);
}

void paint(std::vector<std::uint32_t>& pixels, std::size_t at, std::array<std::uint8_t, 4> rgba) {
  std::memcpy(&pixels[at], rgba.data(), 4);
}

TEST(PageTools, InkIsWhatIsNeitherPaleNorTransparent) {
  auto pixels = canvas(100, 50);
  EXPECT_FALSE(ink_bounds(pixels, 100, 50));
  paint(pixels, 10 * 100 + 20, {240, 245, 250, 255});  // pale grey counts as paper
  paint(pixels, 11 * 100 + 21, {0, 0, 0, 16});         // almost transparent too
  EXPECT_FALSE(ink_bounds(pixels, 100, 50));
  paint(pixels, 25 * 100 + 50, {0, 0, 0, 255});
  const auto dot = ink_bounds(pixels, 100, 50);
  ASSERT_TRUE(dot);
  EXPECT_FLOAT_EQ(dot->left, 0.5F);
  EXPECT_FLOAT_EQ(dot->right, 0.51F);
  EXPECT_FLOAT_EQ(dot->top, 0.5F);
  EXPECT_FALSE(ink_bounds(pixels, 100, 60)) << "fewer pixels than the size says";

  // The dot (1 % of an 860-point page: 8.6 points) comes to span the viewport less 32 points,
  // or 50 points in a narrow one, and never beyond the largest zoom.
  EXPECT_NEAR(fit_to_content(*dot, 0, 860, 1000, 0.1F).zoom, 96.8F / 8.6F, 1e-3);
  EXPECT_FLOAT_EQ(fit_to_content(*dot, 0, 860, 1000, 0.1F).left, 0.5F);
  EXPECT_NEAR(fit_to_content(*dot, 0, 860, 60, 0.1F).zoom, 5.0F / 8.6F, 1e-4);
  EXPECT_FLOAT_EQ(fit_to_content(*dot, 0, 860, 1000, 1).zoom, 64);
  // A quarter turn makes the vertical extent horizontal.
  const InkBounds tall{0.4F, 0.1F, 0.6F, 0.9F};
  EXPECT_NEAR(fit_to_content(tall, 90, 100, 1000, 1).zoom, 968.0F / 80.0F, 1e-3);
  EXPECT_NEAR(fit_to_content(tall, 90, 100, 1000, 1).left, 0.1F, 1e-6);
}

TEST(PageTools, MiddleButtonPansFromThePressAndEndsWithTheButtonOrTheFocus) {
  MiddlePanState state;
  PanInput press;
  press.press = std::array<float, 2>{100, 100};
  press.down = true;
  press.pointer = std::array<float, 2>{104, 90};
  press.press_on_view = true;
  EXPECT_EQ(pan_with_middle_button(state, press), (std::array<float, 2>{4, -10}));
  EXPECT_TRUE(state.active);
  PanInput held;
  held.down = true;
  held.pointer = std::array<float, 2>{110, 95};
  EXPECT_EQ(pan_with_middle_button(state, held), (std::array<float, 2>{6, 5}));
  PanInput released;
  released.released = true;
  released.pointer = std::array<float, 2>{111, 95};
  EXPECT_EQ(pan_with_middle_button(state, released), (std::array<float, 2>{1, 0}));
  EXPECT_FALSE(state.active);

  // A press while a text field has the keyboard, or outside the view, starts nothing but still counts as a pan frame.
  PanInput typing = press;
  typing.keyboard_taken = true;
  EXPECT_EQ(pan_with_middle_button(state, typing), (std::array<float, 2>{0, 0}));
  EXPECT_FALSE(state.active);
  EXPECT_TRUE(state.middle_button_pan);
  PanInput on_menu = press;
  on_menu.press_on_view = false;
  EXPECT_EQ(pan_with_middle_button(state, on_menu), (std::array<float, 2>{0, 0}));

  // Losing the window's focus ends a pan and forgets where it was.
  (void)pan_with_middle_button(state, press);
  PanInput away = held;
  away.window_focused = false;
  EXPECT_EQ(pan_with_middle_button(state, away), (std::array<float, 2>{0, 0}));
  EXPECT_FALSE(state.active);
  EXPECT_EQ(state.last, (std::array<float, 2>{0, 0}));
}

TEST(PageTools, CommentsAreHitOverTheirBoxesWithSlackAndTheLaterWins) {
  // A 100 x 100 point page drawn 200 points wide at (0, 0): 2 screen points per PDF point.
  const PagePlacement placement{{0, 0, 200, 200}, {100, 100}, 0};
  render::PageInfo info;
  info.page_box = {0, 0, 100, 100};
  info.width = 100;
  info.height = 100;
  std::vector<render::CommentSummary> comments(5);
  comments[0].subtype = "Square";
  comments[0].rect = {10, 10, 50, 50};  // screen x 20-100, y 100-180
  comments[1].subtype = "Highlight";    // two line boxes with a gap between them
  comments[1].rect = {0, 60, 100, 90};
  comments[1].quad_points = {{0, 90, 100, 90, 0, 80, 100, 80}, {0, 70, 100, 70, 0, 60, 100, 60}};
  comments[2].subtype = "Square";  // over the first one, later in the list
  comments[2].rect = {40, 40, 60, 60};
  comments[3].subtype = "Popup";
  comments[3].rect = {0, 0, 100, 100};
  comments[4].subtype = "Text";
  comments[4].rect = {0, 0, 100, 100};
  comments[4].in_reply_to = "parent";
  struct Case {
    const char* name;
    float x;
    float y;
    std::optional<std::size_t> hit;
  };
  const Case cases[] = {
      {"inside", 40, 150, 0},
      {"2 points outside still hits", 18, 150, 0},
      {"4 points outside misses", 16, 150, std::nullopt},
      {"overlap goes to the later", 90, 110, 2},
      {"a line box of the highlight", 50, 25, 1},
      {"the gap between the line boxes", 50, 50, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(comment_at_view_point(comments, 0, placement, info, c.x, c.y), c.hit);
  }
  EXPECT_EQ(comment_at_view_point(comments, 1, placement, info, 40, 150), std::nullopt) << "other page";
  // A page box of no size counts as one unit, so nothing divides by zero.
  info.page_box = {5, 5, 5, 5};
  const ViewRect r = page_rect_to_view_rect(placement, info.page_box, 0, {5, 5, 6, 6});
  EXPECT_TRUE(std::isfinite(r.x0) && std::isfinite(r.y1));
}

}  // namespace
}  // namespace quirelet::gui

namespace quirelet::gui {
namespace {

TEST(PageTools, ScreenAndPagePointsMapBothWaysThroughEveryRotation) {
  // A 200 x 100 page box whose origin is not (0, 0), drawn at twice its size.
  render::PageInfo info;
  info.page_box = {50, 20, 250, 120};
  for (const std::uint16_t page_rotation : {0, 90, 180, 270}) {
    const bool quarter = page_rotation % 180 != 0;
    info.rotation = page_rotation;
    info.width = quarter ? 100 : 200;
    info.height = quarter ? 200 : 100;
    // The view may lay the page out at a display size other than the page's own.
    for (const auto& [view_rotation, stretch] :
         {std::pair<std::uint16_t, float>{0, 1}, {90, 1}, {180, 1}, {270, 1}, {0, 1.5F}, {90, 2}}) {
      SCOPED_TRACE(std::to_string(page_rotation) + " " + std::to_string(view_rotation) + " " + std::to_string(stretch));
      const bool turned = (page_rotation + view_rotation) % 180 != 0;
      const PagePlacement placement{{10, 30, 10 + (turned ? 200.0F : 400.0F), 30 + (turned ? 400.0F : 200.0F)},
                                    {info.width * stretch, info.height * stretch},
                                    view_rotation};
      for (const auto& [x, y] : {std::pair{60.0, 30.0}, std::pair{240.0, 110.0}, std::pair{150.0, 70.0}}) {
        const ImVec2 on_screen = pdf_point_to_view({0, placement, std::span(&info, 1)}, x, y);
        EXPECT_TRUE(placement.rect.contains(on_screen.x, on_screen.y));
        const auto back = view_point_to_pdf({0, placement, std::span(&info, 1)}, on_screen.x, on_screen.y);
        EXPECT_NEAR(back[0], x, 1e-3);
        EXPECT_NEAR(back[1], y, 1e-3);
        // The page point is worked out in 32-bit floats and only widened: it holds no digits
        // that a 32-bit float cannot carry.
        EXPECT_EQ(static_cast<double>(static_cast<float>(back[0])), back[0]);
        EXPECT_EQ(static_cast<double>(static_cast<float>(back[1])), back[1]);
      }
      // A page rectangle on screen and back, and the screen rectangle agrees with the link mapping,
      // which draws links on pages laid out at their own size.
      if (stretch != 1) continue;
      const render::Rect4 rect{70, 40, 130, 90};
      const ViewRect shown = page_rect_to_view_rect(placement, info.page_box, info.rotation, rect);
      const auto back = screen_rect_to_pdf_rect({0, placement, std::span(&info, 1)}, shown);
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(back[k], rect[k], 1e-3);
    }
  }
}

// A page box under one unit wide still puts its right edge at the page's right edge on screen,
// and one without width maps without dividing by zero.
TEST(PageTools, NarrowAndEmptyPageBoxesMapTheirPointsOntoThePage) {
  render::PageInfo info;
  info.page_box = {10, 0, 10.5F, 100};
  info.width = 0.5F;
  info.height = 100;
  const PagePlacement placement{{0, 0, 50, 100}, {info.width, info.height}, 0};
  const ImVec2 corner = pdf_point_to_view({0, placement, std::span(&info, 1)}, 10.5, 0);
  EXPECT_NEAR(corner.x, 50, 1e-3);
  EXPECT_NEAR(corner.y, 100, 1e-3);
  info.page_box = {10, 0, 10, 100};
  const ImVec2 edge = pdf_point_to_view({0, placement, std::span(&info, 1)}, 10, 50);
  EXPECT_TRUE(std::isfinite(edge.x) && std::isfinite(edge.y));
  EXPECT_NEAR(edge.x, 0, 1e-3);
}

// The dragged rectangle is the two corners' page points ordered, on the context's own page of
// the list, and a corner lost to NaN takes the other corner's value instead of spoiling it.
TEST(PageTools, AScreenRectangleMapsToOrderedPagePointsAndSkipsNaNCorners) {
  std::array<render::PageInfo, 2> pages{};
  pages[0].page_box = {0, 0, 612, 792};
  pages[0].width = 612;
  pages[0].height = 792;
  pages[1].page_box = {0, 0, 1000, 1000};
  pages[1].width = 1000;
  pages[1].height = 1000;
  const PageOverlayContext context{1, {{0, 0, 300, 300}, {1000, 1000}, 0}, pages};
  const auto a = view_point_to_pdf(context, 1, 2);
  const auto b = view_point_to_pdf(context, 7, 5);
  EXPECT_NEAR(a[0], 1000.0 / 300, 1e-4);  // the second page's box, not the first's
  EXPECT_NEAR(a[1], 1000 - 2000.0 / 300, 1e-3);
  const std::array<double, 4> rect = screen_rect_to_pdf_rect(context, {7, 5, 1, 2});
  EXPECT_EQ(rect, (std::array<double, 4>{a[0], b[1], b[0], a[1]}));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::array<double, 4> half = screen_rect_to_pdf_rect(context, {nan, 2, 7, nan});
  EXPECT_EQ(half, (std::array<double, 4>{b[0], a[1], b[0], a[1]}));
}

}  // namespace
}  // namespace quirelet::gui
