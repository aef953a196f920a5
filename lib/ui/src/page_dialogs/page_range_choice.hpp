#pragma once
// Which pages a page-mark or export dialog acts on: the whole document or a from–to range, either
// narrowed to even or odd page numbers, with the row that edits it.
#include <cstdint>
#include <vector>

#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

enum class PageRangeSubset : std::uint8_t { All = 0, Even = 1, Odd = 2 };

struct PageRangeChoice {
  std::uint64_t from = 1;  // 1-based; 0 reads as 1
  std::uint64_t to = 1;    // 1-based, inclusive
  PageRangeSubset subset = PageRangeSubset::All;
  bool all_pages = true;  // ignore from and to; the subset still applies

  // The 0-based indices of the chosen pages of a document of `page_count` pages, ascending.
  [[nodiscard]] std::vector<std::uint64_t> pages(std::uint64_t page_count) const;

  friend bool operator==(const PageRangeChoice&, const PageRangeChoice&) = default;
};

// The chooser row: "All pages" / "Pages from" [from] "to" [to] "Subset" [drop-down]. The range
// stays as chosen when another document is shown; only the fields' limits follow its page
// count. A pair left at 1–1 becomes 1–page count each time the row is drawn, so a fresh
// choice shows the whole range. The row fits in `width` points from where it starts.
void draw_page_range_chooser(ui::kit::Ui& ui, PageRangeChoice& choice, std::uint64_t page_count, float width,
                             const ui::Palette& palette);

}  // namespace quirelet::gui
