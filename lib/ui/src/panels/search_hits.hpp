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

// The fraction of its page's height brought to the view's top to show a hit whose first
// character's top lies `char_top` points below the page's top: 60 page points above it, or the
// page's top for a hit higher up.
[[nodiscard]] float search_hit_fraction(float char_top, float page_height);

}  // namespace quirelet::gui
