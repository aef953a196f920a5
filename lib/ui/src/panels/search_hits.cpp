/*
 * Replaces one page's hits in a tab's sorted list and works out how far down a page to scroll for
 * a hit. The refresh copies the current hit before it erases and sorts, because an index into the
 * list goes stale once entries move, and then looks the copy up again. Only a newly chosen hit
 * gives the caller a page to show.
 */
#include "panels/search_hits.hpp"

#include <algorithm>
#include <cmath>

#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::gui {
namespace {

bool blank(std::string_view text) {
  // True for an empty query as well, since all_of holds for an empty range.
  return std::ranges::all_of(text, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

bool same_hit(const SearchHit& a, const SearchHit& b) {
  return a.page == b.page && a.start == b.start && a.end == b.end;
}

}  // namespace

std::optional<std::uint64_t> refresh_page_search_hits(PageViewState& view, const SearchState& search,
                                                      std::uint64_t page, std::uint64_t current_page) {
  const auto text = view.page_texts.find(page);
  // Leaving here keeps the old hits and the current one as they are.
  if (!search.open || text == view.page_texts.end() || !text->second || blank(search.query)) return std::nullopt;
  std::optional<SearchHit> remembered;
  if (view.current_hit && *view.current_hit < view.search_hits.size()) remembered = view.search_hits[*view.current_hit];
  std::erase_if(view.search_hits, [page](const SearchHit& hit) { return hit.page == page; });
  for (const render::TextMatch& match : text->second->find(search.query, search.match_case, search.whole_word)) {
    view.search_hits.push_back({page, match.start, match.end});
  }
  std::ranges::stable_sort(view.search_hits, [](const SearchHit& a, const SearchHit& b) {
    return a.page != b.page ? a.page < b.page : a.start < b.start;
  });
  if (remembered) {
    if (view.search_hits.empty()) {
      view.current_hit.reset();
      return std::nullopt;
    }
    const auto again =
        std::ranges::find_if(view.search_hits, [&](const SearchHit& h) { return same_hit(h, *remembered); });
    if (again != view.search_hits.end()) {
      view.current_hit = static_cast<std::size_t>(again - view.search_hits.begin());
      return std::nullopt;
    }
  }
  // Reached without a remembered hit, or when the page's new text no longer has it.
  view.current_hit.reset();
  if (view.search_hits.empty()) return std::nullopt;
  auto first = std::ranges::find_if(view.search_hits, [&](const SearchHit& h) { return h.page >= current_page; });
  // Wraps round: with hits on pages 1 and 3 and current page 5, the one on page 1 is taken.
  if (first == view.search_hits.end()) first = view.search_hits.begin();
  view.current_hit = static_cast<std::size_t>(first - view.search_hits.begin());
  return first->page;
}

float search_hit_fraction(float char_top, float page_height) {
  constexpr float kRoomAboveHit = 60;
  // A character 360 points down a 600-point page gives (360 - 60) / 600 = 0.5; one at 30 gives a
  // negative value, clamped to 0.
  const float fraction = (char_top - kRoomAboveHit) / std::max(page_height, 1.0F);
  return std::isfinite(fraction) ? std::clamp(fraction, 0.0F, 1.0F) : 0.0F;
}

}  // namespace quirelet::gui
