/*
 * Feeds short pieces of content to the parser and compares the operations that come back,
 * including their byte ranges. Plain operations are compared as whole lists, so a missing, extra
 * or reordered operation fails as surely as a wrong operand. Inline images are checked field by
 * field through `parse_content`, then by calling `parse_inline_image` directly for a repeated key
 * and an offset past the end. The last test feeds in a long damaged run. Offsets are counted by
 * hand from the literals, so changing a literal shifts the ranges expected after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::content {
namespace {

using cos::CosObject;
using testing::bytes;

CosObject name(std::string_view text) {
  return CosObject::new_name(text);
}

// `content` is made from a plain literal and so ends at the first NUL; content with a NUL in it
// needs a test of its own.
struct ParseCase {
  std::string_view name;
  std::string_view content;
  std::vector<ContentOperation> want;
};

// Unlike `ContentOperation::make`, this sets the source range, which equality compares along with
// the operands. The image is left out, so an expected operation also states that none was read.
ContentOperation op(std::string op, std::vector<CosObject> operands, std::uint64_t start, std::uint64_t end) {
  return ContentOperation{std::move(op), std::move(operands), std::nullopt, start, end};
}

// Ranges exclude their end and begin at the first operand: in the first row "1 0 0 1 50 50 cm"
// starts at 2, is 16 bytes long and ends at 18. Skipped bytes belong to no operation, so "] 0 0 m"
// starts at 2, not 0. A reference is a single operand, and "5 0 R x" therefore gives x one operand
// and the range 20..27.
TEST(ParseContent, ReadsOperationsWithTheirSourceRanges) {
  const ParseCase cases[] = {
      {"page with text",
       "q 1 0 0 1 50 50 cm BT /F1 12 Tf (Hi) Tj ET Q",
       {op("q", {}, 0, 1), op("cm", {1, 0, 0, 1, 50, 50}, 2, 18), op("BT", {}, 19, 21),
        op("Tf", {name("F1"), 12}, 22, 31), op("Tj", {CosObject::new_string("Hi")}, 32, 39), op("ET", {}, 40, 42),
        op("Q", {}, 43, 44)}},
      {"operands without an operator are dropped", "1 2", {}},
      {"trailing operands after the last operator are dropped", "q 1 2", {op("q", {}, 0, 1)}},
      {"stray closing bracket skipped", "] 0 0 m", {op("m", {0, 0}, 2, 7)}},
      {"stray braces and angle bracket skipped", "} { > 1 w", {op("w", {1}, 6, 9)}},
      {"unterminated string swallows the rest", "(abc 0 0 m", {}},
      {"broken string after an operation keeps the operation", "q (abc Q", {op("q", {}, 0, 1)}},
      {"unreadable hex string skipped a byte at a time",
       "<4G> 1 w",
       // "<" fails, "4G" is a bad number and loses its first byte, "G" is read as an operator.
       {op("G", {}, 2, 3), op("w", {1}, 5, 8)}},
      {"comments are white space", "% header\nq%note\n1 w % tail", {op("q", {}, 9, 10), op("w", {1}, 16, 19)}},
      {"true false null are operands", "true false null Do", {op("Do", {true, false, CosObject()}, 0, 18)}},
      {"unknown operator kept as written", "1 2 foo-bar", {op("foo-bar", {1, 2}, 0, 11)}},
      {"operator right after a delimiter",
       "/F1 12 Tf[(a)1(b)]TJ",
       {op("Tf", {name("F1"), 12}, 0, 9),
        op("TJ", {CosObject(cos::CosArray{CosObject::new_string("a"), 1, CosObject::new_string("b")})}, 9, 20)}},
      {"dictionary and reference operands",
       "/OC <</MCID 3>> BDC 5 0 R x",
       {op("BDC", {name("OC"), CosObject([] {
                     cos::CosDictionary dict;
                     dict.set("MCID", 3);
                     return dict;
                   }())},
           0, 19),
        op("x", {CosObject(cos::ObjectId{5, 0})}, 20, 27)}},
      {"1 0 RG stays two integers and an operator", "1 0 RG", {op("RG", {1, 0}, 0, 6)}},
      {"reals and signs", "-.5 +2 0.25 d0", {op("d0", {-0.5, 2, 0.25}, 0, 14)}},
      {"empty content", "", {}},
      {"only white space and a comment", " \t\r\n\f%x", {}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_content(bytes(c.content)), c.want);
  }
}

TEST(ParseContent, NulIsWhiteSpace) {
  // The explicit length keeps the bytes after the NUL; without it the string would be just "q".
  const std::string content("q\0Q", 3);
  EXPECT_EQ(parse_content(bytes(content)), (std::vector{op("q", {}, 0, 1), op("Q", {}, 2, 3)}));
}

// The key, data and range fields describe the first image only, while `want_ops` covers the whole
// content and so shows where reading went on.
struct ImageCase {
  std::string_view name;
  std::string_view content;
  std::vector<std::string_view> want_ops;   // every operator in order
  std::vector<std::string_view> want_keys;  // keys of the first inline image, in order
  std::string_view want_data;               // data of the first inline image
  std::uint64_t want_start, want_end;       // range of the first inline image
};

// The white space before "EI" ends the data and is not part of it: "ID abc EI" holds three bytes.
// When "EI" comes right after the separator byte, the data is empty and no further white space is
// needed. After a broken dictionary reading resumes at the end, so the Q in "BI 5 6 ID x EI Q"
// never becomes an operation and the range runs to 16.
TEST(ParseContent, ReadsInlineImages) {
  const ImageCase cases[] = {
      {"plain image", "q BI /W 1 /H 1 /BPC 8 ID abc EI Q", {"q", "BI", "Q"}, {"W", "H", "BPC"}, "abc", 2, 31},
      {"empty data: ID, a space and EI", "BI /W 1 /H 1 ID EI", {"BI"}, {"W", "H"}, "", 0, 18},
      {"EI inside the data without white space before it", "BI ID xEI\nEI Q", {"BI", "Q"}, {}, "xEI", 0, 12},
      {"EI followed by a letter stays data", "BI ID a EIx EI Q", {"BI", "Q"}, {}, "a EIx", 0, 14},
      {"EI followed by a delimiter ends the data", "BI ID ab\nEI/X Q", {"BI", "Q"}, {}, "ab", 0, 11},
      {"no EI: data runs to the end", "BI /W 1 ID abc", {"BI"}, {"W"}, "abc", 0, 14},
      {"nothing after ID", "BI ID", {"BI"}, {}, "", 0, 5},
      {"one byte after the separator", "BI ID x", {"BI"}, {}, "x", 0, 7},
      {"the byte after ID is skipped whatever it is", "BI ID\nEI Q", {"BI", "Q"}, {}, "", 0, 8},
      {"ID ended by a delimiter", "BI /W 1 ID/ab\nEI", {"BI"}, {"W"}, "ab", 0, 16},
      {"abbreviated keys stay as written",
       "BI /CS /G /F /AHx /DP <</K 1>> ID > EI",
       {"BI"},
       {"CS", "F", "DP"},
       ">",
       0,
       38},
      {"comments inside the dictionary", "BI % c\n/W 1 % d\nID x EI", {"BI"}, {"W"}, "x", 0, 23},
      {"key that is not a name ends the content", "BI 5 6 ID x EI Q", {"BI"}, {}, "", 0, 16},
      {"value that cannot be read ends the content", "BI /W 1 /H ) ID x EI Q", {"BI"}, {"W"}, "", 0, 22},
      {"dictionary that never reaches ID", "BI /W 1 /H", {"BI"}, {"W"}, "", 0, 10},
      {"pending operands before BI are dropped", "1 2 BI ID x EI", {"BI"}, {}, "x", 0, 14},
      {"IDx is not the ID keyword", "BI /W 1 IDx 2 ID y EI", {"BI"}, {"W"}, "", 0, 21},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ContentOperation> ops = parse_content(bytes(c.content));
    std::vector<std::string_view> got_ops;
    // The views point into the strings of `ops`, which has to outlive them; the same holds for the
    // keys below.
    for (const ContentOperation& o : ops) got_ops.push_back(o.op);
    EXPECT_EQ(got_ops, c.want_ops);
    const auto image = std::find_if(ops.begin(), ops.end(), [](const ContentOperation& o) { return o.op == "BI"; });
    // Stops before the iterator is dereferenced. A failed ASSERT leaves the test function, so the
    // remaining rows are then not run.
    ASSERT_NE(image, ops.end());
    ASSERT_TRUE(image->inline_image.has_value());
    EXPECT_TRUE(image->operands.empty());
    std::vector<std::string_view> got_keys;
    for (const cos::CosDictEntry& entry : image->inline_image->dict.entries()) got_keys.push_back(entry.key);
    EXPECT_EQ(got_keys, c.want_keys);
    EXPECT_EQ(testing::text_of(image->inline_image->data), c.want_data);
    // Dropped operands still count for the range: in "1 2 BI ID x EI" the image starts at 0, where
    // the 1 stands, although "BI" itself is at 4.
    EXPECT_EQ(image->start, c.want_start);
    EXPECT_EQ(image->end, c.want_end);
  }
}

// "ID" and "EI" mean something only while an image is being read. Here the first "EI" closes the
// image, and the "ID" and "EI" after it come back as ordinary operators.
TEST(ParseContent, OnlyBiCarriesAnInlineImage) {
  for (const ContentOperation& o : parse_content(bytes("q BI ID x EI ID EI Q"))) {
    SCOPED_TRACE(o.op);
    EXPECT_EQ(o.inline_image.has_value(), o.op == "BI");
  }
}

TEST(ParseInlineImage, RepeatedKeyKeepsItsFirstPlaceAndLastValue) {
  // Offset 2 is just past "BI", which the function expects to have been consumed already.
  const ParsedInlineImage parsed = parse_inline_image(bytes("BI /W 1 /H 2 /W 3 ID z EI rest"), 2);
  cos::CosDictionary want;
  want.set("W", 3);
  want.set("H", 2);
  EXPECT_EQ(parsed.image.dict, want);
  EXPECT_EQ(testing::text_of(parsed.image.data), "z");
  // Counts to just after "EI", leaving " rest" for the caller.
  EXPECT_EQ(parsed.resume, 25u);
}

// The offset 10 is cut down to the size, 2. No "ID" and no key can be read there, so the image
// counts as broken and reading resumes at the end.
TEST(ParseInlineImage, OffsetBeyondTheDataReadsAnEmptyImageAtTheEnd) {
  const ParsedInlineImage parsed = parse_inline_image(bytes("BI"), 10);
  EXPECT_TRUE(parsed.image.dict.empty());
  EXPECT_TRUE(parsed.image.data.empty());
  EXPECT_EQ(parsed.resume, 2u);
}

}  // namespace
}  // namespace quirelet::content

namespace quirelet::content {
namespace {

// Each "[" starts an array that never closes; resyncing after each one would re-read the rest
// of the stream every time. The run must end in time linear in its size, and the operator
// after the damage that the budget allows to be reached must still come through.
TEST(ParseContent, LongRunsOfUnclosedArraysStayLinear) {
  // With about 100,000 bytes, eight times the size is below the 1 << 20 minimum, so the minimum is
  // the budget in force. If each failed array read ran to the end, the eleventh failure would pass
  // it and the rest would be given up.
  std::string content(100'000, '[');
  // Placed before the run, "cm" is read before any failed work has been counted.
  content.insert(0, "1 0 0 1 5 5 cm ");
  const auto operations = parse_content(testing::bytes(content));
  // `front()` on an empty vector is undefined, so this has to stop the test first.
  ASSERT_FALSE(operations.empty());
  EXPECT_EQ(operations.front().op, "cm");
}

}  // namespace
}  // namespace quirelet::content
