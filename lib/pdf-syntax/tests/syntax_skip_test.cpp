#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;

struct SkipCase {
  std::string_view name;
  std::string_view input;
  bool in_content_stream;
  std::optional<std::size_t> end;  // none: the skip fails
};

TEST(SkipObject, FindsWhereEachKindEnds) {
  const SkipCase cases[] = {
      {"integer", "12 x", false, 2},
      {"two minus signs and a number pass as one", "--5 ", false, 3},
      {"dashes between digits", "1-2-3 ", false, 5},
      {"real", "-1.5]", false, 4},
      {"lone sign before white space", "- x", false, 1},
      {"lone sign before a string", "+(", false, 1},
      {"lone sign at the end", "-", false, std::nullopt},
      {"sign before a letter", "-x", false, std::nullopt},
      {"second dot", "1.2.3", false, std::nullopt},
      {"true without a test after it", "trueX", false, 4},
      {"null", "null", false, 4},
      {"broken null", "nul", false, std::nullopt},
      {"name without escape test", "/A#zz ", false, 5},
      {"literal string", "(a(b)\\)c) ", false, 9},
      {"hex string", "<41 4f> ", false, 7},
      {"hex string with a foreign byte", "<4x>", false, std::nullopt},
      {"lone angle bracket", "<", false, std::nullopt},
      {"dictionary", "<</A [1 2 0 R] /B <</C (x)>>>> ", false, 30},
      {"dictionary with a stray token", "<</A 1 junk /B 2>>", false, 18},
      {"key without a value", "<</A>>", false, std::nullopt},
      {"unterminated dictionary", "<</A 1", false, std::nullopt},
      {"array with references and comments", "[1 0 R %c\n 2]", false, 13},
      {"array in content-stream mode", "[1 0 R]", true, 7},
      {"bare keyword", "endobj ", false, 6},
      {"brace passes as one token", "{}", false, 1},
      {"array holding braces", "[/DeviceCMYK {}] x", false, 16},
      {"dictionary value of braces", "<</C5 {} /D 1>>", false, 15},
      {"closing delimiter", ")", false, std::nullopt},
      {"white space", " 1", false, std::nullopt},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxReader reader(bytes(c.input));
    ASSERT_EQ(reader.skip_object(c.in_content_stream), c.end.has_value());
    if (c.end) {
      EXPECT_EQ(reader.position(), *c.end);
    }
  }
}

TEST(SkipReference, NeedsPlainIntegers) {
  const SkipCase cases[] = {
      {"plain", "1 0 R", false, 5},
      {"signed", "-1 +0 R", false, 7},
      {"real is not plain", "1.0 0 R", false, std::nullopt},
      {"comment between", "1 %c\n0 R", false, std::nullopt},
      {"no R", "1 0 obj", false, std::nullopt},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxReader reader(bytes(c.input));
    ASSERT_EQ(reader.skip_reference(), c.end.has_value());
    EXPECT_EQ(reader.position(), c.end.value_or(0));
  }
}

TEST(SkipObjectHeader, AllowsComments) {
  SyntaxReader plain(bytes("3 0 obj<<"));
  EXPECT_TRUE(plain.skip_object_header());
  EXPECT_EQ(plain.position(), 7u);
  SyntaxReader commented(bytes("3 %x\n0 %y\nobj"));
  EXPECT_TRUE(commented.skip_object_header());
  SyntaxReader real(bytes("3.0 0 obj"));
  EXPECT_FALSE(real.skip_object_header());
  EXPECT_EQ(real.position(), 0u);
}

TEST(SkipArray, PassesOverElementsItCannotRead) {
  // The skipper does not decode names, so an array holding a bad escape is still delimited,
  // but reading its element gives nothing at once.
  SyntaxReader reader(bytes("[/A#zz] x"));
  const std::optional<SyntaxArray> array = reader.read_array(SyntaxContext());
  ASSERT_TRUE(array);
  EXPECT_EQ(reader.position(), 7u);
  SyntaxArrayIter iter = array->iter();
  EXPECT_FALSE(iter.next_maybe_ref());
  EXPECT_EQ(iter.reader().position(), 0u);
}

// A stray brace in a page's resources costs the element it stands in: the array around it is
// still delimited, the elements before it still read, and reading stops at the brace.
TEST(SkipArray, StrayBraceCostsOnlyItsElement) {
  SyntaxReader reader(bytes("[/DeviceN [/Cyan] /DeviceCMYK {}] x"));
  const std::optional<SyntaxArray> array = reader.read_array(SyntaxContext());
  ASSERT_TRUE(array);
  EXPECT_EQ(reader.position(), 33u);
  SyntaxArrayIter iter = array->iter();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(iter.next_maybe_ref()) << i;
  EXPECT_FALSE(iter.next_maybe_ref());
}

TEST(SkipObject, RefusesNestingBeyondTheLimitInsteadOfRecursingForever) {
  const std::string deep_arrays = std::string(100000, '[') + std::string(100000, ']');
  SyntaxReader arrays(bytes(deep_arrays));
  EXPECT_FALSE(arrays.skip_object(false));
  std::string deep_dicts;
  for (int i = 0; i < 50000; ++i) deep_dicts += "<</A ";
  SyntaxReader dicts(bytes(deep_dicts));
  EXPECT_FALSE(dicts.skip_object(false));
  EXPECT_FALSE(SyntaxReader(bytes(deep_dicts)).read_object(SyntaxContext()));
  std::string stray_dicts;
  for (int i = 0; i < 50000; ++i) stray_dicts += "<< ";
  EXPECT_FALSE(SyntaxReader(bytes(stray_dicts)).read_object(SyntaxContext()));

  const std::string allowed = std::string(kMaxSyntaxNesting, '[') + std::string(kMaxSyntaxNesting, ']');
  SyntaxReader shallow(bytes(allowed));
  EXPECT_TRUE(shallow.skip_object(false));
  EXPECT_TRUE(shallow.at_end());
}

}  // namespace
}  // namespace quirelet::pdf_syntax
