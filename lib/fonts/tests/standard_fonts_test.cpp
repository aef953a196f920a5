#include "quirelet/fonts/standard_fonts.hpp"

#include <gtest/gtest.h>

namespace quirelet::fonts {
namespace {

std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (const int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

TEST(StandardFonts, WinAnsiCodes) {
  EXPECT_FALSE(winansi_code_for_char(0x7F));
  EXPECT_FALSE(winansi_code_for_char(0x80));
  EXPECT_FALSE(winansi_code_for_char(0x9F));
  EXPECT_EQ(winansi_code_for_char(0xA0), 0xA0);
  EXPECT_EQ(winansi_code_for_char(0xAD), 0xAD);
  EXPECT_EQ(winansi_code_for_char(0xFF), 0xFF);
  EXPECT_EQ(winansi_code_for_char(0x2122), 0x99);
  EXPECT_EQ(encode_single_byte_text("A\tB\u20AC"), bytes({0x41, 0x20, 0x42, 0x80}));
  EXPECT_EQ(encode_single_byte_text("\u65E5\n\u0081"), bytes({0x3F, 0x3F, 0x3F}));
}

TEST(StandardFonts, Widths) {
  EXPECT_EQ(standard_font_text_width("", 12), 0);
  EXPECT_DOUBLE_EQ(standard_font_text_width("W", 10), 9.44);
  EXPECT_DOUBLE_EQ(standard_font_text_width("@", 1), 1.015);
  EXPECT_DOUBLE_EQ(standard_font_text_width("\u00A0", 1), 0.26);
  EXPECT_DOUBLE_EQ(standard_font_text_width("\u00E9", 1), 0.584);
}

TEST(StandardFonts, Wrapping) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(wrap_text_lines("", 12, 100), Lines{""});
  EXPECT_EQ(wrap_text_lines("a\n", 12, 100), (Lines{"a", ""}));
  EXPECT_EQ(wrap_text_lines("\r\n", 12, 100), (Lines{"", "", ""}));
  EXPECT_EQ(wrap_text_lines("ab cd", 12, 0), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(wrap_text_lines("  a", 12, 100), Lines{"a"});
  EXPECT_EQ(wrap_text_lines("a  b", 12, 100), Lines{"a  b"});
  // "abcdef" is 556 × 5 + 333 units wide; at size 10 and width 20 it breaks every three letters.
  EXPECT_EQ(wrap_text_lines("abcdefg h", 10, 20), (Lines{"abc", "def", "g h"}));
}

TEST(StandardFonts, LiteralStringsAndNames) {
  const auto quoted = pdf_literal_string(bytes({'a', '\\', '\n', '\t', '(', ')'}));
  EXPECT_EQ(std::string(quoted.begin(), quoted.end()), "(a\\\\\\n\t\\(\\))");
  const auto empty = pdf_literal_string({});
  EXPECT_EQ(std::string(empty.begin(), empty.end()), "()");
  EXPECT_EQ(standard_font_base_name(FontFamilyClass::Monospace, true, true), "Courier-BoldOblique");
  EXPECT_EQ(standard_font_base_name(FontFamilyClass::Serif, false, false), "Times-Roman");
  EXPECT_EQ(trim_trailing_semicolons(";;;"), "");
  EXPECT_EQ(trim_trailing_semicolons("a;b;"), "a;b");
}

}  // namespace
}  // namespace quirelet::fonts
