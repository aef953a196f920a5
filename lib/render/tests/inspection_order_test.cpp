// The fixed order of comments: page first, then higher on the page first, by the IEEE total
// order of the top edge; ties keep their /Annots order.
#include <gtest/gtest.h>

#include <limits>

#include "../src/inspection_collect.hpp"

namespace quirelet::render {
namespace {

CommentSummary comment(std::uint64_t page, float top, std::uint64_t index) {
  CommentSummary c;
  c.page_index = page;
  c.rect = {0, 0, 0, top};
  c.annot_index = index;
  return c;
}

TEST(CommentOrder, SortsByPageThenTopEdgeDescending) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<CommentSummary> comments = {comment(1, 900, 0), comment(0, 500, 0),   comment(0, 700, 1),
                                          comment(0, 700, 2), comment(0, -0.0F, 3), comment(0, 0.0F, 4),
                                          comment(0, nan, 5), comment(0, -nan, 6)};
  sort_comments(comments);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> order;
  for (const CommentSummary& c : comments) order.emplace_back(c.page_index, c.annot_index);
  // +NaN is the greatest key and -NaN the least; +0 comes before -0 when descending.
  EXPECT_EQ(order, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{
                       {0, 5}, {0, 1}, {0, 2}, {0, 0}, {0, 4}, {0, 3}, {0, 6}, {1, 0}}));
}

TEST(TolerantErrorText, IsTheReaderMessage) {
  const TolerantError error(pdf_reader::errors::ObjectNotFound{{12, 0}});
  EXPECT_EQ(tolerant_error_text(error), error.describe());
  EXPECT_FALSE(tolerant_error_text(TolerantError(pdf_reader::errors::ReferenceLimit{})).empty());
}

}  // namespace
}  // namespace quirelet::render
