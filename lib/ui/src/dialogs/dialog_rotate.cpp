#include "dialogs/dialog_rotate.hpp"

#include <algorithm>

namespace quirelet::gui {

std::vector<std::uint64_t> RotateForm::pages(const std::vector<render::PageInfo>& document_pages,
                                             const std::vector<std::uint64_t>& selection) const {
  const std::uint64_t count = document_pages.size();
  std::vector<std::uint64_t> candidates;
  switch (choice) {
    case RotateChoice::All:
      for (std::uint64_t i = 0; i < count; ++i) candidates.push_back(i);
      break;
    case RotateChoice::Selection:
      candidates = selection;
      std::ranges::sort(candidates);
      break;
    case RotateChoice::Range:
      for (std::uint64_t p = std::max<std::uint64_t>(from_page, 1); p <= std::min(to_page, count); ++p) {
        candidates.push_back(p - 1);
      }
      break;
  }
  std::vector<std::uint64_t> chosen;
  for (const std::uint64_t index : candidates) {
    if (index >= count) continue;
    const bool even_number = (index + 1) % 2 == 0;
    if ((parity == 1 && !even_number) || (parity == 2 && even_number)) continue;
    // Orientation as the page is shown, its turn included.
    const bool landscape = document_pages[index].width > document_pages[index].height;
    if ((orientation == 1 && !landscape) || (orientation == 2 && landscape)) continue;
    chosen.push_back(index);
  }
  return chosen;
}

}  // namespace quirelet::gui
