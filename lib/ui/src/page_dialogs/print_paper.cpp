/*
 * Compares sorted side lengths, so a landscape page finds the same entry as a portrait one; the
 * first paper within the slack wins.
 */
#include "page_dialogs/print_paper.hpp"

#include <algorithm>
#include <cmath>

#include "quirelet/print/print_options.hpp"

namespace quirelet::gui {

std::optional<std::size_t> paper_for_page(double width, double height) noexcept {
  constexpr double kSlack = 3;
  const double short_side = std::min(width, height);
  const double long_side = std::max(width, height);
  for (std::size_t i = 0; i < print::paper_sizes.size(); ++i) {
    const print::PaperSize& paper = print::paper_sizes[i];
    // Entries are expected to list their shorter side as width.
    if (std::abs(paper.width - short_side) <= kSlack && std::abs(paper.height - long_side) <= kSlack) return i;
  }
  return std::nullopt;
}

}  // namespace quirelet::gui
