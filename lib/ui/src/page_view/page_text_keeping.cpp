/*
 * Picks the cached page texts to drop by ranking them by distance from the current page and
 * passing over those still in use; the caller does the dropping.
 */
#include "page_view/page_text_keeping.hpp"

#include <algorithm>

namespace quirelet::gui {

std::vector<std::uint64_t> page_texts_to_release(const TextKeeping& keeping) {
  if (keeping.searching || keeping.cached.size() <= kKeptPageTexts) return {};
  std::vector<std::uint64_t> pages(keeping.cached.begin(), keeping.cached.end());
  const std::uint64_t current = keeping.current_page;
  // Subtracts the smaller from the larger, since an unsigned difference would wrap for pages
  // before the current one.
  const auto distance = [current](std::uint64_t page) { return page > current ? page - current : current - page; };
  // Nearest first; among equals the earlier page, so the choice does not depend on the cache's order.
  std::ranges::sort(pages, [&](std::uint64_t a, std::uint64_t b) {
    return distance(a) != distance(b) ? distance(a) < distance(b) : a < b;
  });
  std::vector<std::uint64_t> released;
  for (std::size_t i = kKeptPageTexts; i < pages.size(); ++i) {
    const std::uint64_t page = pages[i];
    // Pages spared here are not made up for by dropping nearer ones, so more than kKeptPageTexts
    // may remain.
    if (std::ranges::find(keeping.shown, page) != keeping.shown.end() || keeping.selection_page == page) continue;
    released.push_back(page);
  }
  return released;
}

}  // namespace quirelet::gui
