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
  // The document the range was chosen on (0: none yet). Page numbers mean nothing in another
  // document, so there the range starts over as the whole of it.
  std::uint64_t document = 0;

  // The 0-based indices of the chosen pages of a document of `page_count` pages, ascending.
  [[nodiscard]] std::vector<std::uint64_t> pages(std::uint64_t page_count) const;

  friend bool operator==(const PageRangeChoice&, const PageRangeChoice&) = default;
};

// Makes `choice` one for `document` of `page_count` pages: a range chosen on another document
// becomes 1–page count; the all-pages flag and the subset stay, being no page numbers.
void follow_document(PageRangeChoice& choice, std::uint64_t document, std::uint64_t page_count);

// The chooser row: "All pages" / "Pages from" [from] "to" [to] "Subset" [drop-down], for
// `document`. A pair left at 1–1 becomes 1–page count each time the row is drawn, so a fresh
// choice shows the whole range. Gives the width the row took.
float draw_page_range_chooser(ui::kit::Ui& ui, PageRangeChoice& choice, std::uint64_t document,
                              std::uint64_t page_count, const ui::Palette& palette);

}  // namespace quirelet::gui
