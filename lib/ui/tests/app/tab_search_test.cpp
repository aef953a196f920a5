// A search started on a tab looks through the pages whose text it holds, makes the first hit
// from the current page on current, and scrolls so that hit stands a little below the view's
// top; a change of the document makes what the tab drew and read of it stale and keeps its page
// in range.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/document_tab.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::gui {
namespace {

// One line of characters, each 10 points wide, whose tops lie `top` points below the page's top.
render::SharedPageText line_text(const std::string& text, float top) {
  auto page = std::make_shared<render::PageText>();
  float x = 0;
  for (const char c : text) {
    page->chars.push_back({std::string(1, c), x, top, x + 10, top + 12});
    page->line_ids.push_back(0);
    page->space_before.push_back(false);
    x += 10;
  }
  return page;
}

std::vector<render::PageInfo> pages_of_height(std::size_t count, float height) {
  std::vector<render::PageInfo> pages(count);
  for (render::PageInfo& page : pages) {
    page.width = 612;
    page.height = height;
  }
  return pages;
}

struct SearchCase {
  std::string name;
  std::uint64_t current_page;
  std::string query;
  // The hit that becomes current (page, first character) and where the view is asked to go.
  std::optional<std::uint64_t> hit_page;
  std::size_t hit_start = 0;
  std::size_t hit_count = 0;
  float fraction = 0;
};

TEST(TabSearch, StartingASearchShowsTheFirstHitFromTheCurrentPageOn) {
  // Page 0: "cat" at 160 points; page 2: "a cat cat" at 400 points; pages 1 and 3 have no text
  // yet.
  const std::vector<render::PageInfo> pages = pages_of_height(4, 800);
  const SearchCase cases[] = {
      {"from the first page", 0, "cat", 0, 0, 3, (160.0F - 60) / 800},
      {"a page between hits goes on to the next hit", 1, "cat", 2, 2, 3, (400.0F - 60) / 800},
      {"the current page's own first hit", 2, "a", 2, 0, 4, (400.0F - 60) / 800},
      {"past the last hit wraps to the first", 3, "cat", 0, 0, 3, (160.0F - 60) / 800},
      {"no page holds the query", 0, "dog", std::nullopt, 0, 0, 0},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentTab tab;
    tab.current_page = c.current_page;
    tab.view.page_texts[0] = line_text("cat", 160);
    tab.view.page_texts[2] = line_text("a cat cat", 400);
    tab.take_pages(pages);
    tab.start_search({true, c.query, false, false});
    EXPECT_EQ(tab.view.search.query, c.query);
    EXPECT_EQ(tab.view.search_hits.size(), c.hit_count);
    if (!c.hit_page) {
      EXPECT_FALSE(tab.view.current_hit.has_value());
      EXPECT_FALSE(tab.view.scroll_request.has_value());
      EXPECT_EQ(tab.current_page, c.current_page);
      continue;
    }
    ASSERT_TRUE(tab.view.current_hit.has_value());
    const SearchHit& hit = tab.view.search_hits[*tab.view.current_hit];
    EXPECT_EQ(hit.page, *c.hit_page);
    EXPECT_EQ(hit.start, c.hit_start);
    EXPECT_EQ(tab.current_page, *c.hit_page);
    ASSERT_TRUE(tab.view.scroll_request.has_value());
    EXPECT_EQ(tab.view.scroll_request->page, *c.hit_page);
    EXPECT_FLOAT_EQ(tab.view.scroll_request->fraction, c.fraction);
  }
}

TEST(TabSearch, ANewSearchForgetsTheHitsOfTheLastOne) {
  const std::vector<render::PageInfo> pages = pages_of_height(1, 800);
  DocumentTab tab;
  tab.take_pages(pages);
  tab.view.page_texts[0] = line_text("cat dog", 100);
  tab.start_search({true, "cat", false, false});
  ASSERT_EQ(tab.view.search_hits.size(), 1U);
  tab.start_search({true, "dog", false, false});
  ASSERT_EQ(tab.view.search_hits.size(), 1U);
  EXPECT_EQ(tab.view.search_hits.front().start, 4U);
  ASSERT_TRUE(tab.view.current_hit.has_value());
  EXPECT_EQ(*tab.view.current_hit, 0U);
}

TEST(TabSearch, RevealingAHitNearThePageTopShowsThePageTop) {
  const std::vector<render::PageInfo> pages = pages_of_height(2, 800);
  DocumentTab tab;
  tab.take_pages(pages);
  tab.view.page_texts[1] = line_text("cat", 20);
  tab.start_search({true, "cat", false, false});
  EXPECT_EQ(tab.current_page, 1U);
  ASSERT_TRUE(tab.view.scroll_request.has_value());
  EXPECT_EQ(tab.view.scroll_request->fraction, 0.0F);
  // A page without the current hit is brought to the top as a whole.
  tab.reveal_find_hit(0);
  EXPECT_EQ(tab.current_page, 0U);
  EXPECT_EQ(tab.view.scroll_request->page, 0U);
  EXPECT_EQ(tab.view.scroll_request->fraction, 0.0F);
  // A page the document no longer has gives no position on it.
  tab.take_pages({});
  tab.reveal_find_hit(1);
  EXPECT_EQ(tab.view.scroll_request->page, 1U);
  EXPECT_EQ(tab.view.scroll_request->fraction, 0.0F);
}

TEST(TabDocumentSync, AChangedRevisionForgetsWhatWasDrawnAndKeepsThePageInRange) {
  struct Case {
    std::string name;
    std::uint64_t revision;
    std::size_t page_count;
    std::uint64_t current_before;
    bool stale;
    std::uint64_t current_after;
  };
  const Case cases[] = {
      {"same revision", 4, 5, 2, false, 2},
      {"new revision", 5, 5, 2, true, 2},
      {"fewer pages than the current one", 5, 2, 4, true, 1},
      {"no pages left makes page 0 current", 5, 0, 3, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::DocumentSession session;
    session.revision = c.revision;
    session.inspection.pages = pages_of_height(c.page_count, 800);
    DocumentTab tab;
    tab.current_page = c.current_before;
    tab.view.seen_revision = 4;
    tab.view.render_errors[0] = "drawn before";
    tab.view.failed_texts.insert(1);
    tab.sync_with_document(session);
    EXPECT_EQ(tab.view.render_errors.contains(0), !c.stale);
    EXPECT_EQ(tab.view.failed_texts.contains(1), !c.stale);
    EXPECT_EQ(tab.view.seen_revision, c.revision);
    EXPECT_EQ(tab.current_page, c.current_after);
    // The page field follows a page that moved or a changed document and is left alone otherwise.
    EXPECT_EQ(tab.view.page_field, c.stale ? std::to_string(c.current_after + 1) : "1");
    // The tab takes the document's pages over: their number and each one's height.
    EXPECT_EQ(tab.page_count, c.page_count);
    EXPECT_EQ(tab.page_heights, std::vector<float>(c.page_count, 800));
  }
}

TEST(TabDocumentSync, AChangeDropsTheViewsRequestsForPagesTheDocumentNoLongerHas) {
  struct Case {
    std::string name;
    std::size_t page_count;
    std::uint64_t asked_page;
    bool kept;
  };
  const Case cases[] = {
      {"a page still there", 3, 2, true},
      {"a page past the new end", 3, 3, false},
      {"no pages left", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::DocumentSession session;
    session.revision = 5;
    session.inspection.pages = pages_of_height(c.page_count, 800);
    DocumentTab tab;
    tab.view.seen_revision = 4;
    tab.view.scroll_request = ScrollRequest{c.asked_page, 0.5F};
    tab.view.scroll_target = ScrollTarget{c.asked_page, 0, 0, 0, 0};
    tab.view.destination_request = DestinationTarget{std::nullopt, std::nullopt, c.asked_page};
    tab.view.highlight = TargetFlash{c.asked_page, {}};
    tab.sync_with_document(session);
    EXPECT_EQ(tab.view.scroll_request.has_value(), c.kept);
    EXPECT_EQ(tab.view.scroll_target.has_value(), c.kept);
    EXPECT_EQ(tab.view.destination_request.has_value(), c.kept);
    EXPECT_EQ(tab.view.highlight.has_value(), c.kept);
  }
}

TEST(TabDocumentSync, AChangeOfOnePageForgetsThatPageAloneAndItsFindHits) {
  engine::DocumentSession session;
  session.revision = 5;
  session.inspection.pages = pages_of_height(3, 800);
  DocumentTab tab;
  tab.view.seen_revision = 4;
  tab.take_pages(session.inspection.pages);
  tab.view.page_texts[0] = line_text("cat", 100);
  tab.view.page_texts[1] = line_text("a cat", 100);
  tab.view.render_errors[0] = "drawn before";
  tab.view.render_errors[1] = "drawn before";
  tab.start_search({true, "cat", false, false});
  ASSERT_EQ(tab.view.search_hits.size(), 2U);
  tab.view.text_selection = TextSelection{1, 0, 2};
  tab.forget_page(1, session);
  EXPECT_TRUE(tab.view.page_texts.contains(0));
  EXPECT_FALSE(tab.view.page_texts.contains(1));
  EXPECT_TRUE(tab.view.render_errors.contains(0));
  EXPECT_FALSE(tab.view.render_errors.contains(1));
  ASSERT_EQ(tab.view.search_hits.size(), 1U);
  EXPECT_EQ(tab.view.search_hits.front().page, 0U);
  EXPECT_FALSE(tab.view.current_hit.has_value());
  EXPECT_FALSE(tab.view.text_selection.has_value());
  // The document's new state counts as seen: the next frame draws the other pages on.
  EXPECT_EQ(tab.view.seen_revision, 5U);
  tab.sync_with_document(session);
  EXPECT_TRUE(tab.view.page_texts.contains(0));
  // Two changes since the tab last looked: the next frame reads the whole document again.
  session.revision = 7;
  tab.forget_page(0, session);
  EXPECT_EQ(tab.view.seen_revision, 5U);
  tab.view.page_texts[2] = line_text("cat", 100);
  tab.sync_with_document(session);
  EXPECT_TRUE(tab.view.page_texts.empty());
}

// The pages that could not be drawn come in page order with their messages, whatever order
// their renders failed in.
TEST(TabPageErrors, ComeInPageOrder) {
  DocumentTab tab;
  tab.view.render_errors[7] = "seven";
  tab.view.render_errors[2] = "two";
  tab.view.render_errors[4] = "four";
  using Error = std::pair<std::uint64_t, std::string_view>;
  EXPECT_EQ(tab.page_errors_sorted(), (std::vector<Error>{{2, "two"}, {4, "four"}, {7, "seven"}}));
}

}  // namespace
}  // namespace quirelet::gui
