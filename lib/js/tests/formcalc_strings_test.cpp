// The text functions of the FormCalc library: pieces counted in characters, case, coding, numbers
// in widths and in words, and the pictures of format and parse.
#include <gtest/gtest.h>

#include <limits>

#include "../src/formcalc/library/counts.hpp"
#include "../src/formcalc/library/strings.hpp"

namespace quirelet::js::formcalc {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Positions count from 1, which leaves 0 free to mean "not found"; an empty search text gives 0 as
// well. The accented letters take two bytes each, so a count in bytes would put the "x" at 5 and
// not at 3.
TEST(FormCalcStrings, PositionsAndLengthsInCharacters) {
  EXPECT_EQ(text_length("\xC3\x80"
                        "B"),
            2u);
  EXPECT_EQ(text_length(""), 0u);
  EXPECT_EQ(text_position("abcabc", "c"), 3u);
  EXPECT_EQ(text_position("abc", ""), 0u);
  EXPECT_EQ(text_position("abc", "x"), 0u);
  EXPECT_EQ(text_position("\xC3\xA9\xC3\xA9x", "x"), 3u);
  EXPECT_EQ(text_position("aBc", "b"), 0u);
}

TEST(FormCalcStrings, Pieces) {
  struct Case {
    const char* name;
    std::string got;
    const char* want;
  };
  // Counts are cut to whole numbers, 2.9 to 2, and a negative or NaN count takes nothing. A start
  // of 0 or NaN means the first character, and the count is not shortened for it: from 0 for 2
  // gives "ab".
  const Case cases[] = {
      {"left negative", left_text("abc", -1), ""},
      {"left NaN", left_text("abc", kNaN), ""},
      {"left past the end", left_text("abc", 10), "abc"},
      {"left infinite", left_text("abc", kInf), "abc"},
      {"left of characters",
       left_text("\xC3\xA9"
                 "bc",
                 1),
       "\xC3\xA9"},
      {"right", right_text("abc", 2), "bc"},
      {"right past the end", right_text("abc", 5), "abc"},
      {"right of characters", right_text("a\xC3\xA9", 1), "\xC3\xA9"},
      {"right 2.9", right_text("abc", 2.9), "bc"},
      {"substr from 0", sub_text("abcdef", 0, 2), "ab"},
      {"substr from 3", sub_text("abcdef", 3, 100), "cdef"},
      {"substr past the end", sub_text("abcdef", 10, 2), ""},
      {"substr from NaN", sub_text("abcdef", kNaN, 2), "ab"},
      {"substr of characters", sub_text("\xC3\xA0\xC3\xA1\xC3\xA2", 2, 1), "\xC3\xA1"},
      {"space", space_text(3), "   "},
      {"space negative", space_text(-2), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
  // Too large a count is cut down to the limit without an error, unlike stuff_text and
  // replace_text, which fail.
  EXPECT_EQ(space_text(2'000'000).size(), kMaxTextBytes);
}

TEST(FormCalcStrings, Stuff) {
  // Position 2 with 3 characters removes "bcd" before "XYZ" goes in. Below, a position of 0 acts
  // as 1, and one past the end appends.
  EXPECT_EQ(*stuff_text("abcdef", 2, 3, "XYZ"), "aXYZef");
  EXPECT_EQ(*stuff_text("abcdef", 0, 0, "X"), "Xabcdef");
  EXPECT_EQ(*stuff_text("abcdef", 100, 2, "X"), "abcdefX");
  EXPECT_EQ(*stuff_text("abcdef", 3, kInf, ""), "ab");
  EXPECT_EQ(*stuff_text("\xC3\xA9\xC3\xA9\xC3\xA9", 2, 1, "-"), "\xC3\xA9-\xC3\xA9");
  const std::string big(kMaxTextBytes, 'a');
  // The limit is on the finished text: taking one byte out and putting one in still fits, while
  // inserting without removing is one byte too many.
  EXPECT_EQ(stuff_text(big, 1, 1, "b")->size(), kMaxTextBytes);
  ASSERT_FALSE(stuff_text(big, 1, 0, "b").has_value());
  EXPECT_EQ(stuff_text(big, 1, 0, "b").error(), "a string is too long");
}

// Matches are taken from the left without overlap, so "aaaa" holds two of "aa". An empty search
// text matches nothing and returns the text as it is.
TEST(FormCalcStrings, Replace) {
  EXPECT_EQ(*replace_text("aaa", "a", "bb"), "bbbbbb");
  EXPECT_EQ(*replace_text("aaa", "", "bb"), "aaa");
  EXPECT_EQ(*replace_text("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(*replace_text("abcabc", "bc", ""), "aa");
  // With "bb" the check adds half the limit for the text and a whole limit for the replacements,
  // one and a half in all, though the result itself would fit. With "b" the sum is two halves,
  // which passes.
  const std::string half(kMaxTextBytes / 2, 'a');
  // The bound is on the text plus every replacement, not on the result.
  ASSERT_FALSE(replace_text(half, "a", "bb").has_value());
  EXPECT_EQ(replace_text(half, "a", "bb").error(), "a string is too long");
  EXPECT_EQ(replace_text(half, "a", "b")->size(), half.size());
}

// Case mapping can change the length: the sharp s becomes two letters.
TEST(FormCalcStrings, CaseAndWhiteSpace) {
  EXPECT_EQ(upper_text("stra\xC3\x9F"
                       "e"),
            "STRASSE");
  EXPECT_EQ(lower_text("ABC \xC3\x89"), "abc \xC3\xA9");
  // A capital sigma at the end of a word lowers to the final sigma.
  EXPECT_EQ(lower_text("\xCE\x9F\xCE\xA3"), "\xCE\xBF\xCF\x82");
  EXPECT_EQ(lower_text("\xCE\xA3\xCE\x9F"), "\xCF\x83\xCE\xBF");
  EXPECT_EQ(upper_text(""), "");
  // White space goes beyond ASCII: the ideographic space is trimmed here and the no-break space
  // below, each time on one side only.
  EXPECT_EQ(left_trimmed(" \t\xE3\x80\x80"
                         "a b "),
            "a b ");
  EXPECT_EQ(right_trimmed(" a b \n\xC2\xA0"), " a b");
  EXPECT_EQ(left_trimmed("   "), "");
  EXPECT_EQ(right_trimmed("   "), "");
}

// The scheme's name is matched without regard to case. Decoding is a single pass, so "&amp;lt;"
// stops at "&lt;". The apostrophe is decoded but not encoded, and numeric references stay as they
// are.
TEST(FormCalcStrings, EntityCoding) {
  EXPECT_EQ(encode_text("a<b & \"c\" 'd'", "html"), "a&lt;b &amp; &quot;c&quot; 'd'");
  EXPECT_EQ(encode_text("<", "XML"), "&lt;");
  EXPECT_EQ(decode_text("&amp;lt;", "xml"), "&lt;");
  EXPECT_EQ(decode_text("&lt;&gt;&quot;&amp;&apos;&#65;", "Html"), "<>\"&&apos;&#65;");
}

// A scheme name that is not known, such as "anything", gets URL coding. Escapes stand for bytes,
// so a two-byte letter needs two of them, and a lone "%C3" decodes to the replacement character. A
// malformed escape stays in the text, and a plus does not become a blank.
TEST(FormCalcStrings, UrlCoding) {
  EXPECT_EQ(encode_text("a b/\xC3\xA9", "url"), "a%20b%2F%C3%A9");
  EXPECT_EQ(encode_text("Az09-._~+", "anything"), "Az09-._~%2B");
  EXPECT_EQ(decode_text("%41%zz%4", "url"), "A%zz%4");
  EXPECT_EQ(decode_text("%C3", "url"), "\xEF\xBF\xBD");
  EXPECT_EQ(decode_text("%C3%A9", "url"), "\xC3\xA9");
  EXPECT_EQ(decode_text("%+F", "url"), "\x0F");
  EXPECT_EQ(decode_text("a+b%2", "url"), "a+b%2");
  EXPECT_EQ(decode_text("%%41", "url"), "%A");
}

TEST(FormCalcStrings, NumbersInAWidth) {
  struct Case {
    double value;
    std::optional<double> width;
    std::optional<double> precision;
    const char* want;
  };
  // A missing width means 10 and a missing precision 0. Text is set to the right, and stars fill
  // the width when it does not fit. Exact ties go to the even digit: 2.5 gives 2, 3.5 gives 4 and
  // 0.125 gives 0.12. A width of zero or less gives an empty text.
  const Case cases[] = {
      {3.14159, std::nullopt, std::nullopt, "         3"},
      {3.14159, 4, 2, "3.14"},
      {12345678901, std::nullopt, std::nullopt, "**********"},
      {2.5, std::nullopt, 0, "         2"},
      {3.5, std::nullopt, 0, "         4"},
      {-1.5, 5, 1, " -1.5"},
      {-0.4, 3, std::nullopt, " -0"},
      {1, 0, std::nullopt, ""},
      {0.125, 6, 2, "  0.12"},
      {1e21, 30, 0, "        1000000000000000000000"},
      {kNaN, 4, std::nullopt, " NaN"},
      {kInf, 4, std::nullopt, " inf"},
      {-kInf, 4, std::nullopt, "-inf"},
      {1, 3, 50, "***"},
      {1, -5, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(number_in_width(c.value, c.width, c.precision), c.want);
  }
  // The width is capped at 1000 and the precision at 20: "1." with 20 zeros is 22 characters,
  // which leaves 8 blanks in a width of 30.
  EXPECT_EQ(number_in_width(7, 5000, std::nullopt).size(), 1000u);
  EXPECT_EQ(number_in_width(1, 30, 50), "        1.00000000000000000000");
}

TEST(FormCalcStrings, NumbersInWords) {
  struct Case {
    double value;
    bool cents;
    const char* want;
  };
  // Without cents the fraction is dropped, while with cents it is rounded and can carry: 1.999
  // becomes two dollars. Negative numbers, NaN and numbers from 1e12 up have no words. A group of
  // zeros is not named, so 2,000,300,040 goes from billion to thousand.
  const Case cases[] = {
      {123, false, "One Hundred Twenty-Three"},
      {1'000'001, false, "One Million One"},
      {0, false, "Zero"},
      {-0.0, false, "Zero"},
      {12.75, false, "Twelve"},
      {12.75, true, "Twelve Dollars And 75 Cents"},
      {1.01, true, "One Dollar And 01 Cent"},
      {1.999, true, "Two Dollars And 00 Cents"},
      {0.5, true, "Zero Dollars And 50 Cents"},
      {-1, false, ""},
      {1e12, false, ""},
      {kNaN, false, ""},
      {20, false, "Twenty"},
      {1'000, false, "One Thousand"},
      {2'000'300'040, false, "Two Billion Three Hundred Thousand Forty"},
      {999'999'999'999, false,
       "Nine Hundred Ninety-Nine Billion Nine Hundred Ninety-Nine Million Nine Hundred Ninety-Nine Thousand Nine "
       "Hundred Ninety-Nine"},
      {115, false, "One Hundred Fifteen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(number_in_words(c.value, c.cents), c.want);
  }
}

}  // namespace
}  // namespace quirelet::js::formcalc
