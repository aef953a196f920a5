// Text boxes holding Arabic: wrapping and paragraph directions, the bidirectional ordering into
// standard-font and Arabic-face segments, and the Type3 fonts that draw the shaped clusters, read
// back by outside tools.
#include "quirelet/edit/arabic_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_fixture.hpp"
#include "quirelet/base/utf.hpp"
#include "text_fixture.hpp"

namespace quirelet::edit {
namespace {

using Text = AddedItemKind::Text;

const std::string kHello = "\u0645\u0631\u062D\u0628\u0627";  // "marhaba"
const std::string kLamAlef = "\u0644\u0627";
const std::string kBehFatha = "\u0628\u064E";  // a letter and its vowel mark

// Many tests pass an empty text here and use the box only for its font and size, with the text to
// be shaped given separately.
Text box(std::string text, double width = 200) {
  Text t;
  t.text = std::move(text);
  t.rect = {100, 700, 100 + width, 650};
  t.size = 12;
  return t;
}

std::vector<WrappedLine> lines_of(const Text& item) {
  return wrap_text_box(item);
}

TEST(ArabicText, WrappingKeepsParagraphsAndWordsAsTheBoxAllows) {
  struct Case {
    std::string text;
    double width;
    std::vector<std::string> lines;
  };
  // At size 12, "one two" is about 42 points wide and "one two three" about 73, so a width of 60
  // breaks after the second word. The same holds for "three four" at about 51.
  for (const Case& c :
       std::vector<Case>{{"", 200, {""}},
                         {"word\n", 200, {"word", ""}},
                         {"  word", 200, {"word"}},
                         {"two  spaces", 200, {"two  spaces"}},
                         {"Averyveryverylongwordthatcannotfit", 20, {"Averyveryverylongwordthatcannotfit"}},
                         {"one two three four five six", 60, {"one two", "three four", "five six"}}}) {
    EXPECT_EQ(wrapped_line_texts(box(c.text, c.width)), c.lines) << c.text;
  }
}

TEST(ArabicText, AParagraphTakesTheDirectionOfItsFirstStrongCharacter) {
  struct Case {
    std::string text;
    std::vector<bool> right_to_left;
  };
  // Digits are not strong characters, so "123" leaves the decision to the Arabic after it. The
  // result has one entry per line, which also shows that a carriage return ends the search for a
  // direction without starting a new line, while a line feed gives a second paragraph with a
  // direction of its own.
  for (const Case& c : std::vector<Case>{{"Hello " + kHello, {false}},
                                         {kHello + " Hello", {true}},
                                         {"123 " + kHello, {true}},
                                         // Inside an isolate the first strong character does not count.
                                         {"\u2067" + kHello + "\u2069 Hello", {false}},
                                         // Only neutrals before a paragraph separator: left to right.
                                         {"\u0661\u0662\r" + kHello, {false}},
                                         {"Latin\n" + kHello, {false, true}}}) {
    std::vector<bool> found;
    for (const WrappedLine& line : lines_of(box(c.text))) found.push_back(line.right_to_left);
    EXPECT_EQ(found, c.right_to_left) << c.text;
  }
}

// Clusters are kept in drawing order, left to right, so right-to-left text has to be walked
// backwards to read as it was typed. The characters inside one cluster are already in typed order
// and must not be reversed.
std::string logical_text(const ArabicClusters& segment) {
  std::string out;
  for (auto it = segment.clusters.rbegin(); it != segment.clusters.rend(); ++it) out += it->text;
  return out;
}

class WithArabicFace : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so the tests below can use the face
    // without asking again.
    if (!fonts::has_arabic_face()) GTEST_SKIP() << "this build has no Arabic face (fonts-hosny-amiri)";
  }
};

TEST_F(WithArabicFace, LatinAndDigitsInsideArabicStayLeftToRightAndMarksDisappear) {
  // The last argument is the direction level of the paragraph, 1 for right to left and 0 for left
  // to right. The digits follow Latin letters and so join their run, and the closing U+200F only
  // steers the ordering and is not drawn.
  const auto line = shape_bidi_text(box(""), kHello + " abc 123\u200F", 1);
  ASSERT_TRUE(line) << line.error().describe();
  ASSERT_EQ(line->segments.size(), 2U);
  // Visually the Latin run comes first, unreversed; then the Arabic, shaped right to left.
  EXPECT_EQ(std::get<StandardText>(line->segments[0]).text, "abc 123");
  // The space between the two runs takes the paragraph's direction and so belongs to the Arabic
  // segment.
  EXPECT_EQ(logical_text(std::get<ArabicClusters>(line->segments[1])), kHello + " ");
  EXPECT_GT(line->width, standard_family_width(box(""), "abc 123"));

  const auto latin = shape_bidi_text(box(""), "plain\u200E text", 0);
  ASSERT_TRUE(latin);
  ASSERT_EQ(latin->segments.size(), 1U);
  EXPECT_EQ(std::get<StandardText>(latin->segments[0]).text, "plain text");
}

TEST_F(WithArabicFace, MarksJoinTheirLettersClusterAndLettersTakeTheirJoinedForms) {
  const auto clusters = fonts::shape_arabic_run(kBehFatha, true);
  ASSERT_TRUE(clusters);
  ASSERT_EQ(clusters->size(), 1U);
  EXPECT_EQ((*clusters)[0].text, kBehFatha);
  // One cluster holds two placed glyphs, the letter and its mark, so text and glyph counts may
  // differ.
  EXPECT_EQ((*clusters)[0].placements.size(), 2U);
  // Joined forms differ from the isolated ones: the word's first letter is not drawn alone.
  const auto word = fonts::shape_arabic_run(kHello, true);
  const auto alone = fonts::shape_arabic_run("\u0645", true);
  ASSERT_TRUE(word && alone);
  // The word's first letter is the last cluster, because clusters run from left to right as drawn.
  EXPECT_NE(word->back().placements[0].glyph, alone->front().placements[0].glyph);
  const auto space = fonts::arabic_glyph_outline(*fonts::embedded_font_glyph_id(U' '));
  ASSERT_TRUE(space);
  // A space has an advance but no outline. Its right edge must still equal the advance, although
  // there are no contours to measure.
  EXPECT_TRUE(space->contours.empty());
  EXPECT_EQ(space->xmax, space->advance);
}

cos::CosDocument one_page() {
  return test::new_document();
}

// The decoded content of every Type3 font's ToUnicode map on the page, and the fonts' LastChar.
struct Type3Fonts {
  std::vector<std::int64_t> last_chars;
  std::string cmaps;
};

Type3Fonts type3_fonts(const cos::CosDocument& doc) {
  Type3Fonts out;
  const auto page = doc.get_object(test::page_id(doc, 0).number);
  const auto resources = doc.resolve(*page->dictionary_of()->get("Resources"));
  const auto fonts = doc.resolve(*resources->dictionary_of()->get("Font"));
  for (const cos::CosDictEntry& entry : fonts->dictionary_of()->entries()) {
    const std::string& name = entry.key;
    const auto font = doc.resolve(entry.value);
    // Standard fonts share the same dictionary and have no ToUnicode map to read here, so they are
    // passed over before the lookups that would need one.
    if (font->dictionary_of()->get_name("Subtype") != "Type3") continue;
    EXPECT_TRUE(name.starts_with("QZAr")) << name;
    out.last_chars.push_back(*font->dictionary_of()->get("LastChar")->as_integer());
    const auto cmap = doc.resolve(*font->dictionary_of()->get("ToUnicode"));
    const auto bytes = cmap->as_stream()->decode(1 << 30);
    out.cmaps += std::string(bytes->begin(), bytes->end());
  }
  return out;
}

TEST_F(WithArabicFace, ATextBoxDrawsItsClustersThroughType3FontsThatOutsideToolsRead) {
  cos::CosDocument doc = one_page();
  Text item = box(kHello + " " + kHello + " " + kBehFatha + " (2024)", 300);
  item.color = {0, 0, 1};
  ASSERT_TRUE(add_added_item(doc, 0, item)) << "adding failed";
  const Type3Fonts fonts = type3_fonts(doc);
  // The repeated word adds no glyphs: one font, one code per distinct cluster.
  ASSERT_EQ(fonts.last_chars.size(), 1U);
  // A low last code shows that the second copy of the word reuses the codes of the first.
  EXPECT_LT(fonts.last_chars[0], 16);
  // A cluster's one code stands for all of its characters.
  EXPECT_NE(fonts.cmaps.find("<0628064E>"), std::string::npos) << fonts.cmaps;

  const std::vector<std::uint8_t> saved = test::save(doc);
  const std::string text = test::pdftotext(saved);
  // The digits are drawn by a standard font and the Arabic letter by a Type3 font, so the two
  // checks cover both ways to text.
  EXPECT_NE(text.find("2024"), std::string::npos) << text;
  EXPECT_NE(text.find("\u0645"), std::string::npos) << text;
  const test::Gray drawn = test::draw_page(saved, "arabic_box.pdf");
  // Text can be extracted even when its glyph drawings are empty, so the page is also rendered and
  // the strip of the first line, just under y 700, is checked for ink.
  EXPECT_GT(test::inked_pixels(drawn, 100, 680, 400, 700), 50);
}

TEST_F(WithArabicFace, ManyDistinctClustersSpreadOverFontsOf240Glyphs) {
  std::string text;
  // The range holds 35 code points, less the 6 skipped ones, so 29 letters with 11 marks each make
  // 319 pairs. That is more than one font of 240 can take. The spaces keep neighbouring letters
  // from joining.
  for (char32_t letter = 0x0628; letter <= 0x064A; ++letter) {
    if (letter >= 0x063B && letter <= 0x0640) continue;
    for (char32_t mark = 0x064B; mark <= 0x0655; ++mark) {
      base::append_utf8(text, letter);
      base::append_utf8(text, mark);
      text += ' ';
    }
  }
  cos::CosDocument doc = one_page();
  ASSERT_TRUE(add_added_item(doc, 0, box(text, 500)));
  const Type3Fonts fonts = type3_fonts(doc);
  ASSERT_GE(fonts.last_chars.size(), 2U);
  EXPECT_EQ(fonts.last_chars[0] + fonts.last_chars[1] > 240, true);
  // A full font ends at code 240. The count looks at all fonts because their order in the
  // dictionary is not fixed by the test.
  EXPECT_TRUE(std::ranges::count(fonts.last_chars, 240) >= 1);
}

// The Type3 fonts are made for one item's clusters, unlike the standard fonts, which stay on the
// page after a delete. A count that stays at 1 after the second text shows that the old font was
// removed when the new one came.
TEST_F(WithArabicFace, ReplacingOrDeletingTheBoxTakesItsFontsAlong) {
  cos::CosDocument doc = one_page();
  ASSERT_TRUE(add_added_item(doc, 0, box(kHello)));
  EXPECT_EQ(type3_fonts(doc).last_chars.size(), 1U);
  ASSERT_TRUE(edit_added_item(doc, 0, 0, box(kLamAlef)));
  EXPECT_EQ(type3_fonts(doc).last_chars.size(), 1U);
  ASSERT_TRUE(edit_added_item(doc, 0, 0, box("Plain again")));
  EXPECT_TRUE(type3_fonts(doc).last_chars.empty());
  ASSERT_TRUE(edit_added_item(doc, 0, 0, box(kHello)));
  ASSERT_TRUE(delete_added_item(doc, 0, 0));
  EXPECT_TRUE(type3_fonts(doc).last_chars.empty());
}

TEST(ArabicText, WithoutTheFaceArabicIsRefusedWithItsMessage) {
  // The reverse of the fixture's condition, so a given build runs either this test or those.
  if (fonts::has_arabic_face()) GTEST_SKIP() << "this build carries the Arabic face";
  cos::CosDocument doc = one_page();
  const auto added = add_added_item(doc, 0, box(kHello));
  ASSERT_FALSE(added);
  EXPECT_NE(added.error().describe().find("Arabic text needs Vellumor's Arabic font"), std::string::npos);
  // Text without Arabic needs no special face and must still be shaped.
  EXPECT_TRUE(shape_bidi_text(box(""), "plain", 0).has_value());
}

}  // namespace
}  // namespace quirelet::edit
