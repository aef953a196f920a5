// Formats, number reading, keystroke and range checks, dates and times, as tables of the
// cases form authors rely on.
#include "quirelet/forms/af_format.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "quirelet/forms/af_script.hpp"
#include "quirelet/forms/date_time.hpp"

namespace quirelet::forms {
namespace {

// One row of the formatting table: the stored text and what the field should display for it.
struct FormatCase {
  FieldFormat format;
  const char* value;
  const char* shown;
};

TEST(FormatFieldValue, NumberPercentSpecialMaskDateAndTime) {
  // The rows below show what the members do: decimals, separator style, negative style, currency
  // text and whether that text goes in front. Separator styles 0 to 4 give 1,234.56, 1234.56,
  // 1.234,56, 1234,56 and 1'234.56, and 9 behaves like 0. Negative styles 2 and 3 use parentheses.
  const NumberFormat dollars{2, 0, 0, "$", true};
  const NumberFormat dollars_parens{2, 0, 2, "$", true};
  const NumberFormat euros_after{2, 2, 0, "\xE2\x82\xAC", false};
  // Halves round away from zero, so 2.5 shows as 3 and -2.5 as -3, but 1.005 shows as 1.00 because
  // the nearest double lies just below it. A percent is the number times 100, and since "50%"
  // reads as 50 it shows as 5,000.0%. Text that doesn't fit its format comes back unchanged:
  // "abc", "soon", a phone number of nine or eleven digits, or "a1123" where the mask wants a
  // second letter.
  const FormatCase cases[] = {
      {dollars, "1234.5", "$1,234.50"},
      {dollars, "-1234.5", "-$1,234.50"},
      {dollars_parens, "-1234.5", "($1,234.50)"},
      {NumberFormat{2, 0, 3, "", true}, "-7", "(7.00)"},
      {NumberFormat{2, 0, 1, "", true}, "-7", "-7.00"},
      {euros_after, "1234567.891", "1.234.567,89\xE2\x82\xAC"},
      {euros_after, "-1234.5", "-1.234,50\xE2\x82\xAC"},
      {NumberFormat{2, 4, 0, "", true}, "1234.56", "1'234.56"},
      {NumberFormat{2, 1, 0, "", true}, "1234.56", "1234.56"},
      {NumberFormat{2, 3, 0, "", true}, "1234.56", "1234,56"},
      {NumberFormat{2, 9, 0, "", true}, "1234.56", "1,234.56"},
      {NumberFormat{0, 0, 0, "", true}, "2.5", "3"},
      {NumberFormat{0, 0, 0, "", true}, "-2.5", "-3"},
      {NumberFormat{2, 0, 0, "", true}, "1.005", "1.00"},
      {NumberFormat{2, 0, 0, "", true}, "-0.001", "-0.00"},
      {NumberFormat{2, 0, 0, "", true}, "abc", "abc"},
      {NumberFormat{2, 0, 0, "", true}, "", ""},
      {NumberFormat{0, 0, 0, "", true}, "1234567", "1,234,567"},
      {PercentFormat{1, 0}, "0.256", "25.6%"},
      {PercentFormat{1, 0}, "-0.5", "-50.0%"},
      {PercentFormat{1, 0}, "50%", "5,000.0%"},
      {PercentFormat{1, 1}, "50%", "5000.0%"},
      {PercentFormat{2, 2}, "12.3456", "1.234,56%"},
      {PercentFormat{1, 0}, "abc", "abc"},
      {SpecialFormat{2}, "5551234567", "(555) 123-4567"},
      {SpecialFormat{2}, "555-123-4567", "(555) 123-4567"},
      {SpecialFormat{2}, "555123456", "555123456"},
      {SpecialFormat{2}, "55512345678", "55512345678"},
      {SpecialFormat{0}, "1234a", "1234a"},
      {SpecialFormat{0}, "12345", "12345"},
      {SpecialFormat{1}, "123456789", "12345-6789"},
      {SpecialFormat{3}, "123456789", "123-45-6789"},
      {SpecialFormat{7}, "123456789", "123-45-6789"},
      {MaskFormat{"AA-999"}, "ab123", "ab-123"},
      {MaskFormat{"AA-999"}, "a1123", "a1123"},
      {MaskFormat{"XO-9"}, "z9 7", "z9-7"},
      {DateFormat{"mm/dd/yyyy"}, "3/5/24", "03/05/2024"},
      {DateFormat{"mm/dd/yyyy"}, "soon", "soon"},
      {DateFormat{"d-mmm-yy"}, "15-Mar-2024", "15-Mar-24"},
      {DateFormat{"dddd, mmmm d, yyyy"}, "Tuesday, March 5, 2024", "Tuesday, March 5, 2024"},
      {TimeFormat{"h:MM tt"}, "1:30 pm", "1:30 pm"},
      {TimeFormat{"HH:MM"}, "7", "07:00"},
      {NoFormat{}, " x ", " x "},
  };
  for (const auto& c : cases) EXPECT_EQ(format_field_value(c.format, c.value), c.shown) << c.value;
}

// Fixes how a comma is understood when the text doesn't say whether it groups digits or marks
// decimals.
TEST(ParseNumberText, SeparatorsCurrencyParenthesesAndRejects) {
  struct Case {
    const char* text;
    std::optional<double> number;
  };
  // In "1.234,56" the comma comes last and marks the decimals. A lone comma groups when three
  // digits follow, so "1,234" is 1234 and even "0,123" is 123, while "12,5" is 12.5. "1,5,0" fits
  // neither reading. Closed parentheses negate, but the unclosed "(5" stays positive. "1e999" is
  // too large for a double and gives no number, as do the words "inf" and "NaN".
  const Case cases[] = {
      {"(1,234.50)", -1234.5},
      {"1.234,56", 1234.56},
      {"12,5", 12.5},
      {"1,234", 1234},
      {"0,123", 123},
      {"\xE2\x82\xAC 1 234", 1234},
      {"1e3", 1000},
      {"inf", std::nullopt},
      {"NaN", std::nullopt},
      {"", std::nullopt},
      {"$", std::nullopt},
      {"1,5,0", std::nullopt},
      {"1,234,567", 1234567},
      {"-5", -5},
      {".5", 0.5},
      {"5.", 5},
      {"1e999", std::nullopt},
      {"  42  ", 42},
      {"(5", 5.0},
      {"12%", 12},
  };
  // The comparison is exact, with no tolerance, so the parser has to arrive at the same double as
  // the literal.
  for (const auto& c : cases) EXPECT_EQ(parse_number_text(c.text), c.number) << c.text;
}

TEST(PlainNumberText, IntegersAndShortestDecimals) {
  EXPECT_EQ(plain_number_text(5), "5");
  EXPECT_EQ(plain_number_text(-12), "-12");
  // Negative zero loses its sign here, while shortest_number_text, checked last in this test,
  // keeps it.
  EXPECT_EQ(plain_number_text(-0.0), "0");
  EXPECT_EQ(plain_number_text(2.5), "2.5");
  // The sum is not the double nearest to 0.3, and it takes all seventeen digits to read the same
  // value back.
  EXPECT_EQ(plain_number_text(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(plain_number_text(1e15), "1000000000000000");
  // Still an exact integer in a double, so the last digit must survive and no exponent may appear.
  EXPECT_EQ(plain_number_text(1e15 + 1), "1000000000000001");
  EXPECT_EQ(shortest_number_text(-0.0), "-0");
}

TEST(CheckFieldKeystroke, KeepsCanonicalTextOrRejectsWithTheFieldName) {
  struct Case {
    FieldFormat format;
    const char* name;
    const char* text;
    // Empty means the entry is rejected; an empty string means it is accepted as blank.
    std::optional<std::string> kept;
    std::string message;
  };
  const std::string mismatch_total = "The value entered does not match the format of the field [ Total ]";
  // Accepted numbers lose grouping, parentheses and the percent sign: "1,234.50" is kept as
  // "1234.5" and "(5)" as "-5". A blank number entry is kept as "" and not refused. Dates and
  // masks are just trimmed, so " 3/5/2024 " does not become 03/05/2024, and without a format the
  // spaces stay. An impossible date has its own message, which names the field and the picture.
  const Case cases[] = {
      {NumberFormat{}, "Total", "1,234.50", "1234.5", ""},
      {NumberFormat{}, "Total", "12", "12", ""},
      {NumberFormat{}, "Total", "(5)", "-5", ""},
      {NumberFormat{}, "Total", "abc", std::nullopt, mismatch_total},
      {NumberFormat{}, "Total", "   ", "", ""},
      {PercentFormat{}, "Total", "50%", "50", ""},
      {PercentFormat{}, "Total", "0.5", "0.5", ""},
      {DateFormat{"mm/dd/yyyy"}, "Due", " 3/5/2024 ", "3/5/2024", ""},
      {DateFormat{"mm/dd/yyyy"}, "Due", "2/30/2024", std::nullopt,
       "Invalid date/time: please ensure that the date/time exists. Field [ Due ] should match format mm/dd/yyyy"},
      {SpecialFormat{0}, "Zip", "12345", "12345", ""},
      {SpecialFormat{0}, "Zip", "1234", std::nullopt,
       "The value entered does not match the format of the field [ Zip ]"},
      {MaskFormat{"AA-999"}, "Code", " ab123 ", "ab123", ""},
      {NoFormat{}, "x", " x ", " x ", ""},
  };
  for (const auto& c : cases) {
    const auto result = check_field_keystroke(c.format, c.name, c.text);
    EXPECT_EQ(result.kept, c.kept) << c.text;
    // The message is compared for rejected entries alone, so the empty messages in the accepting
    // rows are placeholders.
    if (!c.kept) {
      EXPECT_EQ(result.message, c.message) << c.text;
    }
  }
}

TEST(CheckFieldRange, InclusiveBoundsAndTheirMessages) {
  // Whole bounds appear in the message without decimals, whereas 0.5 further down keeps its
  // fraction.
  const std::string both = "Invalid value: must be greater than or equal to 0 and less than or equal to 100.";
  const FieldRange zero_to_hundred{0.0, 100.0};
  EXPECT_EQ(check_field_range(zero_to_hundred, "150"), both);
  EXPECT_EQ(check_field_range(zero_to_hundred, "-5"), both);
  // The bounds themselves are allowed, at both ends.
  EXPECT_EQ(check_field_range(zero_to_hundred, "100"), std::nullopt);
  EXPECT_EQ(check_field_range(zero_to_hundred, "0"), std::nullopt);
  // Text that is not a number passes, since a range has nothing to say about it; refusing it is
  // left to the keystroke check.
  EXPECT_EQ(check_field_range(zero_to_hundred, "abc"), std::nullopt);
  EXPECT_EQ(check_field_range(FieldRange{0.5, std::nullopt}, "0.25"),
            "Invalid value: must be greater than or equal to 0.5.");
  EXPECT_EQ(check_field_range(FieldRange{std::nullopt, 10.0}, "11"),
            "Invalid value: must be less than or equal to 10.");
  // A range without bounds accepts any number, and so does having no range at all.
  EXPECT_EQ(check_field_range(FieldRange{}, "1e300"), std::nullopt);
  EXPECT_EQ(check_field_range(std::nullopt, "5"), std::nullopt);
}

TEST(DateTime, ReadsLenientlyAndChecksRealDates) {
  struct Case {
    const char* text;
    const char* picture;
    // Members run year, month, day, hour, minute, second. No value means the text was refused.
    std::optional<DateTimeValue> value;
  };
  // Two-digit years split between 49 and 50: 49 is 2049 and 50 is 1950. Month names and four-digit
  // years are accepted even where the picture asks for digits or "yy". 2/29 is valid in 2000 but
  // not in 1900, which is not a leap year. Pictures with a time alone fill in 1 January 2000.
  // 12:15 am is hour 0, 12:15 pm is hour 12, and "3p" is hour 15. Four numbers for a three-part
  // date, or a lone "5" for "mmm d, yyyy", are refused.
  const Case cases[] = {
      {"3/15/24", "m/d/yy", DateTimeValue{2024, 3, 15, 0, 0, 0}},
      {"15-Mar-2024", "d-mmm-yy", DateTimeValue{2024, 3, 15, 0, 0, 0}},
      {"March 15, 2024", "mm/dd/yyyy", DateTimeValue{2024, 3, 15, 0, 0, 0}},
      {"Tuesday, March 5, 2024", "dddd, mmmm d, yyyy", DateTimeValue{2024, 3, 5, 0, 0, 0}},
      {"12jan2024", "d-mmm-yyyy", DateTimeValue{2024, 1, 12, 0, 0, 0}},
      {"2/30/24", "m/d/yy", std::nullopt},
      {"2/29/2000", "m/d/yyyy", DateTimeValue{2000, 2, 29, 0, 0, 0}},
      {"2/29/2024", "m/d/yyyy", DateTimeValue{2024, 2, 29, 0, 0, 0}},
      {"2/29/1900", "m/d/yyyy", std::nullopt},
      {"12/31/49", "m/d/yy", DateTimeValue{2049, 12, 31, 0, 0, 0}},
      {"12/31/50", "m/d/yy", DateTimeValue{1950, 12, 31, 0, 0, 0}},
      {"1:30 pm", "h:MM tt", DateTimeValue{2000, 1, 1, 13, 30, 0}},
      {"12:15 am", "h:MM tt", DateTimeValue{2000, 1, 1, 0, 15, 0}},
      {"12:15 pm", "h:MM tt", DateTimeValue{2000, 1, 1, 12, 15, 0}},
      {"3p", "h:MM tt", DateTimeValue{2000, 1, 1, 15, 0, 0}},
      {"7", "HH:MM", DateTimeValue{2000, 1, 1, 7, 0, 0}},
      {"25:00", "HH:MM", std::nullopt},
      {"1/2/3/4", "m/d/yy", std::nullopt},
      {"5", "mmm d, yyyy", std::nullopt},
      {"   ", "m/d/yy", std::nullopt},
      {"", "m/d/yy", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_date_time(c.text, c.picture), c.value) << c.text << " / " << c.picture;
}

TEST(DateTime, WritesEveryPictureRun) {
  // Month, day, minute and second have one digit, so padded and unpadded runs give different text,
  // and hour 13 separates the 12-hour forms from the 24-hour ones.
  const DateTimeValue v{2024, 3, 5, 13, 7, 9};
  EXPECT_EQ(format_date_time(v, "m/d/yy"), "3/5/24");
  EXPECT_EQ(format_date_time(v, "mm/dd/yyyy"), "03/05/2024");
  // The weekday is not a member of the value; it has to be worked out from the date.
  EXPECT_EQ(format_date_time(v, "ddd mmm"), "Tue Mar");
  EXPECT_EQ(format_date_time(v, "h:MM:ss tt"), "1:07:09 pm");
  // A single "t" writes one letter, and runs of three H, M or s write the number without padding.
  EXPECT_EQ(format_date_time(v, "hh t HHH MMM sss"), "01 p 13 7 9");
  EXPECT_EQ(format_date_time(DateTimeValue{2024, 3, 5, 0, 15, 0}, "h:MM tt"), "12:15 am");
  // The writer does not validate: year 5 is padded to four digits, and month 13, which has no
  // name, is written as a number.
  EXPECT_EQ(format_date_time(DateTimeValue{5, 13, 1, 0, 0, 0}, "yyyy mmm"), "0005 13");
  // The whole run becomes one space, and the single "d" later in the text stays.
  EXPECT_EQ(replace_with_space("dddd, d", "dddd"), " , d");
}

TEST(AfParseScript, RecognisesTheFormatCallsAndTheirArguments) {
  struct Case {
    const char* script;
    std::optional<FieldFormat> format;
  };
  // Missing arguments take defaults, and others are converted as a script would: 300 is capped at
  // 255, -1 raised to 0, ' 2 ' read as 2, and the string 'false' counts as true. A variable such
  // as `sym` can't be read, so the next kind of call is tried. A name that is the tail of a longer
  // identifier doesn't count, even with a proper call after it, but "this." in front is fine. Date
  // index 14 and time index 4 match no picture, while special index 7 is read as 3.
  const Case cases[] = {
      {"AFNumber_Format(2, 0, 0, 0, '\xE2\x82\xAC', false);", NumberFormat{2, 0, 0, "\xE2\x82\xAC", false}},
      {"AFNumber_Format()", NumberFormat{0, 0, 0, "", true}},
      {"AFNumber_Format(2, 1, 2, 0, '$')", NumberFormat{2, 1, 2, "$", true}},
      {"AFNumber_Format(2, 1, 2, 0, '$', 'false')", NumberFormat{2, 1, 2, "$", true}},
      {"AFNumber_Format(300, -1, ' 2 ', 0, 5, 0)", NumberFormat{255, 0, 2, "5", false}},
      {"xAFNumber_Format(2,0,0,0,'',true); AFNumber_Format(1,0,0,0,'',true)", std::nullopt},
      {"this.AFNumber_Format(2,0,0,0,'',true)", NumberFormat{2, 0, 0, "", true}},
      {"AFNumber_Format(2, 0, 0, 0, sym, true); AFPercent_Format(1, 0)", PercentFormat{1, 0}},
      {"AFDate_Format(14)", std::nullopt},
      {"AFDate_Format()", DateFormat{"m/d"}},
      {"AFDate_Format('2')", DateFormat{"mm/dd/yy"}},
      {"AFDate_FormatEx(); AFDate_Format(2);", std::nullopt},
      {"AFTime_Format(3)", TimeFormat{"h:MM:ss tt"}},
      {"AFTime_Format(4)", std::nullopt},
      {"AFSpecial_Format(7)", SpecialFormat{3}},
      {"AFDate_FormatEx('dd.mm.yyyy')", DateFormat{"dd.mm.yyyy"}},
      {"AFDate_FormatEx(\"\\u0041\")", DateFormat{"A"}},
      {"AFSpecial_KeystrokeEx('AA-999')", MaskFormat{"AA-999"}},
      {"AFNumber_Keystroke(2, 0, 0, 0, '', true)", std::nullopt},
      {"AFNumber_Format (2)", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(af_parse_script(c.script), c.format) << c.script;
}

TEST(AfParseScript, ListsNestSixtyFourDeep) {
  // Builds a call whose second argument is 'A' inside `depth` pairs of square brackets; the call's
  // own parentheses are not counted.
  auto nested = [](int depth) {
    return "AFSimple_Calculate('SUM', " + std::string(static_cast<std::size_t>(depth), '[') + "'A'" +
           std::string(static_cast<std::size_t>(depth), ']') + ")";
  };
  // The two depths sit on either side of the limit, so a shift by one in the parser fails one of
  // these checks.
  EXPECT_TRUE(find_af_call(nested(64), "AFSimple_Calculate").has_value());
  EXPECT_FALSE(find_af_call(nested(65), "AFSimple_Calculate").has_value());
}

TEST(AfParseRangeAndCalculation, RecognisedForms) {
  // Each flag switches on the bound after it, so the 100 behind false is ignored.
  EXPECT_EQ(af_parse_range("AFRange_Validate(true, 0, false, 100)"), (FieldRange{0.0, std::nullopt}));
  // The number 1 works as a true flag and '5' as a number, but 'x' is no number, so the upper
  // bound is left out.
  EXPECT_EQ(af_parse_range("AFRange_Validate(1, '5', 1, 'x')"), (FieldRange{5.0, std::nullopt}));
  // A call without arguments is still a range, just one without bounds. A script with no such call
  // gives no value.
  EXPECT_EQ(af_parse_range("AFRange_Validate()"), FieldRange{});
  EXPECT_EQ(af_parse_range("event.rc = true"), std::nullopt);

  EXPECT_EQ(af_parse_calculation("AFSimple_Calculate('SUM', new Array('A', 'B'))"),
            FieldCalculation(FieldsCalculation{{"A", "B"}, CalcOperation::Sum}));
  // Names in a comma-separated string are trimmed, and the empty one between the two commas is
  // dropped.
  EXPECT_EQ(af_parse_calculation("AFSimple_Calculate('AVG', ' A , B,,C ')"),
            FieldCalculation(FieldsCalculation{{"A", "B", "C"}, CalcOperation::Average}));
  // The operation name is case-sensitive.
  EXPECT_EQ(af_parse_calculation("AFSimple_Calculate('sum', 'A')"), std::nullopt);
  EXPECT_EQ(af_parse_calculation("AFSimple_Calculate('SUM')"), std::nullopt);
  // The formula is taken from between the two markers and trimmed; the statement after the comment
  // has no effect on the result.
  EXPECT_EQ(af_parse_calculation("/** BVCALC  Price * Qty  EVCALC **/ event.value = 1;"),
            FieldCalculation(NotationCalculation{"Price * Qty"}));
  // Both markers are present but in the wrong order, which must not be taken for a formula.
  EXPECT_EQ(af_parse_calculation("EVCALC x BVCALC"), std::nullopt);
}

TEST(AfScriptWriters, WrittenScriptsReadBack) {
  const auto number = format_scripts(NumberFormat{2, 0, 0, "$", true});
  // Stops the test before the pointer accesses below would use an empty optional.
  ASSERT_TRUE(number.has_value());
  EXPECT_EQ(number->format, "AFNumber_Format(2, 0, 0, 0, \"$\", true);");
  EXPECT_EQ(number->keystroke, "AFNumber_Keystroke(2, 0, 0, 0, \"$\", true);");
  EXPECT_EQ(format_scripts(PercentFormat{1, 2})->format, "AFPercent_Format(1, 2);");
  EXPECT_EQ(format_scripts(SpecialFormat{3})->keystroke, "AFSpecial_Keystroke(3);");
  // A mask has no format script. It lives in the keystroke script, which is why its read-back
  // further down uses that one.
  EXPECT_EQ(format_scripts(MaskFormat{"AA-999"})->format, "");
  EXPECT_EQ(js_string_literal("a\"\xC3\xA9"), "\"a\\\"\\u00E9\"");
  EXPECT_EQ(range_validate_script(FieldRange{0.0, 100.0}), "AFRange_Validate(true, 0, true, 100);");
  // An absent bound is written as false with a filler 0, which af_parse_range ignores on the way
  // back.
  EXPECT_EQ(range_validate_script(FieldRange{2.5, std::nullopt}), "AFRange_Validate(true, 2.5, false, 0);");
  EXPECT_EQ(range_validate_script(std::nullopt), std::nullopt);
  EXPECT_EQ(calculation_script(NotationCalculation{"A + B"}),
            "/** BVCALC A + B EVCALC **/ event.value = AFMakeNumber(0);");

  // Chosen to strain the escaping: a currency sign outside ASCII, and a date picture holding both
  // a quote and an accented letter.
  const FieldFormat formats[] = {NumberFormat{2, 1, 3, "\xE2\x82\xAC", false}, PercentFormat{3, 4},
                                 DateFormat{"d\"mmm\xC3\xA9"}, TimeFormat{"HH:MM"}, SpecialFormat{1}};
  for (const auto& format : formats) EXPECT_EQ(af_parse_script(format_scripts(format)->format), format);
  EXPECT_EQ(af_parse_script(format_scripts(MaskFormat{"99-A"})->keystroke), FieldFormat(MaskFormat{"99-A"}));
  // A field name with a space in it must come back as a single name.
  const FieldCalculation calculation = FieldsCalculation{{"a b", "c"}, CalcOperation::Maximum};
  EXPECT_EQ(af_parse_calculation(*calculation_script(calculation)), calculation);
  EXPECT_EQ(af_parse_range(*range_validate_script(FieldRange{-1.5, 3.0})), (FieldRange{-1.5, 3.0}));
}

}  // namespace
}  // namespace quirelet::forms
