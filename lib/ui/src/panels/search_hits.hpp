#pragma once
// Find hits of a tab, kept up to date page by page as the pages' texts arrive.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "page_view/view_state.hpp"

namespace quirelet::gui {

// Brings the hits of `page` up to date from its cached text. The current hit stays where it
// was; without one, the first hit at or after the current page becomes current, and its page
// is returned so the view can show it.
std::optional<std::uint64_t> refresh_page_search_hits(PageViewState& view, const SearchState& search,
                                                      std::uint64_t page, std::uint64_t current_page);

}  // namespace quirelet::gui
