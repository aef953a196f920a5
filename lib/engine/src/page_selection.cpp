/*
 * Filters a list of page indices by parity and orientation, keeping the list's order and repeats
 * and dropping indices beyond the last page.
 */
#include "quirelet/engine/page_selection.hpp"

namespace quirelet::engine {

std::vector<std::uint64_t> select_pages_by_orientation(std::span<const render::PageInfo> page_sizes,
                                                       std::span<const std::uint64_t> pages, std::uint8_t parity,
                                                       std::uint8_t orientation) {
  std::vector<std::uint64_t> chosen;
  for (const std::uint64_t index : pages) {
    if (index >= page_sizes.size()) continue;
    // Indices count from 0, so parity 1 keeps index 1, the second page; values other than 1 and 2
    // filter nothing.
    const bool odd_index = index % 2 == 1;
    if ((parity == 1 && !odd_index) || (parity == 2 && odd_index)) continue;
    const render::PageInfo& page = page_sizes[index];
    // A square page is not landscape, so orientation 2 keeps it.
    const bool landscape = page.height < page.width;
    if ((orientation == 1 && !landscape) || (orientation == 2 && landscape)) continue;
    chosen.push_back(index);
  }
  return chosen;
}

}  // namespace quirelet::engine
