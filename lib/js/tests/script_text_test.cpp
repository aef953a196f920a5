// The number and text conversions of the form scripts.
#include "quirelet/js/script_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quirelet::js {
namespace {

// Numbers come out in plain notation, without an exponent, with at most 12 decimals and no
// trailing zeros. The 12 counts decimals and not significant digits: 123456789012.5 keeps all 13
// of its digits. What rounds to zero loses its sign, so -1e-13 gives "0".
TEST(ScriptText, NumberToText) {
  const std::pair<double, std::string_view> cases[] = {
      {100, "100"},
      {-7, "-7"},
      {-0.0, "0"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333"},
      {123.456, "123.456"},
      {0.5 + 5.0 + 1e5 + 0.2, "100005.7"},
      {-1234.56, "-1234.56"},
      {123456789012.5, "123456789012.5"},
      {1e-7, "0.0000001"},
      {1e-13, "0"},
      {-1e-13, "0"},
      {1e15, "1000000000000000"},
      {2.5e15, "2500000000000000"},
      {1e21, "1000000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(number_to_text(number), text) << number;
}

TEST(ScriptText, ReadsNumbersFromTexts) {
  struct Case {
    std::string_view text;
    // The number the text starts with after any spaces, or nothing if it has none. An incomplete
    // exponent is left unread, so "1e+" gives 1, and a value too large for a double, such as
    // 1e999, gives nothing.
    std::optional<double> leading;
    // True only if the number takes up the whole text apart from surrounding spaces; "4,000"
    // starts with 4 but is not a number text.
    bool whole;
  };
  const Case cases[] = {
      {"  42  ", 42, true},
      {"12.", 12, true},
      {".5", 0.5, true},
      {"1e", 1, false},
      {"1e5", 1e5, true},
      {"1e5x", 1e5, false},
      {"-12abc", -12, false},
      {"-.5e-1x", -0.05, false},
      {"4,000", 4, false},
      {"0x10", 0, false},
      {"e5", std::nullopt, false},
      {"abc", std::nullopt, false},
      {"+", std::nullopt, false},
      {"", std::nullopt, false},
      {"inf", std::nullopt, false},
      {"nan", std::nullopt, false},
      {"1e999", std::nullopt, false},
      {"+3", 3, true},
      {"1e+", 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_leading_number(c.text), c.leading) << c.text;
    EXPECT_EQ(is_number_text(c.text), c.whole) << c.text;
  }
}

TEST(ScriptText, NodeValuesForScripts) {
  const std::string spaced = " 12 ";
  EXPECT_EQ(node_value_to_script_value(nullptr, true), ScriptNodeValue{});
  EXPECT_EQ(node_value_to_script_value(&spaced, true), ScriptNodeValue{12.0});
  EXPECT_EQ(node_value_to_script_value(&spaced, false), ScriptNodeValue{spaced});
  // These stay text even where numbers are wanted: "007" and "+5" would come back as 7 and 5,
  // losing characters the form holds.
  for (const std::string kept : {"007", "+5", "12abc"})
    EXPECT_EQ(node_value_to_script_value(&kept, true), ScriptNodeValue{kept});
  for (const std::string number : {"0", "0.5", "-7"})
    EXPECT_TRUE(std::holds_alternative<double>(node_value_to_script_value(&number, true))) << number;
}

}  // namespace
}  // namespace quirelet::js
