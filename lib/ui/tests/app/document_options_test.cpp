// The page numbers of the options that act on the active document's pages.
#include "app/document_options.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

// Zero-based indexes come back from one-based input, and "0" gives 0 just as "1" does instead of
// wrapping below zero. The largest 64-bit value still parses, since the subtraction comes after
// the parse; one more overflows and is an error.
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
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_page_number(text), expected) << text;
}

// Blanks around each number are dropped here, though parse_page_number refuses " 2". The typed
// order is kept, not sorted: "3, 1 ,\t5" gives 2, 0, 4.
TEST(DocumentOptions, ASelectionIsPageNumbersSeparatedByCommas) {
  using Pages = std::vector<std::uint64_t>;
  EXPECT_EQ(parse_page_selection("3, 1 ,\t5"), (Pages{2, 0, 4}));
  EXPECT_EQ(parse_page_selection("7"), (Pages{6}));
  // One bad or empty piece fails the whole selection, so an empty text is an error and not an
  // empty list.
  for (const char* bad : {"", "1,", ",1", "1,,2", "1;2", "x"}) {
    EXPECT_EQ(parse_page_selection(bad), std::unexpected(std::string("select: comma-separated page numbers"))) << bad;
  }
}

TEST(DocumentOptions, PercentagesRotationsAndCommentPositions) {
  // Trailing percent signs are stripped before the number is divided by 100: "2.5e2%" is 250 / 100
  // = 2.5. In "50% " the final space shields the sign, so the parse fails.
  const std::pair<std::string, std::expected<float, std::string>> percentages[] = {
      {"150%%", 1.5F},
      {"+50", 0.5F},
      {"2.5e2%", 2.5F},
      {"", std::unexpected("cannot parse float from empty string")},
      {"%%", std::unexpected("cannot parse float from empty string")},
      {"abc", std::unexpected("invalid float literal")},
      {"nan", std::unexpected("invalid float literal")},
      {"1 50", std::unexpected("invalid float literal")},
      {"50% ", std::unexpected("invalid float literal")},
  };
  for (const auto& [text, expected] : percentages) EXPECT_EQ(parse_percentage(text), expected) << text;

  const std::string refused = "rotate: 0, 90, 180 or 270";
  // Angles are reduced modulo 360: 65430 - 181 * 360 = 270. 65610 would reduce to 90 but exceeds
  // 65535, the 16-bit limit, so it is refused.
  const std::pair<std::string, std::expected<std::uint16_t, std::string>> rotations[] = {
      {"0", 0},
      {"270", 270},
      {"450", 90},
      {"65430", 270},
      {"45", std::unexpected(refused)},
      {"-90", std::unexpected(refused)},
      {"65610", std::unexpected(refused)},
      {"", std::unexpected(refused)},
      {"90 ", std::unexpected(refused)},
  };
  for (const auto& [text, expected] : rotations) EXPECT_EQ(parse_view_rotation(text), expected) << text;

  using Position = std::pair<std::uint64_t, std::uint64_t>;
  // Both the page and the index count from one in the text and from zero in the result.
  EXPECT_EQ(parse_comment_position("2:1"), (Position{1, 0}));
  EXPECT_EQ(parse_comment_position(" 3 : 4 "), (Position{2, 3}));
  for (const char* bad : {"2", "2:", ":1", "a:1", "2:1:3"}) {
    EXPECT_EQ(parse_comment_position(bad), std::unexpected(std::string("comment: PAGE:INDEX"))) << bad;
  }
}

}  // namespace
}  // namespace quirelet::gui
