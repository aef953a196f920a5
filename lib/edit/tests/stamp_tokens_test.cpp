/*
 * Checks the expansion of tokens written between << and >> into page numbers, dates and Bates
 * numbers, and the reading of the Bates start value from a set of text boxes. The two are separate
 * steps: expansion prints the number it is given and ignores the start written in the token, while
 * parse_bates_token returns that start.
 */
#include "quirelet/edit/stamp_tokens.hpp"

#include <gtest/gtest.h>

namespace quirelet::edit {
namespace {

// Month and day are different single digits, so swapped order and missing zeros both show.
constexpr StampDate kDate{2025, 3, 7};

// Fixes page 3 of 12 and Bates number 42 for the table below.
std::string expand(std::string_view text) {
  return expand_stamp_tokens(text, 3, 12, 42, kDate);
}

TEST(StampTokens, EveryTokenOfTheTable) {
  // A Bates token holds digits, start, prefix and suffix, split by #. The digits default to 6 when
  // absent or unreadable, 0 pads nothing, and 99 is cut to 15. Text that is no known token stays
  // as written, including its brackets, and case and spaces matter.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<<1>>", "3"},
      {"<<n>>", "12"},
      {"<<1/n>>", "3/12"},
      {"<<1 of n>>", "3 of 12"},
      {"<<Page 1>>", "Page 3"},
      {"<<Page 1 of n>>", "Page 3 of 12"},
      {"<<m/d>>", "3/7"},
      {"<<m/d/yy>>", "3/7/25"},
      {"<<d/m/yy>>", "7/3/25"},
      {"<<mm/dd/yy>>", "03/07/25"},
      {"<<m/d/yyyy>>", "3/7/2025"},
      {"<<d/m/yyyy>>", "7/3/2025"},
      {"<<mm/dd/yyyy>>", "03/07/2025"},
      {"<<dd/mm/yyyy>>", "07/03/2025"},
      {"<<yyyy-mm-dd>>", "2025-03-07"},
      {"<<mmmm d, yyyy>>", "March 7, 2025"},
      {"<<Bates Number#6#1#ABC-#-X>>", "ABC-000042-X"},
      {"<<Bates Number>>", "000042"},
      {"<<Bates Number##>>", "000042"},
      {"<<Bates Number#0>>", "42"},
      {"<<Bates Number#x>>", "000042"},
      {"<<Bates Number#99>>", "000000000000042"},
      {"<<Bates Numberless#8>>", "00000042"},
      {"<<page 1>>", "<<page 1>>"},
      {"<<N>>", "<<N>>"},
      {"<< 1 >>", "<< 1 >>"},
      {"<<>>", "<<>>"},
      {"a <<1", "a <<1"},
      {"<<1>><<n>>", "312"},
      {"<<<1>>>", "<<<1>>>"},
      {"x<<a<<b>>y", "x<<a<<b>>y"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(expand(text), expected) << text;
}

TEST(StampTokens, LongNumbersAndOddDates) {
  // The digit count is a minimum: 12345 is not cut to three digits.
  EXPECT_EQ(expand_stamp_tokens("<<Bates Number#3>>", 1, 1, 12345, kDate), "12345");
  // A month outside 1 to 12 is moved to the nearest valid one for its name.
  EXPECT_EQ(expand_stamp_tokens("<<mmmm d, yyyy>>", 1, 1, 1, {2025, 0, 1}), "January 1, 2025");
  EXPECT_EQ(expand_stamp_tokens("<<mmmm d, yyyy>>", 1, 1, 1, {2025, 13, 1}), "December 1, 2025");
  EXPECT_EQ(expand_stamp_tokens("<<m/d/yyyy>> <<m/d/yy>>", 1, 1, 1, {12025, 1, 2}), "1/2/12025 1/2/25");
  // The two-digit year stays within 0 to 99 for negative years too: -1 gives 99.
  EXPECT_EQ(expand_stamp_tokens("<<m/d/yy>>", 1, 1, 1, {-1, 1, 2}), "1/2/99");
}

TEST(StampTokens, BatesStartComesFromTheFirstTokenInSlotOrder) {
  EXPECT_EQ(parse_bates_token({"<<Bates Number#6#7>>", "", "", "", "", "<<Bates Number#6#1000>>"}), 7u);
  // A start that is not wholly a number, or is negative or missing, becomes 1, while 0 is kept. A
  // token without its closing brackets is no token and yields no value.
  const std::pair<std::string_view, std::optional<std::uint64_t>> cases[] = {
      {"<<Bates Number#6#-5>>", 1},       {"<<Bates Number#6#5a>>", 1}, {"<<Bates Number#6#>>", 1},
      {"<<Bates Number#6#+25>>", 25},     {"<<Bates Number#6#0>>", 0},  {"<<Bates Number>>", 1},
      {"<<Bates Number#6", std::nullopt}, {"no token", std::nullopt},
  };
  for (const auto& [box, expected] : cases) EXPECT_EQ(parse_bates_token({std::string(box)}), expected) << box;
}

}  // namespace
}  // namespace quirelet::edit
