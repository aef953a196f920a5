/*
 * Pins down how text for the standard fonts is turned into single bytes, measured, wrapped into
 * lines and written as PDF strings. The tests share no state and can run in any order. Small cases
 * for edge behaviour come first; two tables at the end then go through the byte codes and the
 * width classes. Wrapping depends on the measured widths, so a change to a width can also move the
 * line breaks expected here.
 */
#include "quirelet/fonts/standard_fonts.hpp"

#include <gtest/gtest.h>

namespace quirelet::fonts {
namespace {

// Takes ints so character literals and hex numbers can be mixed in one list. Only the low eight
// bits are kept, so values should stay within 0 to 255.
std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (const int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

TEST(StandardFonts, WinAnsiCodes) {
  EXPECT_FALSE(winansi_code_for_char(0x7F));
  // The argument is a code point, not a byte: U+0080 is a control character without a code,
  // although byte 0x80 is in use for the euro.
  EXPECT_FALSE(winansi_code_for_char(0x80));
  EXPECT_FALSE(winansi_code_for_char(0x9F));
  EXPECT_EQ(winansi_code_for_char(0xA0), 0xA0);
  EXPECT_EQ(winansi_code_for_char(0xAD), 0xAD);
  EXPECT_EQ(winansi_code_for_char(0xFF), 0xFF);
  EXPECT_EQ(winansi_code_for_char(0x2122), 0x99);
  // The result has one byte per character, not per UTF-8 byte. A tab becomes a space, while a
  // newline or a character without a code becomes "?" (0x3F).
  EXPECT_EQ(encode_single_byte_text("A\tB\u20AC"), bytes({0x41, 0x20, 0x42, 0x80}));
  EXPECT_EQ(encode_single_byte_text("\u65E5\n\u0081"), bytes({0x3F, 0x3F, 0x3F}));
}

TEST(StandardFonts, Widths) {
  EXPECT_EQ(standard_font_text_width("", 12), 0);
  // Widths are thousandths of the size: 944 × 10 / 1000 = 9.44.
  EXPECT_DOUBLE_EQ(standard_font_text_width("W", 10), 9.44);
  EXPECT_DOUBLE_EQ(standard_font_text_width("@", 1), 1.015);
  EXPECT_DOUBLE_EQ(standard_font_text_width("\u00A0", 1), 0.26);
  EXPECT_DOUBLE_EQ(standard_font_text_width("\u00E9", 1), 0.584);
}

TEST(StandardFonts, Wrapping) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(wrap_text_lines("", 12, 100), Lines{""});
  EXPECT_EQ(wrap_text_lines("a\n", 12, 100), (Lines{"a", ""}));
  // CR and LF count as two breaks here, so the pair makes three empty lines.
  EXPECT_EQ(wrap_text_lines("\r\n", 12, 100), (Lines{"", "", ""}));
  // With no room at all a line still takes one character, so wrapping always moves forward. The
  // space at the break is dropped.
  EXPECT_EQ(wrap_text_lines("ab cd", 12, 0), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(wrap_text_lines("  a", 12, 100), Lines{"a"});
  EXPECT_EQ(wrap_text_lines("a  b", 12, 100), Lines{"a  b"});
  // "abcdef" is 556 × 5 + 333 units wide; at size 10 and width 20 it breaks every three letters.
  EXPECT_EQ(wrap_text_lines("abcdefg h", 10, 20), (Lines{"abc", "def", "g h"}));
}

TEST(StandardFonts, LiteralStringsAndNames) {
  // Backslash, newline and parentheses are escaped, while the tab passes through raw.
  const auto quoted = pdf_literal_string(bytes({'a', '\\', '\n', '\t', '(', ')'}));
  EXPECT_EQ(std::string(quoted.begin(), quoted.end()), "(a\\\\\\n\t\\(\\))");
  const auto empty = pdf_literal_string({});
  EXPECT_EQ(std::string(empty.begin(), empty.end()), "()");
  EXPECT_EQ(standard_font_base_name(FontFamilyClass::Monospace, true, true), "Courier-BoldOblique");
  EXPECT_EQ(standard_font_base_name(FontFamilyClass::Serif, false, false), "Times-Roman");
  EXPECT_EQ(trim_trailing_semicolons(";;;"), "");
  EXPECT_EQ(trim_trailing_semicolons("a;b;"), "a;b");
}

// Every Windows-1252 assignment of 0x80-0x9F, and the five bytes left unused there.
TEST(StandardFonts, WinAnsiTableOfTheC1Range) {
  const std::pair<char32_t, int> table[] = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87},
      {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91},
      {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98},
      {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
  for (const auto& [c, code] : table) EXPECT_EQ(winansi_code_for_char(c), code) << std::hex << std::uint32_t{c};
  // 27 assigned bytes and these five make up the 32 of the range.
  for (const char32_t unused : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_FALSE(winansi_code_for_char(unused));
  // Tab has no code here; its replacement by a space belongs to encode_single_byte_text.
  for (const char32_t c : {0x00, 0x09, 0x0A, 0x1F, 0x0100, 0x3042}) EXPECT_FALSE(winansi_code_for_char(c));
  for (char32_t c = 0x20; c <= 0x7E; ++c) EXPECT_EQ(winansi_code_for_char(c), static_cast<int>(c));
}

// One character of every width class of the compact table, at size 1000 so widths read as units.
TEST(StandardFonts, WidthClasses) {
  // Tab, newline and U+2003 measure like a space, and characters outside the named classes share
  // 584.
  const std::pair<const char*, double> table[] = {
      {" ", 260}, {"!", 260}, {"'", 260},    {",", 260},      {".", 260},     {":", 260},  {";", 260},      {"I", 260},
      {"i", 260}, {"j", 260}, {"l", 260},    {"|", 260},      {"\t", 260},    {"\n", 260}, {"\u2003", 260}, {"\"", 333},
      {"(", 333}, {")", 333}, {"-", 333},    {"/", 333},      {"[", 333},     {"]", 333},  {"f", 333},      {"r", 333},
      {"t", 333}, {"J", 500}, {"c", 500},    {"k", 500},      {"s", 500},     {"v", 500},  {"x", 500},      {"y", 500},
      {"z", 500}, {"0", 556}, {"9", 556},    {"a", 556},      {"u", 556},     {"#", 556},  {"$", 556},      {"?", 556},
      {"_", 556}, {"A", 680}, {"Z", 680},    {"w", 722},      {"M", 833},     {"m", 833},  {"W", 944},      {"@", 1015},
      {"%", 584}, {"~", 584}, {"\x01", 584}, {"\u00E9", 584}, {"\u3042", 584}};
  for (const auto& [text, units] : table) EXPECT_DOUBLE_EQ(standard_font_text_width(text, 1000), units) << text;
}

}  // namespace
}  // namespace quirelet::fonts
