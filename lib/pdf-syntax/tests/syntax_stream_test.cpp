#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;
using testing::text_of;

struct StreamCase {
  std::string_view name;
  std::string_view input;
  std::optional<std::string_view> data;
  std::size_t end;  // only checked on success
};

TEST(ReadStream, TrustsLengthOnlyWhenEndstreamOrEndobjFollows) {
  using namespace std::string_view_literals;
  const StreamCase cases[] = {
      {"length and LF", "<</Length 5>>\nstream\nhello\nendstream rest", "hello", 36},
      {"CR LF after the keyword", "<</Length 2>> stream\r\nab endstream", "ab", 34},
      {"lone CR starts the data after it", "<</Length 2>>stream\rab\rendstream", "ab", 32},
      {"zero length", "<</Length 0>>stream\nendstream", ""sv, 29},
      {"comment after the data falls back to the search", "<</Length 2>>stream\nab %note\nendstream", "ab %note", 38},
      {"wrong length cut at endstream without white space", "<</Length 99>>stream\nabc \r\n endstream", "abc", 37},
      {"missing length", "<<>>stream\nabc\nendstream", "abc", 24},
      {"length by reference without a document", "<</Length 9 0 R>>stream\nxyz\nendstream", "xyz", 37},
      {"data holding endstream with a wrong length", "<</Length 5>>stream\nab endstream cd\nendstream", "ab", 32},
      {"comments between dictionary and keyword", "<</Length 1>> %c\n stream\nz\nendstream", "z", 36},
      {"spaces before CR LF after the keyword", "<</Length 2>>stream  \r\nab\nendstream", "ab", 35},
      {"a tab before LF, wrong length", "<</Length 9>>stream\t\nab\nendstream", "ab", 33},
      {"spaces before a lone CR", "<</Length 2>>stream \rab\rendstream", "ab", 33},
      {"no line end after the keyword", "<</Length 2>>stream ab\nendstream", std::nullopt, 0},
      {"external file", "<</Length 2 /F (data.bin)>>stream\nab\nendstream", std::nullopt, 0},
      {"no endstream", "<</Length 2>>stream\nab", std::nullopt, 0},
      {"endobj where endstream was left out", "<</Length 2>>stream\nab\nendobj", "ab", 23},
      {"endobj after the length, a later stream's endstream",
       "<</Length 2>>stream\nab endobj <</Length 1>>stream\nz\nendstream", "ab", 23},
      {"neither endstream nor a right length: up to endobj", "<</Length 9>>stream\nab \r\nendobj", "ab", 25},
      {"endobj as data before an endstream", "<</Length 3>>stream\nendobj x\nendstream", "endobj x", 38},
      {"no stream keyword", "<</Length 2>> ab endstream", std::nullopt, 0},
      {"not a dictionary", "[1 2]", std::nullopt, 0},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxReader reader(bytes(c.input));
    const std::optional<SyntaxStream> stream = reader.read_stream(SyntaxContext());
    ASSERT_EQ(stream.has_value(), c.data.has_value());
    if (!stream) continue;
    EXPECT_EQ(text_of(stream->data), *c.data);
    EXPECT_EQ(reader.position(), c.end);
  }
}

TEST(ReadStream, RestoresTheCursorWhenTheDictionaryFails) {
  SyntaxReader reader(bytes("<</A>>stream\n\nendstream"));
  EXPECT_FALSE(reader.read_stream(SyntaxContext()));
  EXPECT_EQ(reader.position(), 0u);
}

TEST(ReadObject, NestedStraysFollowedByStreamKeywordsStayLinear) {
  // Every level is a stray dictionary followed by "stream" inside its parent; reading each
  // dictionary once per level keeps this fast however deep it goes (up to the nesting limit).
  std::string text;
  for (int i = 0; i < 200; ++i) text += "<< ";
  for (int i = 0; i < 200; ++i) text += ">> stream\nx\nendstream ";
  SyntaxReader reader(bytes(text));
  EXPECT_TRUE(reader.read_object(SyntaxContext()));
}

}  // namespace
}  // namespace quirelet::pdf_syntax
