/*
 * A table of page choices, each resolved against a page count, pins how one-based, inclusive page
 * ranges become zero-based indices.
 */
#include "page_dialogs/page_range_choice.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quirelet::gui {
namespace {

using Pages = std::vector<std::uint64_t>;

// Clears all_pages so that the bounds count; a default PageRangeChoice takes the whole document.
PageRangeChoice range(std::uint64_t from, std::uint64_t to, PageRangeSubset subset = PageRangeSubset::All) {
  return {.from = from, .to = to, .subset = subset, .all_pages = false};
}

TEST(PageRangeChoice, ChoosesTheIndicesOfTheRangeAndSubset) {
  struct Case {
    PageRangeChoice choice;
    std::uint64_t page_count;
    Pages expected;
  };
  // Even and odd go by page number, not index: 3 to 7 Even is pages 4 and 6, so {3, 5}. Bounds
  // outside the document are cut to it, and a reversed range gives no pages.
  const Case cases[] = {
      {PageRangeChoice{}, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {range(3, 7, PageRangeSubset::Even), 10, {3, 5}},
      {range(3, 7, PageRangeSubset::Odd), 10, {2, 4, 6}},
      {range(8, 20), 10, {7, 8, 9}},
      {range(12, 20), 10, {}},
      {range(5, 2), 10, {}},
      {range(0, 1), 10, {0}},
      {{.subset = PageRangeSubset::Odd, .all_pages = true}, 5, {0, 2, 4}},
      {{.subset = PageRangeSubset::Even, .all_pages = true}, 5, {1, 3}},
      {PageRangeChoice{}, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.choice.pages(c.page_count), c.expected)
        << "from " << c.choice.from << " to " << c.choice.to << " of " << c.page_count;
  }
}

}  // namespace
}  // namespace quirelet::gui
