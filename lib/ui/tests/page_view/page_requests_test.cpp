// What the page view asks the render service for: page cover and tiles, the priority order,
// which tiles go, the text requests, and what the budgets let through.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "page_view/page_wishes.hpp"
#include "page_view/schedule_plan.hpp"
#include "page_view/view_state.hpp"

namespace quirelet::gui {
namespace {

using render::RenderMode;
using render::RenderRequest;

RenderRequest page_wish(std::uint64_t page, std::uint64_t key = 65536, float scale = 1) {
  RenderRequest r;
  r.page = page;
  r.zoom_key = key;
  r.scale = scale;
  return r;
}

RenderRequest tile_wish(std::uint64_t page, std::uint32_t x, std::uint32_t y, std::uint64_t key = 65536) {
  RenderRequest r = page_wish(page, key);
  r.mode = RenderMode::Tile;
  r.tile = {x, y, 1024, 1024};
  return r;
}

std::vector<std::pair<std::uint64_t, RenderMode>> order_of(const std::vector<RenderRequest>& list) {
  std::vector<std::pair<std::uint64_t, RenderMode>> out;
  for (const RenderRequest& r : list) out.emplace_back(r.page, r.mode);
  return out;
}

TEST(PageRequests, AnA4PageAt400PercentIsTiledOverA2048PixelBase) {
  const float scale = 4 * 4.0F / 3;
  const PageCover cover = page_cover({595.28F, 841.89F}, scale, zoom_key(scale), 8192);
  EXPECT_TRUE(cover.tiled);
  EXPECT_NEAR(cover.base_scale, 2048 / 841.89F, 1e-3);
  EXPECT_EQ(cover.base_key, zoom_key(cover.base_scale));
  EXPECT_FALSE(page_cover({595.28F, 841.89F}, 4.0F / 3, zoom_key(4.0 / 3), 8192).tiled);
}

TEST(PageRequests, TilesCoverTheVisibleSpanOnTheGridAndStopAtThePageEdge) {
  // 300 x 200 points at 10 pixels per point: 3000 x 2000 pixels.
  const auto tiles = tiles_for_span({300, 200}, 10, 0.2F, 0.4F, 1.0F, 1.0F);
  ASSERT_EQ(tiles.size(), 6u);  // columns 0-2, rows 0-1
  EXPECT_EQ(tiles[0].tile, (render::RenderTile{0, 0, 1024, 1024}));
  EXPECT_EQ(tiles[2].tile, (render::RenderTile{2048, 0, 952, 1024}));
  EXPECT_EQ(tiles[5].tile, (render::RenderTile{2048, 1024, 952, 976}));
  EXPECT_TRUE(tiles_for_span({300, 200}, 10, 0, 0, 0, 0).empty());
}

TEST(PageRequests, WishesGoShownFirstThenNearestThenWholePagesBeforeTiles) {
  std::vector<RenderRequest> wishes{page_wish(9), tile_wish(5, 0, 0), page_wish(4), tile_wish(6, 0, 0),
                                    page_wish(6), page_wish(5),       page_wish(7), tile_wish(6, 1024, 0)};
  const std::vector<std::uint64_t> shown{5, 6};
  order_wishes(wishes, shown, 6);
  EXPECT_EQ(order_of(wishes), (std::vector<std::pair<std::uint64_t, RenderMode>>{
                                  {6, RenderMode::Scale},
                                  {6, RenderMode::Tile},
                                  {6, RenderMode::Tile},
                                  {5, RenderMode::Scale},
                                  {5, RenderMode::Tile},
                                  {7, RenderMode::Scale},
                                  {4, RenderMode::Scale},
                                  {9, RenderMode::Scale},
                              }));
  // Equal keys keep the view's order: the two tiles of page 6 stay column 0 then column 1.
  EXPECT_EQ(wishes[1].tile.x, 0u);
  EXPECT_EQ(wishes[2].tile.x, 1024u);
}

TEST(PageRequests, TilesFarFromTheCurrentPageOrOfOldZoomsAreReleased) {
  const std::uint64_t current = zoom_key(8.0);
  const std::vector<TileKey> cached{
      {10, current, 0, 0},        // 3 pages from page 13: goes whatever is shown
      {13, current, 0, 0},        // stays
      {12, zoom_key(4.0), 0, 0},  // old zoom on a page asking for tiles: stays
      {14, zoom_key(4.0), 0, 0},  // old zoom on a page asking for none: goes
  };
  const std::vector<RenderRequest> wishes{tile_wish(12, 0, 0, current), page_wish(14, current)};
  const auto released = tiles_to_release(cached, wishes, 13, current, 8.0);
  EXPECT_EQ(released, (std::vector<TileKey>{cached[0], cached[3]}));
  // With only whole-page wishes every old-zoom tile goes.
  const auto without_tiles =
      tiles_to_release(cached, std::vector<RenderRequest>{page_wish(12, current)}, 13, current, 8.0);
  EXPECT_EQ(without_tiles, (std::vector<TileKey>{cached[0], cached[2], cached[3]}));
}

TEST(PageRequests, AtMost64StaleTilesStayThoseNearestTheCurrentResolution) {
  const std::uint64_t current = zoom_key(8.0);
  std::vector<TileKey> cached;
  for (std::uint32_t i = 0; i < 40; ++i) cached.push_back({5, zoom_key(7.0), i, 0});  // near
  for (std::uint32_t i = 0; i < 40; ++i) cached.push_back({5, zoom_key(2.0), i, 0});  // far
  cached.push_back({5, current, 99, 0});
  const auto released =
      tiles_to_release(cached, std::vector<RenderRequest>{tile_wish(5, 0, 0, current)}, 5, current, 8.0);
  ASSERT_EQ(released.size(), 16u);
  for (const TileKey& key : released) EXPECT_EQ(key.zoom_key, zoom_key(2.0));
}

TEST(PageRequests, TextRequestsFollowTheShownPagesThenTheSearchFromTheCurrentPage) {
  const std::vector<std::uint64_t> shown{6, 7};
  const auto lacks = [](std::uint64_t page) { return page != 6 && page != 2; };
  struct Case {
    const char* name;
    bool hand;
    const char* query;
    std::vector<std::uint64_t> pages;
  };
  const Case cases[] = {
      {"search wraps from the current page", false, "word", {7, 8, 9, 0, 1, 3, 4, 5}},
      {"blank query asks only for the screen", false, "   ", {7}},
      {"hand tool without search asks for nothing", true, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RenderRequest> wanted{page_wish(7)};
    append_text_requests(wanted, {shown, 10, 7, c.hand, c.query, lacks});
    std::vector<std::uint64_t> pages;
    for (std::size_t i = 1; i < wanted.size(); ++i) {
      EXPECT_TRUE(wanted[i].text);
      EXPECT_EQ(wanted[i].zoom_key, kTextKey);
      pages.push_back(wanted[i].page);
    }
    EXPECT_EQ(pages, c.pages);
  }
}

TEST(PageRequests, APageWhoseTextIsCachedOrAskedForIsNotAskedAgain) {
  std::unordered_map<std::uint64_t, render::SharedPageText> texts;
  texts[2] = std::make_shared<const render::PageText>();
  const std::unordered_set<std::uint64_t> requested{4};
  EXPECT_FALSE(page_text_unrequested(texts, requested, 2));
  EXPECT_FALSE(page_text_unrequested(texts, requested, 4));
  EXPECT_TRUE(page_text_unrequested(texts, requested, 3));
}

TEST(PageRequests, BudgetsServeVisiblePagesAndAtMost24OthersSkippingCachedImages) {
  std::vector<PageExtent> pages(100, PageExtent{595, 842});
  std::vector<RenderRequest> wanted;
  for (std::uint64_t p = 0; p < 30; ++p) wanted.push_back(page_wish(p));
  wanted.push_back(page_wish(0));  // a second wish for page 0 is skipped
  const std::vector<std::uint64_t> visible{0, 1};
  const std::vector<CachedImage> images{{1, 65536, 4 * 595 * 842}, {80, 65536, 4 * 595 * 842}};
  const SchedulePlan plan = plan_schedule({wanted, visible, pages, images, {}, 0});
  // Page 1 is cached at this key; pages 0 and 2-23 fill the 24 kept pages.
  ASSERT_EQ(plan.outgoing.size(), 23u);
  EXPECT_EQ(plan.outgoing.front().page, 0u);
  EXPECT_EQ(plan.outgoing.back().page, 23u);
  EXPECT_EQ(plan.release_pages, (std::vector<std::uint64_t>{80}));
}

TEST(PageRequests, LargeImagesOffScreenStopAtTheMemoryBudget) {
  // Each page image is 4 x 2000 x 4000 = 32 MB: four fit in 128 MiB, but pages on screen pass.
  std::vector<PageExtent> pages(10, PageExtent{2000, 4000});
  std::vector<RenderRequest> wanted;
  for (std::uint64_t p = 0; p < 10; ++p) wanted.push_back(page_wish(p));
  const std::vector<std::uint64_t> visible{9};
  const SchedulePlan plan = plan_schedule({wanted, visible, pages, {}, {}, 0});
  std::vector<std::uint64_t> asked;
  for (const RenderRequest& r : plan.outgoing) asked.push_back(r.page);
  EXPECT_EQ(asked, (std::vector<std::uint64_t>{0, 1, 2, 3, 9}));
}

TEST(PageRequests, ScheduledListsCompareScalesAsNumbersAndTilesByTheirRectangle) {
  const std::vector<RenderRequest> a{page_wish(1), tile_wish(1, 0, 0)};
  std::vector<RenderRequest> b = a;
  EXPECT_TRUE(same_requests(a, b));
  b[1].tile.x = 1024;
  EXPECT_FALSE(same_requests(a, b));
  std::vector<RenderRequest> nan = a;
  nan[0].scale = std::nanf("");
  EXPECT_FALSE(same_requests(nan, nan));
  b = a;
  b[0].scale = -0.0F;
  std::vector<RenderRequest> c = a;
  c[0].scale = 0.0F;
  EXPECT_TRUE(same_requests(b, c));
}

TEST(PageRequests, ThumbnailsShareTheirBudgetVisiblePagesFirst) {
  const std::vector<PageExtent> pages(300, PageExtent{612, 792});
  struct Case {
    std::size_t count;
    float ppp;
    float density;
  };
  // One page may use 4 pixels per point; 256 pages share 96 KiB each: 0.98 x sqrt(98304 / 92928).
  const Case cases[] = {{1, 8, 4}, {2, 1, 1}, {256, 2, 0.98F * std::sqrt(98304.0F / 92928.0F)}, {3, 0.1F, 0.25F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<std::pair<std::uint64_t, bool>> demand;
    for (std::uint64_t p = 0; p < c.count; ++p) demand.emplace_back(c.count - 1 - p, p % 2 == 0);
    const ThumbnailPlan plan = plan_thumbnails({demand, pages, c.ppp, {}, {}, {}});
    ASSERT_EQ(plan.requests.size(), c.count);
    const float expected = c.density * std::min(132.0F / 612, 176.0F / 792);
    EXPECT_NEAR(plan.requests[0].scale, expected, 1e-5);
    EXPECT_EQ(plan.requests[0].zoom_key, kThumbnailKeyBit | std::bit_cast<std::uint32_t>(plan.requests[0].scale));
    // On-screen pages come first, each group in page order.
    for (std::size_t i = 1; i < plan.requests.size(); ++i) {
      const bool a = std::ranges::find(demand, std::pair{plan.requests[i - 1].page, true}) != demand.end();
      const bool b = std::ranges::find(demand, std::pair{plan.requests[i].page, true}) != demand.end();
      EXPECT_TRUE(a > b || (a == b && plan.requests[i - 1].page < plan.requests[i].page));
    }
  }
  // A thumbnail held at its key is not asked for again unless it is stale; failed pages are left out.
  const std::vector<std::pair<std::uint64_t, bool>> demand{{1, true}, {2, true}, {3, true}};
  const ThumbnailPlan first = plan_thumbnails({demand, pages, 1, {}, {}, {}});
  const std::vector<CachedImage> held{{1, first.requests[0].zoom_key, 1000}, {2, first.requests[1].zoom_key, 1000}};
  const std::vector<std::uint64_t> stale{2};
  const std::vector<std::uint64_t> failed{3};
  const ThumbnailPlan again = plan_thumbnails({demand, pages, 1, held, stale, failed});
  ASSERT_EQ(again.requests.size(), 1u);
  EXPECT_EQ(again.requests[0].page, 2u);
  EXPECT_EQ(again.keep, (std::vector<std::uint64_t>{1, 2}));
}

TEST(PageRequests, ThumbnailDemandKeepsAtMost256PagesAndVisibleOnesWin) {
  PageViewState view;
  view.request_thumbnail(5, false, 1000);
  view.request_thumbnail(5, true, 1000);
  view.request_thumbnail(5, false, 1000);
  EXPECT_EQ(view.thumbnail_demand.at(5), true);
  view.request_thumbnail(1000, true, 1000);
  EXPECT_FALSE(view.thumbnail_demand.contains(1000));
  for (std::uint64_t p = 100; p < 355; ++p) view.request_thumbnail(p, false, 1000);
  ASSERT_EQ(view.thumbnail_demand.size(), 256u);
  view.request_thumbnail(600, false, 1000);
  EXPECT_FALSE(view.thumbnail_demand.contains(600));
  view.request_thumbnail(601, true, 1000);
  EXPECT_TRUE(view.thumbnail_demand.at(601));
  EXPECT_EQ(view.thumbnail_demand.size(), 256u);
  EXPECT_TRUE(view.thumbnail_demand.at(5)) << "a visible page is never the one replaced";
}

// A page asked for on screen first and near it afterwards stays on screen; once every place is
// held by a page on screen, no new page gets in, on screen or not.
TEST(PageRequests, ThumbnailDemandFullOfVisiblePagesTakesNoNewPage) {
  PageViewState view;
  view.request_thumbnail(7, true, 1000);
  view.request_thumbnail(7, false, 1000);
  EXPECT_EQ(view.thumbnail_demand.at(7), true);
  for (std::uint64_t p = 0; p < 256; ++p) view.request_thumbnail(p, true, 1000);
  ASSERT_EQ(view.thumbnail_demand.size(), 256u);
  for (const bool visible : {true, false}) {
    view.request_thumbnail(700, visible, 1000);
    EXPECT_FALSE(view.thumbnail_demand.contains(700)) << "visible " << visible;
    EXPECT_EQ(view.thumbnail_demand.size(), 256u);
  }
  EXPECT_TRUE(std::ranges::all_of(view.thumbnail_demand, [](const auto& entry) { return entry.second; }));
}

// A preview asks once a frame for each page, under the one key every grid preview shares and no
// page image or thumbnail has; until a picture is drawn it has none to show.
TEST(PageRequests, PreviewsAreAskedForOncePerPageUnderTheirOwnKey) {
  PageViewState view;
  EXPECT_EQ(view.request_preview(2, 0.5F), nullptr);
  EXPECT_EQ(view.request_preview(2, 0.75F), nullptr);
  EXPECT_EQ(view.request_preview(3, 0.25F), nullptr);
  view.show_without_sharp_thumbnail(4);
  EXPECT_EQ(view.visible_without_sharp_thumbnail, (std::vector<std::uint64_t>{2, 3, 4}));
  ASSERT_EQ(view.preview_wishes.size(), 2u);
  EXPECT_EQ(view.preview_wishes[0].page, 2u);
  EXPECT_EQ(view.preview_wishes[0].scale, 0.5F);
  EXPECT_EQ(view.preview_wishes[1].page, 3u);
  for (const render::RenderRequest& wish : view.preview_wishes) {
    EXPECT_EQ(wish.zoom_key, kPreviewKeyBit) << "page " << wish.page;
    EXPECT_EQ(wish.mode, render::RenderMode::Scale);
    EXPECT_FALSE(wish.text);
  }
  EXPECT_EQ(kPreviewKeyBit, std::uint64_t{1} << 61);
  view.release_textures();
  EXPECT_TRUE(view.visible_without_sharp_thumbnail.empty());
  EXPECT_TRUE(view.preview_wishes.empty());
}

// Each texture a result becomes is named for a graphics debugger after its kind, document, page
// and, for a tile, where it starts on the page's pixels.
TEST(PageRequests, TexturesAreNamedAfterTheirKindDocumentPageAndTileOrigin) {
  struct Case {
    std::uint64_t zoom_key;
    render::RenderMode mode;
    const char* name;
  };
  const Case cases[] = {
      {98304, render::RenderMode::Scale, "page-7-3"},
      {kThumbnailKeyBit | 5, render::RenderMode::Scale, "thumb-7-3"},
      {kPreviewKeyBit | 5, render::RenderMode::Scale, "grid-7-3"},
      {98304, render::RenderMode::Tile, "tile-7-3-2048-1024"},
  };
  for (const Case& c : cases) {
    render::RenderRequest request;
    request.page = 3;
    request.zoom_key = c.zoom_key;
    request.mode = c.mode;
    request.tile.x = 2048;
    request.tile.y = 1024;
    EXPECT_EQ(texture_debug_name(request, 7), c.name);
  }
}

TEST(PageRequests, ZoomPercentRoundsInSinglePrecisionAndIsNoneWhenNotFinite) {
  struct Case {
    float zoom;
    std::optional<double> percent;
  };
  const Case cases[] = {{1.25F, 125.0},
                        {1.2345F, 123.0},
                        {0.285F, 29.0},
                        {0.005F, 1.0},
                        {std::numeric_limits<float>::infinity(), std::nullopt},
                        {std::numeric_limits<float>::quiet_NaN(), std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(zoom_percent(c.zoom), c.percent) << c.zoom;
}

}  // namespace
}  // namespace quirelet::gui
