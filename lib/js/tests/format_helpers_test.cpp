/*
 * Checks two helpers that append to a caller's string: one adds a number zero-padded to a minimum
 * width, the other a character in a chosen letter case.
 */
#include "quirelet/js/format_helpers.hpp"

#include <gtest/gtest.h>

namespace quirelet::js {
namespace {

TEST(FormatHelpersTest, DateNumbers) {
  struct Case {
    std::int64_t value;
    std::size_t run;
    const char* text;
  };
  // The run is a minimum, so 2024 with run 2 keeps its four digits, and -5 gets no zero.
  for (const Case& c : {Case{5, 1, "5"}, Case{5, 2, "05"}, Case{12, 2, "12"}, Case{2024, 2, "2024"}, Case{-5, 2, "-5"},
                        Case{0, 1, "0"}, Case{7, 0, "7"}}) {
    std::string out = "x";
    push_date_number(out, c.value, c.run);
    EXPECT_EQ(out, std::string("x") + c.text) << c.value << " " << c.run;
  }
}

TEST(FormatHelpersTest, CharactersInCase) {
  struct Case {
    char32_t c;
    std::int32_t mode;
    const char* text;
  };
  // Modes other than 1 and -1 leave the character alone. One character may become several, as
  // U+00DF becomes "SS".
  for (const Case& c : {Case{U'a', 1, "A"}, Case{U'\u00DF', 1, "SS"}, Case{U'\u0130', -1, "i\xCC\x87"},
                        Case{U'Q', 0, "Q"}, Case{U'Q', 7, "Q"}, Case{U'Z', -1, "z"}, Case{U'\u00E9', 1, "\xC3\x89"}}) {
    std::string out;
    push_char_in_case(out, c.c, c.mode);
    EXPECT_EQ(out, c.text) << static_cast<std::uint32_t>(c.c) << " " << c.mode;
  }
}

}  // namespace
}  // namespace quirelet::js
