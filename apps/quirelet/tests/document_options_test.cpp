// The page numbers of the options that act on the active document's pages.
#include "document_options.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

// The result counts from 0, so "1" gives 0; "0" gives 0 as well instead of wrapping around. The
// largest 64-bit number is still accepted, and one more is an overflow.
TEST(DocumentOptions, PageNumbersCountFromOneAndFailWithTheStandardTexts) {
  const std::pair<std::string, std::expected<std::uint64_t, std::string>> cases[] = {
      {"1", 0},
      {"+12", 11},
      {"0", 0},
      {"18446744073709551615", 18446744073709551614ULL},
      {"18446744073709551616", std::unexpected("number too large to fit in target type")},
      {"", std::unexpected("cannot parse integer from empty string")},
      {"+", std::unexpected("invalid digit found in string")},
      {"-1", std::unexpected("invalid digit found in string")},
      {" 2", std::unexpected("invalid digit found in string")},
      {"2a", std::unexpected("invalid digit found in string")},
  };
  // Compares the value or the error text, whichever the case holds.
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_page_number(text), expected) << text;
}

TEST(DocumentOptions, ASelectionIsPageNumbersSeparatedByCommas) {
  using Pages = std::vector<std::uint64_t>;
  // The order typed is kept, and blanks and tabs around a number are ignored.
  EXPECT_EQ(parse_page_selection("3, 1 ,\t5"), (Pages{2, 0, 4}));
  EXPECT_EQ(parse_page_selection("7"), (Pages{6}));
  // One empty or malformed item rejects the whole selection, with the same text for each case.
  for (const char* bad : {"", "1,", ",1", "1,,2", "1;2", "x"}) {
    EXPECT_EQ(parse_page_selection(bad), std::unexpected(std::string("select: comma-separated page numbers"))) << bad;
  }
}

}  // namespace
}  // namespace quirelet::gui
