/*
 * Plans a page move as index arithmetic alone: the pointer's height gives a gap in the original
 * page numbering, which the plan converts to the numbering left once the dragged pages are out.
 */
#include "panels/page_drag.hpp"

#include <algorithm>

namespace quirelet::gui {
namespace {

std::uint64_t count_below(const std::vector<std::uint64_t>& sorted, std::uint64_t limit) {
  return static_cast<std::uint64_t>(std::ranges::lower_bound(sorted, limit) - sorted.begin());
}

}  // namespace

std::uint64_t drop_insertion_index(std::span<const float> centres, float y) {
  return static_cast<std::uint64_t>(std::ranges::upper_bound(centres, y) - centres.begin());
}

std::optional<PageDrop> plan_page_drop(std::vector<std::uint64_t> dragged, std::uint64_t insertion,
                                       std::uint64_t current_page) {
  std::ranges::sort(dragged);
  // The counting below and the test for a consecutive run both need sorted pages without repeats.
  dragged.erase(std::ranges::unique(dragged).begin(), dragged.end());
  if (dragged.empty()) return std::nullopt;
  const auto k = static_cast<std::uint64_t>(dragged.size());
  // Dragging pages 1 and 3 to gap 4 gives 4 - 2 = 2.
  const std::uint64_t d = insertion - std::min(insertion, count_below(dragged, insertion));
  const bool consecutive = dragged.back() - dragged.front() + 1 == k;
  // Pages 2 and 3 dropped at gap 2, 3 or 4 all give 2, so nothing moves.
  if (consecutive && dragged.front() == d) return std::nullopt;
  PageDrop drop;
  drop.destination = d;
  if (const auto at = std::ranges::find(dragged, current_page); at != dragged.end()) {
    drop.current_page = d + static_cast<std::uint64_t>(at - dragged.begin());
  } else {
    const std::uint64_t below = count_below(dragged, current_page);
    std::uint64_t c = current_page - std::min(current_page, below);
    // In the same drag, current page 4 drops to 2, then shifts past the inserted pair to 4.
    if (c >= d) c += k;
    drop.current_page = c;
  }
  for (std::uint64_t i = 0; i < k; ++i) drop.selection.push_back(d + i);
  drop.pages = std::move(dragged);
  return drop;
}

}  // namespace quirelet::gui
