/*
 * Covers names and keywords: how # escapes are decoded, where a token ends and who owns the
 * resulting bytes. name_unescape takes raw bytes without the slash, while read_name and
 * read_keyword work from the reader's cursor. A name read without escapes borrows from the source;
 * a decoded one has bytes of its own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "quirelet/pdf-syntax/name.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;
using testing::text_of;

struct UnescapeCase {
  std::string_view name;
  std::string_view raw;
  std::optional<std::string_view> want;
};

TEST(NameUnescape, DecodesHexEscapesOrRefusesTheWholeName) {
  using namespace std::string_view_literals;
  // One broken escape refuses the whole name, and no readable prefix is returned. The sv suffix on
  // the NUL case keeps all three bytes, where a plain literal would be cut to a.
  const UnescapeCase cases[] = {
      {"escape inside a word", "Ty#70e", "Type"},
      {"escaped space", "A#20B", "A B"},
      {"escaped slash alone", "#2f", "/"},
      {"upper-case digits", "#4A", "J"},
      {"lower-case digits", "#4a", "J"},
      {"escaped NUL", "a#00b", "a\0b"sv},
      {"no escape", "Plain", "Plain"},
      {"hash at the end", "Type#", std::nullopt},
      {"one byte after the hash", "Ty#7", std::nullopt},
      {"non-hex byte", "Ty#7g", std::nullopt},
  };
  for (const UnescapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SyntaxName> got = name_unescape(bytes(c.raw));
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(text_of(got->bytes()), *c.want);
      // Holds for Plain too: the result owns its bytes even when there was nothing to decode.
      EXPECT_FALSE(got->is_borrowed());
    }
  }
}

TEST(SyntaxName, LongDecodedNamesMoveToTheHeapAndStillCompareByBytes) {
  // Decodes to 30 + 1 = 31 bytes, too long for inline storage, while Ty#70e below comes to 4 and
  // fits.
  const std::string raw = std::string(30, 'x') + "#41";
  const std::optional<SyntaxName> decoded = name_unescape(bytes(raw));
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->storage().is_on_heap());
  const std::string plain = std::string(30, 'x') + "A";
  // Heap bytes are compared with borrowed ones. Equality must not depend on where a name is
  // stored, or an escaped key would not match its plain spelling.
  EXPECT_EQ(*decoded, SyntaxName::borrow(bytes(plain)));
  const std::optional<SyntaxName> short_name = name_unescape(bytes("Ty#70e"));
  ASSERT_TRUE(short_name);
  EXPECT_FALSE(short_name->storage().is_on_heap());
}

TEST(SyntaxName, ShowsAsTextOnlyWhenValidUtf8) {
  EXPECT_EQ(SyntaxName::borrow(bytes("F1")).as_str(), "F1");
  EXPECT_EQ(SyntaxName::borrow(bytes("caf\xC3\xA9")).as_str(), "caf\xC3\xA9");
  // The byte 0xFF never occurs in UTF-8, so a fixed text takes the name's place. The accented name
  // above is not ASCII either, but it is valid UTF-8 and comes back unchanged.
  EXPECT_EQ(SyntaxName::borrow(bytes("bad\xFF")).as_str(), "{non-ascii key}");
  EXPECT_EQ(kNonAsciiKeyText.size(), 15u);
}

// end is the position right after the last byte of the name; the delimiter or space behind it is
// not consumed. borrowed and end are not compared when want is nullopt.
struct ReadNameCase {
  std::string_view name;
  std::string_view input;
  std::optional<std::string_view> want;
  bool borrowed;
  std::size_t end;
};

TEST(ReadName, TakesRegularBytesAfterTheSlash) {
  // A slash with nothing regular after it is a valid empty name: "/[" gives zero bytes and leaves
  // the cursor at 1, on the bracket.
  const ReadNameCase cases[] = {
      {"simple", "/Type ", "Type", true, 5},
      {"stops at a delimiter", "/Type/Page", "Type", true, 5},
      {"escape decoded", "/A#20B ", "A B", false, 6},
      {"empty name before a delimiter", "/[", "", true, 1},
      {"empty name before white space", "/ x", "", true, 1},
      {"high bytes are regular", "/\xE9t\xE9 ", "\xE9t\xE9", true, 4},
      {"bad escape", "/A#zz", std::nullopt, false, 0},
      {"short escape", "/A#2", std::nullopt, false, 0},
      {"escape at the end", "/Abc#", std::nullopt, false, 0},
      {"no slash", "Type", std::nullopt, false, 0},
  };
  for (const ReadNameCase& c : cases) {
    SCOPED_TRACE(c.name);
    SyntaxReader reader(bytes(c.input));
    const std::optional<SyntaxName> got = reader.read_name();
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!c.want) continue;
    EXPECT_EQ(text_of(got->bytes()), *c.want);
    EXPECT_EQ(got->is_borrowed(), c.borrowed);
    EXPECT_EQ(reader.position(), c.end);
  }
}

TEST(ReadKeyword, ReadsARunOfRegularBytes) {
  SyntaxReader reader(bytes("BT /F1 12 Tf q#20x[ ]"));
  EXPECT_EQ(reader.read_keyword(), std::optional(SyntaxName::borrow(bytes("BT"))));
  // The cursor still stands on the space after BT. read_keyword does not skip it, so the caller
  // must.
  EXPECT_EQ(reader.read_keyword(), std::nullopt) << "white space is not a keyword";
  // Jumps to the q. Its escape #20 decodes to a space inside the keyword, where a literal space
  // would have ended it.
  reader.set_position(13);
  const std::optional<SyntaxName> escaped = reader.read_keyword();
  ASSERT_TRUE(escaped);
  EXPECT_EQ(text_of(escaped->bytes()), "q x");
  EXPECT_EQ(reader.peek(), '[');
  EXPECT_EQ(reader.read_keyword(), std::nullopt) << "a delimiter is not a keyword";
  SyntaxReader bad(bytes("Tj#z"));
  EXPECT_EQ(bad.read_keyword(), std::nullopt);
}

}  // namespace
}  // namespace quirelet::pdf_syntax
