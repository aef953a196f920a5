/*
 * Checks how numbers become roman numerals and letter labels, and that a label too long for its
 * byte budget is refused as a whole instead of being cut short. The tables probe lengths at the
 * limit and just beyond it, including the ceiling of 1024 bytes that holds even for a larger
 * budget.
 */
#include "quirelet/pagetree/page_labels.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace quirelet::pagetree {
namespace {

struct LabelCase {
  std::string_view name;
  std::uint64_t number;
  std::uint64_t budget;
  // nullopt means refused, which differs from the empty string that zero gives in roman form.
  std::optional<std::string> want;
};

TEST(FormatRoman, WritesNumeralsWithinTheBudget) {
  // The numeral for 8 takes four bytes, so a budget of 4 passes and 3 does not. 1,024,001 needs
  // 1024 times m plus one i, which is one byte too many.
  const LabelCase cases[] = {
      {"zero is empty", 0, 0, ""},
      {"one", 1, 1, "i"},
      {"subtractive four", 4, 1024, "iv"},
      {"year", 1994, 1024, "mcmxciv"},
      {"largest classic numeral", 3999, 1024, "mmmcmxcix"},
      {"four thousand repeats m", 4000, 1024, "mmmm"},
      {"budget exactly filled", 8, 4, "viii"},
      {"two-letter numeral over a one-byte budget", 9, 1, std::nullopt},
      {"budget one short", 8, 3, std::nullopt},
      {"1024 copies of m fit", 1'024'000, 1024, std::string(1024, 'm')},
      {"1025 copies of m do not", 1'025'000, 1024, std::nullopt},
      {"budget above 1024 is cut to 1024", 1'025'000, 5000, std::nullopt},
      {"later numeral overflows once m fill the budget", 1'024'001, 1024, std::nullopt},
      {"largest number refused without allocating", UINT64_MAX, UINT64_MAX, std::nullopt},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_roman(c.number, c.budget), c.want);
  }
}

TEST(FormatLetters, CyclesLettersAndGrowsEveryTwentySix) {
  // The letter is (number - 1) % 26 and the count (number - 1) / 26 + 1: 53 gives letter a three
  // times, and 26,624 = 1024 * 26 gives z 1024 times.
  const LabelCase cases[] = {
      {"zero counts as one", 0, 10, "a"},
      {"one", 1, 10, "a"},
      {"last single letter", 26, 10, "z"},
      {"first double letter", 27, 10, "aa"},
      {"last double letter", 52, 10, "zz"},
      {"first triple letter", 53, 10, "aaa"},
      {"1024 copies fit", 26'624, 1024, std::string(1024, 'z')},
      {"1025 copies do not", 26'625, 1024, std::nullopt},
      {"two copies over a one-byte budget", 27, 1, std::nullopt},
      {"zero budget refuses even one letter", 1, 0, std::nullopt},
      {"budget above 1024 is cut to 1024", 26'625, 1'000'000, std::nullopt},
      {"largest number refused", UINT64_MAX, UINT64_MAX, std::nullopt},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_letters(c.number, c.budget), c.want);
  }
}

TEST(RepeatByte, RepeatsTheByte) {
  EXPECT_EQ(repeat_byte(1, 'q'), "q");
  EXPECT_EQ(repeat_byte(3, 'z'), "zzz");
  // Built by count, since a string literal would end at its first NUL.
  EXPECT_EQ(repeat_byte(2, '\0'), std::string(2, '\0'));
}

}  // namespace
}  // namespace quirelet::pagetree
