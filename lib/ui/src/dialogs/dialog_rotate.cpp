/*
 * Turns the Rotate Pages choices into page indices, gathering candidates by scope before filtering
 * them by parity and orientation.
 */
#include "dialogs/dialog_rotate.hpp"

#include <algorithm>

#include "quirelet/engine/page_selection.hpp"

namespace quirelet::gui {

std::vector<std::uint64_t> RotateDialogState::pages(const std::vector<render::PageInfo>& document_pages,
                                                    const std::vector<std::uint64_t>& selection) const {
  const std::uint64_t count = document_pages.size();
  std::vector<std::uint64_t> candidates;
  switch (rotate_page_choice) {
    case RotateScope::All:
      for (std::uint64_t i = 0; i < count; ++i) candidates.push_back(i);
      break;
    case RotateScope::Selection:
      candidates = selection;
      // Sorts the copy, as the result is promised in page order.
      std::ranges::sort(candidates);
      break;
    case RotateScope::Range:
      // Pages count from 1 and are clamped: 8 to 99 of ten pages gives indices 7, 8, 9; a reversed
      // range gives none.
      for (std::uint64_t p = std::max<std::uint64_t>(rotate_from_page, 1); p <= std::min(rotate_to_page, count); ++p) {
        candidates.push_back(p - 1);
      }
      break;
  }
  // Orientation as the page is shown, its turn included.
  return engine::select_pages_by_orientation(document_pages, candidates, rotate_parity, rotate_orientation);
}

}  // namespace quirelet::gui
