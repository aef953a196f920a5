// Page-range texts and page lists as the print dialog and the combine give them.
#include "quirelet/print/page_ranges.hpp"

#include <gtest/gtest.h>

namespace quirelet::print {
namespace {

using Labels = std::vector<std::string>;

std::string describe(const std::expected<PageIndices, PrintError>& result) {
  if (!result) return "error: " + result.error().fmt();
  std::string out;
  for (const std::uint64_t i : *result) out += (out.empty() ? "" : " ") + std::to_string(i);
  return out;
}

struct Case {
  std::uint64_t count;
  std::optional<std::string_view> text;
  Labels labels;
  PageSubset subset;
  bool reverse;
  std::string_view expected;
};

TEST(PageRanges, Table) {
  const Labels roman = {"i", "ii", "iii", "1", "2"};
  const Labels dashed = {"A-1", "A-2", "3"};
  const Case cases[] = {
      {10, "1-3, 6, 9-", {}, PageSubset::All, false, "0 1 2 5 8 9"},
      {10, "-3", {}, PageSubset::All, false, "0 1 2"},
      {10, "8-", {}, PageSubset::All, false, "7 8 9"},
      {10, "-", {}, PageSubset::All, false, "0 1 2 3 4 5 6 7 8 9"},
      {10, "3-1", {}, PageSubset::All, false, "2 1 0"},
      {10, "2,2", {}, PageSubset::All, false, "1 1"},
      {10, " 4 ", {}, PageSubset::All, false, "3"},
      {10, "+4", {}, PageSubset::All, false, "3"},
      {10, "004", {}, PageSubset::All, false, "3"},
      {10, "1,,3", {}, PageSubset::All, false, "0 2"},
      {10, "1, 3;", {}, PageSubset::All, false, "0 2"},
      {10, "0", {}, PageSubset::All, false, "error: page 0 is out of range (1\u201310)"},
      {10, "11", {}, PageSubset::All, false, "error: page 11 is out of range (1\u201310)"},
      {10, "x", {}, PageSubset::All, false, "error: x is not a page number or label"},
      {10, "1-2-3", {}, PageSubset::All, false, "error: 2-3 is not a page number or label"},
      {10, "3 5", {}, PageSubset::All, false, "error: 3 5 is not a page number or label"},
      {10,
       "1-99999999999999999999",
       {},
       PageSubset::All,
       false,
       "error: 99999999999999999999 is not a page number or label"},
      {10,
       "18446744073709551615",
       {},
       PageSubset::All,
       false,
       "error: page 18446744073709551615 is out of range (1\u201310)"},
      {10, ";", {}, PageSubset::All, false, "error: there are no pages to print"},
      {5, "ii", roman, PageSubset::All, false, "1"},
      {5, "1", roman, PageSubset::All, false, "3"},
      {5, "i-1", roman, PageSubset::All, false, "0 1 2 3"},
      {5, "3", roman, PageSubset::All, false, "2"},
      {5, "iv", roman, PageSubset::All, false, "error: iv is not a page number or label"},
      {3, "A-1", dashed, PageSubset::All, false, "0"},
      {3, "A-1-A-2", dashed, PageSubset::All, false, "error: A is not a page number or label"},
      {6, std::nullopt, {}, PageSubset::Even, true, "5 3 1"},
      {6, "  ", {}, PageSubset::All, false, "0 1 2 3 4 5"},
      {10, "2-6", {}, PageSubset::Odd, false, "1 3 5"},
      {5, std::nullopt, {}, PageSubset::Odd, true, "4 2 0"},
      {1, std::nullopt, {}, PageSubset::Even, false, "error: there are no pages to print"},
      {0, "-", {}, PageSubset::All, false, "0"},
      {0, std::nullopt, {}, PageSubset::All, false, "error: there are no pages to print"},
  };
  for (const Case& c : cases) {
    const auto result = parse_page_ranges(c.count, c.text, c.labels, c.subset, c.reverse);
    EXPECT_EQ(describe(result), c.expected) << (c.text ? *c.text : "(none)");
  }
}

TEST(PageRanges, ErrorsAreInvalidOrNoPages) {
  const auto bad = parse_page_ranges(3, "9", {}, PageSubset::All, false);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(std::holds_alternative<PrintError::Invalid>(bad.error().kind()));
  const auto none = parse_page_ranges(3, ",", {}, PageSubset::All, false);
  ASSERT_FALSE(none);
  EXPECT_TRUE(std::holds_alternative<PrintError::NoPages>(none.error().kind()));
}

TEST(PageRanges, SelectedIndices) {
  EXPECT_EQ(describe(select_page_indices(4, {2, 7}, PageSubset::All, false)),
            "error: page 8 is out of range (1\u20134)");
  EXPECT_EQ(describe(select_page_indices(4, {3, 1, 1}, PageSubset::All, true)), "1 1 3");
  EXPECT_EQ(describe(select_page_indices(4, {}, PageSubset::All, false)), "error: there are no pages to print");
  EXPECT_EQ(describe(select_page_indices(4, {0, 1, 2, 3}, PageSubset::Even, false)), "1 3");
}

}  // namespace
}  // namespace quirelet::print
