#include "page_dialogs/page_range_choice.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quirelet::gui {
namespace {

using Pages = std::vector<std::uint64_t>;

PageRangeChoice range(std::uint64_t from, std::uint64_t to, PageRangeSubset subset = PageRangeSubset::All) {
  return {.from = from, .to = to, .subset = subset, .all_pages = false};
}

TEST(PageRangeChoice, ChoosesTheIndicesOfTheRangeAndSubset) {
  struct Case {
    PageRangeChoice choice;
    std::uint64_t page_count;
    Pages expected;
  };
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

// A range chosen on one document is the whole of the next one it is shown for; on its own
// document it stays as it was chosen, and the all-pages flag and subset are kept either way.
TEST(PageRangeChoice, ARangeFollowsTheDocumentItIsShownFor) {
  PageRangeChoice choice = range(2, 615, PageRangeSubset::Odd);
  choice.document = 7;
  follow_document(choice, 7, 615);
  EXPECT_EQ(choice.from, 2u);
  EXPECT_EQ(choice.to, 615u);
  follow_document(choice, 8, 874);
  EXPECT_EQ(choice.document, 8u);
  EXPECT_EQ(choice.from, 1u);
  EXPECT_EQ(choice.to, 874u);
  EXPECT_EQ(choice.subset, PageRangeSubset::Odd);
  EXPECT_FALSE(choice.all_pages);
  EXPECT_EQ(choice.pages(874).size(), 437u);
  follow_document(choice, 9, 0);
  EXPECT_EQ(choice.to, 1u);
}

}  // namespace
}  // namespace quirelet::gui
