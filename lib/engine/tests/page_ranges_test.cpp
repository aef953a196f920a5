// Page-range texts as the combine of several files reads them.
#include "quirelet/engine/page_ranges.hpp"

#include <gtest/gtest.h>

namespace quirelet::engine {
namespace {

// `pages` holds zero-based indices in the order they are expected, while `text` counts pages from
// 1. An empty `error` marks a text that must parse; otherwise `pages` is not looked at and the
// message has to match word for word.
struct RangeCase {
  const char* text;
  std::vector<std::uint64_t> pages;
  const char* error;
};

// The page count is 10 throughout, so "9-" ends at index 9. "3-1" counts down, "2,2" keeps the
// repeat, and blank text means the whole document, whereas a lone ";" selects nothing and is an
// error.
TEST(PageRanges, ReadsNumbersRangesAndOpenEnds) {
  const RangeCase cases[] = {
      {"1-3, 6, 9-", {0, 1, 2, 5, 8, 9}, ""},
      {"-3", {0, 1, 2}, ""},
      {"8-", {7, 8, 9}, ""},
      {"-", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, ""},
      {"3-1", {2, 1, 0}, ""},
      {"2,2", {1, 1}, ""},
      {" 4 ", {3}, ""},
      {"+4", {3}, ""},
      {"004", {3}, ""},
      {"1,,3;", {0, 2}, ""},
      {"   ", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, ""},
      {"0", {}, "page 0 is out of range (1\u201310)"},
      {"11", {}, "page 11 is out of range (1\u201310)"},
      {"x", {}, "x is not a page number or label"},
      {"1-2-3", {}, "2-3 is not a page number or label"},
      {"3 5", {}, "3 5 is not a page number or label"},
      {"99999999999999999999", {}, "99999999999999999999 is not a page number or label"},
      {";", {}, "there are no pages to print"},
  };
  for (const RangeCase& c : cases) {
    const auto pages = parse_page_ranges(10, c.text);
    if (*c.error == '\0') {
      ASSERT_TRUE(pages) << c.text << ": " << pages.error();
      EXPECT_EQ(*pages, c.pages) << c.text;
    } else {
      ASSERT_FALSE(pages) << c.text;
      EXPECT_EQ(pages.error(), c.error) << c.text;
    }
  }
}

}  // namespace
}  // namespace quirelet::engine
