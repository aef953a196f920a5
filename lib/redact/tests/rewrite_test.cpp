// The content rewriter on single operations: what a glyph, path or image under an area turns
// into, and that everything outside stays byte for byte.
#include "quirelet/redact/rewrite.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "redact_fixture.hpp"

namespace quirelet::redact {
namespace {

// What one run gave. An absent content and an empty one differ: absent means the stream was left
// alone, empty means that everything in it was removed.
struct Rewritten {
  std::optional<std::string> content;  // none when unchanged
  std::uint64_t found = 0;
  std::uint64_t removed = 0;
};

// Runs the rewriter on the content as a single part, so its result is stream 0. The document is
// there to resolve the font; the bytes rewritten are the ones passed in, not those read back from
// the page.
Rewritten rewrite(const std::string& content, std::vector<Rect> areas, bool count_only = false) {
  cos::CosDocument document = test::load(test::build_pdf({{content, {}}}));
  const cos::CosDictionary resources = [&] {
    cos::CosDictionary r;
    cos::CosDictionary fonts;
    // build_pdf adds the catalog, the page tree and then the font, which makes the font object 3.
    // A change to that order has to be followed here.
    fonts.set("F1", cos::CosObject(cos::ObjectId{3, 0}));
    r.set("Font", cos::CosObject(std::move(fonts)));
    return r;
  }();
  ContentRewriteContext context;
  context.areas = std::move(areas);
  context.count_only = count_only;
  const std::vector<std::uint8_t> part(content.begin(), content.end());
  const std::vector<std::uint8_t> parts[] = {part};
  ContentRewriteResult result = rewrite_content_for_redaction(document, context, parts, resources, Matrix{});
  Rewritten out;
  out.found = result.found_count;
  // The rewriter adds up removed glyphs in the context and not in its result, so this is read
  // after the call.
  out.removed = context.glyphs_removed;
  if (result.streams.at(0)) out.content = std::string(result.streams[0]->begin(), result.streams[0]->end());
  return out;
}

// A number in a TJ array is in thousandths of the font size and moves the text back when positive.
// At size 10, -500 therefore moves on by 5 points, the width of one removed glyph.
TEST(RewriteTest, RemovedGlyphsLeaveAdvancesSoTheOthersStayPut) {
  // 10-point glyphs of 5 points: a at 100..105, b at 105..110, c at 110..115.
  struct Case {
    const char* content;
    Rect area;
    const char* expected;
  };
  // An existing adjustment is merged with the gap: -200 and -500 give -700. Word spacing counts
  // too: 2 points at size 10 are 200 thousandths, so a removed space also leaves -700. The quote
  // operator becomes T* and a TJ, which keeps its move to the next line. At size 0 no advance can
  // be expressed in thousandths of the size, and the array stays empty.
  const Case cases[] = {
      {"BT /F1 10 Tf 100 100 Td (abc) Tj ET", {105.5, 90, 109.5, 120}, "[(a) -500 (c)] TJ"},
      {"BT /F1 10 Tf 100 100 Td (abc) Tj ET", {110.5, 90, 114.5, 120}, "[(ab) -500]"},
      {"BT /F1 10 Tf 100 100 Td [(ab) -200 (c)] TJ ET", {105.5, 90, 109.5, 120}, "[(a) -700 (c)]"},
      {"BT /F1 10 Tf 100 100 Td 2 Tw (a c) Tj ET", {105.2, 90, 109.8, 120}, "[(a) -700 (c)]"},
      {"BT /F1 10 Tf 0 12 Td 100 88 Td (abc) ' ET", {100, 90, 115, 120}, "T*\n[-1500] TJ"},
      {"BT /F1 0 Tf 100 100 Td (abc) Tj ET", {99, 99, 116, 101}, "[] TJ"},
  };
  for (const Case& c : cases) {
    const Rewritten out = rewrite(c.content, {c.area});
    ASSERT_TRUE(out.content.has_value()) << c.content;
    EXPECT_NE(out.content->find(c.expected), std::string::npos) << c.content << " gave " << *out.content;
  }
}

TEST(RewriteTest, GlyphsNeedMoreThanASliverOfOverlap) {
  // Full width, but only half a point of the 11.5-point glyph height.
  EXPECT_FALSE(rewrite("BT /F1 10 Tf 100 100 Td (abc) Tj ET", {{95, 108.5, 120, 109}}).content);
  EXPECT_FALSE(rewrite("BT /F1 10 Tf 100 100 Td (abc) Tj ET", {{200, 90, 300, 120}}).content);
}

// The three glyphs and the inline image make 4. The image covers 100 to 120 in both directions and
// the area ends at x 116, so partial cover is enough to count it.
TEST(RewriteTest, CountOnlyFindsGlyphsAndInlineImagesWithoutChangingAnything) {
  const Rewritten out =
      rewrite("BT /F1 10 Tf 100 100 Td (abc) Tj ET q 20 0 0 20 100 100 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \x7f EI Q",
              {{99, 90, 116, 130}}, true);
  EXPECT_FALSE(out.content);
  EXPECT_EQ(out.found, 4u);
  EXPECT_EQ(out.removed, 0u);
}

// A path inside the area is dropped, while one that sticks out is painted through a clip with the
// area cut out of it.
TEST(RewriteTest, PathsUnderAnAreaGoOrAreClippedAround) {
  struct Case {
    const char* content;
    const char* expected;  // none: the stream stays as it was
  };
  const Rect area{100, 100, 200, 200};
  // Sticking out by 0.005 still counts as inside. For the square from 150 to 250 the clip is a box
  // 10 units larger on each side plus the area; under the even-odd rule W* their overlap, 140 to
  // 200, is a hole, and q and Q keep the clip from later content. A path that also sets a clip has
  // to stay, so only its painting is turned into n. A shading has no outline of its own and fills
  // the current clip, so it is wrapped as well.
  const Case cases[] = {
      {"110 110 50 50 re f", ""},
      {"99.995 110 50 50 re f", ""},
      {"150 150 100 100 re f",
       "q\n140 140 m\n260 140 l\n260 260 l\n140 260 l\nh\n100 100 m\n100 200 l\n200 200 l\n200 100 l\nh\nW*\nn\n150 "
       "150 "
       "100 100 re\nf\nQ\n"},
      {"110 110 50 50 re W f", "110 110 50 50 re\nW\nn\n"},
      {"110 110 50 50 re W n", nullptr},
      {"300 300 50 50 re f", nullptr},
      {"0 0 1 rg /Sh0 sh", "0 0 1 rg\nq\n"},
  };
  for (const Case& c : cases) {
    const Rewritten out = rewrite(c.content, {area});
    if (c.expected == nullptr) {
      EXPECT_FALSE(out.content) << c.content;
      continue;
    }
    ASSERT_TRUE(out.content) << c.content;
    // Needs an exact comparison, because searching for an empty string succeeds in any output.
    if (std::string_view(c.expected).empty()) {
      EXPECT_EQ(*out.content, "") << c.content;
    } else {
      EXPECT_NE(out.content->find(c.expected), std::string::npos) << c.content << " gave " << *out.content;
    }
  }
}

// The matrix scales by 1e-7 and 1e-6, so the rectangle lands on 140 to 240 by 150 to 250, partly
// under the area. The determinant is only 1e-13, and a clip in these coordinates would need the
// inverse, so the whole path is expected to go.
TEST(RewriteTest, ADegenerateMatrixRemovesAHalfCoveredPathInsteadOfClipping) {
  const Rewritten out =
      rewrite("0.0000001 0 0 0.000001 0 0 cm 1400000000 150000000 1000000000 100000000 re f", {{100, 100, 200, 200}});
  ASSERT_TRUE(out.content);
  EXPECT_EQ(out.content->find(" re"), std::string::npos) << *out.content;
}

// 90ms-RKSJ-H mixes one-byte and two-byte codes, so where a glyph starts depends on the bytes
// before it. Identity-H has two bytes per code, which splits the string into three glyphs that can
// be removed one by one.
TEST(RewriteTest, TextInAFontWhoseCodeLengthsAreUnknownGoesWholeWhenItReachesAMark) {
  for (const auto& [encoding, whole] : {std::pair{"90ms-RKSJ-H", true}, std::pair{"Identity-H", false}}) {
    cos::CosDocument document = cos::CosDocument::create();
    cos::CosDictionary font;
    font.set("Type", cos::CosObject::new_name("Font"));
    font.set("Subtype", cos::CosObject::new_name("Type0"));
    font.set("Encoding", cos::CosObject::new_name(encoding));
    cos::CosDictionary fonts;
    fonts.set("F2", cos::CosObject(cos::ObjectId{document.add_object(std::move(font)), 0}));
    cos::CosDictionary resources;
    resources.set("Font", cos::CosObject(std::move(fonts)));
    ContentRewriteContext context;
    context.areas = {{121, 90, 124, 120}};
    const std::string content = "BT /F2 10 Tf 100 100 Td (abcdef) Tj ET";
    const std::vector<std::uint8_t> parts[] = {{content.begin(), content.end()}};
    const ContentRewriteResult result = rewrite_content_for_redaction(document, context, parts, resources, Matrix{});
    ASSERT_TRUE(result.streams.at(0)) << encoding;
    const std::string out(result.streams[0]->begin(), result.streams[0]->end());
    // An opening parenthesis in the output means some string is still shown: none may be left for
    // the first encoding, and some must be for the second.
    EXPECT_EQ(out.find('(') == std::string::npos, whole) << encoding << " gave " << out;
  }
}

// Rectangles that merely share an edge don't overlap. A coordinate that is not a number counts as
// overlapping, which errs towards removal. Whole numbers become integers and others are rounded to
// four decimals, but 2e15 stays real although it is whole.
TEST(RewriteTest, OverlapAndNumberRules) {
  EXPECT_FALSE(rects_overlap({0, 0, 10, 10}, {10, 0, 20, 10}));
  EXPECT_TRUE(rects_overlap({0, 0, 10.01, 10}, {10, 0, 20, 10}));
  EXPECT_TRUE(rects_overlap({std::nan(""), 0, 15, 10}, {10, 0, 20, 10}));
  EXPECT_EQ(operand_number(12.0), cos::CosObject(12));
  EXPECT_EQ(operand_number(12.34567), cos::CosObject(12.3457));
  EXPECT_EQ(operand_number(2e15).kind(), cos::CosKind::Real);
}

}  // namespace
}  // namespace quirelet::redact
