#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;
using testing::text_of;

struct StringCase {
  std::string_view name;
  std::string_view input;
  std::optional<std::string_view> want;
  bool borrowed;
};

TEST(ReadString, DecodesLiteralsAndHexStrings) {
  using namespace std::string_view_literals;
  const StringCase cases[] = {
      {"plain literal borrowed", "(hello)", "hello", true},
      {"balanced parentheses belong to the content", "(a(b)c)", "a(b)c", true},
      {"escaped parenthesis", "(a\\)b)", "a)b", false},
      {"named escapes", "(\\n\\r\\t\\b\\f\\(\\)\\\\)", "\n\r\t\b\f()\\", false},
      {"octal escape", "(\\101)", "A", false},
      {"octal escape above 255 stores nothing", "(x\\400y)", "xy", false},
      {"octal takes at most three digits", "(\\0053)",
       "\x05"
       "3",
       false},
      {"short octal escape", "(\\7x)", "\x07x", false},
      {"unknown escape keeps the byte", "(\\q)", "q", false},
      {"line ends collapse to one LF", "(line1\r\n\r\nline2)", "line1\nline2", false},
      {"lone CR becomes LF", "(a\rb)", "a\nb", false},
      {"backslash joins lines", "(ab\\\r\n\r\ncd)", "abcd", false},
      {"unterminated literal", "(abc", std::nullopt, false},
      {"hex with white space", "<41 42 43>", "ABC", false},
      {"odd final digit", "<414>", "A@", false},
      {"mixed case digits", "<4a4B>", "JK", false},
      {"foreign byte in hex", "<41G2>", std::nullopt, false},
      {"empty hex string", "<>", ""sv, false},
      {"unterminated hex", "<4142", std::nullopt, false},
      {"lone angle bracket", "<", std::nullopt, false},
      {"dictionary is not a string", "<</A 1>>", std::nullopt, false},
      {"not a string", "abc", std::nullopt, false},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxReader reader(bytes(c.input));
    const std::optional<SyntaxString> got = reader.read_string(SyntaxContext());
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!c.want) continue;
    EXPECT_EQ(text_of(got->bytes()), *c.want);
    if (c.borrowed) {
      EXPECT_TRUE(got->is_borrowed());
    }
    EXPECT_TRUE(reader.at_end());
  }
}

TEST(SkipString, FindsTheSameEndAsTheReader) {
  const std::string_view inputs[] = {"(a(b)c) x", "(a\\)b) x", "<41 42> x", "<> x"};
  for (const std::string_view input : inputs) {
    SCOPED_TRACE(input);
    SyntaxReader skipper(bytes(input));
    SyntaxReader reader(bytes(input));
    ASSERT_TRUE(skipper.skip_string());
    ASSERT_TRUE(reader.read_string(SyntaxContext()));
    EXPECT_EQ(skipper.position(), reader.position());
  }
  SyntaxReader foreign(bytes("<4X>"));
  EXPECT_FALSE(foreign.skip_string());
  SyntaxReader open(bytes("(abc"));
  EXPECT_FALSE(open.skip_string());
}

}  // namespace
}  // namespace quirelet::pdf_syntax
