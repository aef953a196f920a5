#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/pdf-syntax/version.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;
using testing::text_of;

struct ObjectCase {
  std::string_view name;
  std::string_view input;
  std::optional<SyntaxObjectKind> want;
  std::size_t end;  // only checked on success
};

TEST(ReadObject, DispatchesOnTheFirstByte) {
  using enum SyntaxObjectKind;
  const ObjectCase cases[] = {
      {"integer", "12 0 R", Number, 2},
      {"real", "-.5 ", Number, 3},
      {"true", "true ", Boolean, 4},
      {"true directly followed by a letter", "trueX", Boolean, 4},
      {"false", "false]", Boolean, 5},
      {"null", "null", Null, 4},
      {"truncated null", "nul", std::nullopt, 0},
      {"t that is no keyword", "tru", std::nullopt, 0},
      {"literal string", "(x) ", String, 3},
      {"hex string", "<41> ", String, 4},
      {"lone angle bracket", "<", std::nullopt, 0},
      {"name", "/Name ", Name, 5},
      {"name with a bad escape", "/A#zz", std::nullopt, 0},
      {"array", "[1 2] ", Array, 5},
      {"unterminated array", "[1 2", std::nullopt, 0},
      {"dictionary takes its trailing white space", "<</A 1>> \n% note\n/Next", Dict, 17},
      {"stream", "<</Length 2>>\nstream\nab\nendstream x", Stream, 33},
      {"bare keyword reads as Null", "endobj 5", Null, 6},
      {"letter R reads as Null", "R ", Null, 1},
      {"high byte keyword reads as Null", "\xE9t\xE9 ", Null, 3},
      {"closing bracket", "]", std::nullopt, 0},
      {"brace", "{", std::nullopt, 0},
      {"comment", "% c\n1", std::nullopt, 0},
      {"white space", " 1", std::nullopt, 0},
      {"end of data", "", std::nullopt, 0},
      {"exponent", "1e5", std::nullopt, 0},
  };
  for (const ObjectCase& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxReader reader(bytes(c.input));
    const std::optional<SyntaxObject> got = reader.read_object(SyntaxContext());
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!c.want) continue;
    EXPECT_EQ(got->kind(), *c.want);
    EXPECT_EQ(reader.position(), c.end);
  }
}

TEST(ReadObject, CompositeValuesViewTheirSource) {
  SyntaxReader reader(bytes("[1 /A (s)] <</K [2]>>"));
  const std::optional<SyntaxObject> array = reader.read_object(SyntaxContext());
  ASSERT_TRUE(array && array->as_array());
  EXPECT_EQ(text_of(array->as_array()->bytes()), "1 /A (s)");
  reader.skip_white_space_and_comments();
  const std::optional<SyntaxObject> dict = reader.read_object(SyntaxContext());
  ASSERT_TRUE(dict && dict->as_dict());
  EXPECT_EQ(text_of(dict->as_dict()->bytes()), "<</K [2]>>");
}

TEST(ReadBool, LeavesTheCursorOnFailure) {
  SyntaxReader reader(bytes("fals"));
  EXPECT_EQ(reader.read_bool(), std::nullopt);
  EXPECT_EQ(reader.position(), 0u);
}

struct RefCase {
  std::string_view name;
  std::string_view input;
  std::optional<SyntaxObjectId> want;
};

TEST(ReadReference, NeedsTwoNumbersAndR) {
  const RefCase cases[] = {
      {"plain", "12 0 R", SyntaxObjectId{12, 0}},
      {"R directly followed by anything", "12 0 Rx", SyntaxObjectId{12, 0}},
      {"real object number truncated", "1.9 0 R", SyntaxObjectId{1, 0}},
      {"negative kept as read", "-1 0 R", SyntaxObjectId{-1, 0}},
      {"line breaks are white space", "7\n3\rR", SyntaxObjectId{7, 3}},
      {"comment before R", "1 0 %c\nR", std::nullopt},
      {"R glued to the generation", "1 0R", std::nullopt},
      {"object header", "1 0 obj", std::nullopt},
  };
  for (const RefCase& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxReader reader(bytes(c.input));
    EXPECT_EQ(reader.read_reference(), c.want);
  }
}

TEST(ReadObjectHeader, AllowsCommentsBetweenItsParts) {
  const RefCase cases[] = {
      {"plain", "4 0 obj", SyntaxObjectId{4, 0}},
      {"comment before obj", "4 2 % generation\nobj<<", SyntaxObjectId{4, 2}},
      {"byte after obj not tested", "4 0 objx", SyntaxObjectId{4, 0}},
      {"reference", "4 0 R", std::nullopt},
      {"missing generation", "4 obj", std::nullopt},
  };
  for (const RefCase& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxReader reader(bytes(c.input));
    EXPECT_EQ(reader.read_object_header(), c.want);
  }
}

TEST(ReadMaybeRef, PrefersTheReferenceThenTheDirectValue) {
  SyntaxReader ref(bytes("1 0 R"));
  const std::optional<MaybeRef<SyntaxObject>> got_ref = ref.read_maybe_ref(SyntaxContext());
  ASSERT_TRUE(got_ref && got_ref->is_ref());
  EXPECT_EQ(got_ref->ref(), (SyntaxObjectId{1, 0}));

  SyntaxReader header(bytes("1 0 obj"));
  const std::optional<MaybeRef<SyntaxObject>> got_int = header.read_maybe_ref(SyntaxContext());
  ASSERT_TRUE(got_int && !got_int->is_ref());
  ASSERT_TRUE(got_int->value().as_number());
  EXPECT_EQ(got_int->value().as_number()->integer_value(), 1);
  EXPECT_EQ(header.position(), 1u);

  SyntaxReader bad(bytes(")x"));
  EXPECT_FALSE(bad.read_maybe_ref(SyntaxContext()));
  EXPECT_EQ(bad.position(), 0u);

  SyntaxReader name(bytes("/DeviceRGB"));
  const std::optional<MaybeRef<SyntaxName>> got_name = name.read_maybe_ref_name();
  ASSERT_TRUE(got_name && !got_name->is_ref());
  EXPECT_EQ(got_name->value(), "DeviceRGB");

  SyntaxReader u8(bytes("300"));
  EXPECT_FALSE(u8.read_maybe_ref_u8());
  EXPECT_EQ(u8.position(), 0u);

  SyntaxReader u32(bytes("5 0 R"));
  const std::optional<MaybeRef<std::uint32_t>> got_u32 = u32.read_maybe_ref_u32();
  ASSERT_TRUE(got_u32 && got_u32->is_ref());
}

TEST(Lexical, SkipsWhiteSpaceCommentsAndOneLineEnd) {
  using namespace std::string_view_literals;
  SyntaxReader mixed(bytes(" \t% one\r\n%two\n\f\0x"sv));
  mixed.skip_white_space_and_comments();
  EXPECT_EQ(mixed.peek(), 'x');

  SyntaxReader stops_at_comment(bytes("  %c"));
  stops_at_comment.skip_white_space();
  EXPECT_EQ(stops_at_comment.position(), 2u);
  EXPECT_TRUE(stops_at_comment.skip_comment());
  EXPECT_TRUE(stops_at_comment.at_end());
  EXPECT_FALSE(stops_at_comment.skip_comment());

  SyntaxReader crlf(bytes("\r\nx"));
  EXPECT_TRUE(crlf.skip_one_white_space());
  EXPECT_EQ(crlf.position(), 2u);
  SyntaxReader lflf(bytes("\n\nx"));
  EXPECT_TRUE(lflf.skip_one_white_space());
  EXPECT_EQ(lflf.position(), 1u);
  SyntaxReader none(bytes("x"));
  EXPECT_FALSE(none.skip_one_white_space());
  EXPECT_EQ(none.position(), 0u);
}

struct VersionCase {
  std::string_view name;
  std::string input;
  std::optional<SyntaxPdfVersion> want;
};

TEST(ReadHeaderVersion, LooksAtTheFirstMarkerInTheWindow) {
  const VersionCase cases[] = {
      {"1.7", "%PDF-1.7\n", SyntaxPdfVersion::V1_7},
      {"2.0", "%PDF-2.0", SyntaxPdfVersion::V2_0},
      {"after junk", "junk%PDF-1.4", SyntaxPdfVersion::V1_4},
      {"1.8", "%PDF-1.8", std::nullopt},
      {"2.1", "%PDF-2.1", std::nullopt},
      {"no marker", "hello", std::nullopt},
      {"marker cut by the window", std::string(1995, ' ') + "%PDF-1.7", std::nullopt},
      {"only the first marker counts", "%PDF-x %PDF-1.5", std::nullopt},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_header_version(bytes(c.input)), c.want);
  }
}

}  // namespace
}  // namespace quirelet::pdf_syntax
