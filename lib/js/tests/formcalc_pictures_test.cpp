// Measurements with units and the pictures of format and parse: the library functions that read
// numbers out of texts the way every form script does.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "../src/formcalc/library/arithmetic.hpp"
#include "../src/formcalc/library/pictures.hpp"

namespace quirelet::js::formcalc {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The unit counts only behind a number, whatever its case and outer blanks: "6pc" gives "pc", but
// "picas" has no number and falls back to "in". The empty text, a bare "12" and "2 feet" give "in"
// too.
TEST(FormCalcPictures, UnitTypes) {
  struct Case {
    const char* measurement;
    std::string_view want;
  };
  for (const Case& c : {Case{"12.5 Points", "pt"}, Case{"2 feet", "in"}, Case{"1in", "in"}, Case{"3 inches", "in"},
                        Case{"25.4mm", "mm"}, Case{" -1.5 Millimeters ", "mm"}, Case{"2cm", "cm"},
                        Case{"2 centimeter", "cm"}, Case{"6pc", "pc"}, Case{"1 pica", "pc"}, Case{"72pt", "pt"},
                        Case{"", "in"}, Case{"12", "in"}, Case{"picas", "in"}}) {
    SCOPED_TRACE(c.measurement);
    EXPECT_EQ(unit_type(c.measurement), c.want);
  }
}

// Without a target the number stays in its own unit, so "25.4mm" gives 25.4 and not 1. A text with
// no number gives 0.
TEST(FormCalcPictures, UnitValues) {
  struct Case {
    const char* measurement;
    std::optional<std::string_view> target;
    double want;
  };
  const Case cases[] = {
      {"72pt", "in", 1},     {"2.54cm", "in", 1},   {"1in", "millimeters", 1},      {"1in", "mm", 25.4},
      {"1in", " MM ", 25.4}, {"36pt", "pc", 3},     {"25.4mm", std::nullopt, 25.4}, {"10 centimeters", "mm", 254},
      {"abc", "mm", 0},      {"", std::nullopt, 0}, {"-3in", "pt", -216},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measurement);
    // Factors such as 2.54 have no exact binary form, hence the tolerance.
    EXPECT_NEAR(unit_value(c.measurement, c.target), c.want, 1e-9);
  }
}

TEST(FormCalcPictures, FormatWithPictures) {
  EXPECT_TRUE(is_format_date_picture("MMM d, yyyy"));
  EXPECT_TRUE(is_format_date_picture("dd"));
  EXPECT_FALSE(is_format_date_picture("$9,999.99"));
  EXPECT_EQ(format_number("9,999.99", 1234.5), "1,234.50");
  EXPECT_EQ(format_number("$9.99", -5), "-$5.00");
  // The picture sets the decimals but does not bound the whole part: 1234.567 rounds to 1235 and
  // keeps four digits under three nines.
  EXPECT_EQ(format_number("999", 1234.567), "1235");
  EXPECT_EQ(format_number("zz9.9Z9", 0.5), "0.500");
  EXPECT_EQ(format_number("9,9", 1234567.891), "1,234,568");
  EXPECT_EQ(format_number(",", 123), "123");
  EXPECT_EQ(format_number(".999999999999999999999999", 1), "1.00000000000000000000");
  EXPECT_EQ(format_number("9", kNaN), "NaN");
  // Day 1 is 1900-01-01: 124 years of 365 days and 30 leap days make 2024-01-01 day 45291, so day
  // 45305 is January 15.
  EXPECT_EQ(format_date("MMM D, YYYY", "45305"), "Jan 15, 2024");
  EXPECT_EQ(format_date("DD/MM/YYYY", "2024-01-15"), "15/01/2024");
  EXPECT_EQ(format_date("DD/MM/YYYY", "hello"), "hello");
  EXPECT_EQ(format_date("YYYY-MM-DD", " 45305.7 "), "2024-01-15");
  // A day number out of range comes back as it was given, like a text that is not wholly a number.
  EXPECT_EQ(format_date("YYYY", "100000000"), "100000000");
  EXPECT_EQ(format_date("YYYY", "45305abc"), "45305abc");
}

TEST(FormCalcPictures, ParseWithPictures) {
  EXPECT_EQ(parse_with_picture("$9,999.99", "$1,234.50"), ParsedText(1234.5));
  EXPECT_EQ(parse_with_picture("9.99", "abc"), ParsedText());
  // An "e" is dropped and not read as an exponent, so the digits 1 and 3 join to 13. In the next
  // case the second minus ends the number.
  EXPECT_EQ(parse_with_picture("9", "+1e3"), ParsedText(13.0));
  EXPECT_EQ(parse_with_picture("9", "-12-3"), ParsedText(-12.0));
  EXPECT_EQ(parse_with_picture("MM/DD/YYYY", "01/15/2024"), ParsedText(std::string("2024-01-15")));
  EXPECT_EQ(parse_with_picture("MM/DD/YYYY", "13/15/2024"), ParsedText());
  EXPECT_EQ(parse_with_picture("mmm d, yy", "Feb 3, 99"), ParsedText(std::string("1999-02-03")));
  // "DD" alone does not make a date picture here.
  EXPECT_EQ(parse_with_picture("DD", "15"), ParsedText(15.0));
}

}  // namespace
}  // namespace quirelet::js::formcalc
