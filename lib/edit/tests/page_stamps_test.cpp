/*
 * Stamps watermarks, backgrounds, headers and footers onto small documents and checks the exact
 * operators written and their order among the page's content streams. Number formatting and the
 * stamps' font, opacity and picture resources come first, since the expected streams rely on those
 * formats and names. The later tests apply a stamp to chosen zero-based pages, then read back the
 * marked stream and a short layout string in which C is the page's own content. The flag after the
 * options decides whether earlier stamps of that kind are replaced or a further one is added.
 */
#include "quirelet/edit/page_stamps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "edit_fixture.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/edit/stamp_resources.hpp"

namespace quirelet::edit {
namespace {

// Numbers are rounded to three decimals, trailing zeros are dropped, and a result of zero has no
// minus sign. 0.0625 and 0.1875 are exact in binary and true ties, so they go to the even digit,
// 0.062 and 0.188; the double nearest 0.0005 lies slightly above the tie and rounds up.
TEST(StampNumbers, FormatTable) {
  const std::pair<double, std::string_view> cases[] = {
      {612, "612"},  {0.5, "0.5"},   {0.12345, "0.123"}, {123.4567, "123.457"}, {0.0005, "0.001"}, {-0.0005, "-0.001"},
      {0.0004, "0"}, {-0.0004, "0"}, {-0.0, "0"},        {0.0625, "0.062"},     {0.1875, "0.188"}, {-12.5, "-12.5"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_pdf_number(value), text) << value;
  // Colour components are clamped to 0 to 1 before they are written.
  EXPECT_EQ(fill_color_operator({-0.2, 1.7, 0.33333}), "0 1 0.333 rg");
  EXPECT_EQ(open_pagination_artifact(StampKind::Watermark, "Watermark", {}),
            "q\n/Artifact <</Type /Pagination /Subtype /Watermark /QZMark /Watermark>> BDC\n1 0 0 1 0 0 cm\n");
}

TEST(StampResources, InheritedResourcesAreCopiedAndStatesShareTheirPercent) {
  auto doc = test::new_document();
  // Object 1 is the parent of the page here. Resources set on it are inherited, and the stamps
  // must add theirs to a copy on the page, or they would show up on sibling pages as well.
  cos::CosObject parent = doc.get_object(1)->clone();
  cos::CosDictionary inherited;
  cos::CosDictionary fonts;
  fonts.set("F1", cos::CosObject(cos::ObjectId{77, 0}));
  inherited.set("Font", cos::CosObject(std::move(fonts)));
  parent.as_dictionary()->set("Resources", cos::CosObject(inherited));
  doc.replace_object(1, parent);
  const auto page = pagetree::flatten_page_tree(doc).at(0);
  ASSERT_TRUE(add_stamp_font_resources(doc, page, 0.5, std::nullopt));
  // Both 0.5 and 0.504 round to 50 percent and so share the name QZGS50; the later value replaces
  // the earlier one. The page is looked up again, so that this call starts from what the first one
  // wrote.
  ASSERT_TRUE(add_stamp_font_resources(doc, pagetree::flatten_page_tree(doc).at(0), 0.504, std::nullopt));
  const std::string cour = "BT /QZCour 9 Tf";
  // Without an opacity no graphics state is added. The content passed here names QZCour, which
  // brings in that font, while QZHelv is present without being named.
  ASSERT_TRUE(
      add_stamp_font_resources(doc, pagetree::flatten_page_tree(doc).at(0), std::nullopt, base::byte_view(cour)));
  const auto resources = *doc.get_object(page.id.number)->as_dictionary()->get("Resources")->as_dictionary();
  const auto& font = *resources.get("Font")->as_dictionary();
  ASSERT_EQ(font.size(), 3u);
  EXPECT_EQ(font.entries()[0].key, "F1");
  EXPECT_EQ(font.entries()[1].key, "QZHelv");
  EXPECT_EQ(font.entries()[2].key, "QZCour");
  const auto& states = *resources.get("ExtGState")->as_dictionary();
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(*states.get("QZGS50")->as_dictionary()->get("ca")->as_real(), 0.504);
  // The parent's dictionary must still equal the one set at the start.
  EXPECT_EQ(*doc.get_object(1)->as_dictionary()->get("Resources")->as_dictionary(), inherited);
  ASSERT_TRUE(add_picture_resource(doc, page.id, {42, 0}));
  const auto after = *doc.get_object(page.id.number)->as_dictionary()->get("Resources")->as_dictionary();
  EXPECT_EQ(*after.get("XObject")->as_dictionary()->get_reference("QZPic42"), (cos::ObjectId{42, 0}));
}

TEST(Watermark, FittedTextOnALetterPage) {
  auto doc = test::new_document();
  WatermarkOptions options;
  options.text = "PROOF";
  ASSERT_TRUE(apply_watermark(doc, {0}, options, false));
  // 306 396 is the middle of the 612 by 792 page, and 0.707 is the cosine and sine of the default
  // 45 degrees. The text starts 250.226 left of the middle, a quarter of the page's diagonal of
  // about 1000.9, and 51.517 below it, which is 0.35 of the font size.
  EXPECT_EQ(test::marked_text(doc, 0, "Watermark"),
            "q\n/Artifact <</Type /Pagination /Subtype /Watermark /QZMark /Watermark>> BDC\n1 0 0 1 0 0 cm\n"
            "/QZGS50 gs\n0.707 0.707 -0.707 0.707 306 396 cm\nBT\n/QZHelv 147.192 Tf\n0.6 0.6 0.6 rg\n"
            "1 0 0 1 -250.226 -51.517 Tm (PROOF) Tj\nET\nEMC\nQ\n");
  EXPECT_EQ(test::layout(doc, 0), "W C W WM");
}

TEST(Watermark, PictureIsFittedScaledAndNamed) {
  auto doc = test::new_document();
  WatermarkOptions options;
  options.picture = StampPicture{{9, 0}, 800, 600, true};
  options.rotation = 0;
  options.behind = true;
  ASSERT_TRUE(apply_watermark(doc, {0}, options, false));
  // The picture is 306 wide, half the page's 612, and 306 x 600 / 800 = 229.5 high, so it keeps
  // its proportions. Shifting it by half of each size centres it on the origin, which the matrix
  // before has moved to the middle of the page.
  EXPECT_EQ(test::marked_text(doc, 0, "Watermark"),
            "q\n/Artifact <</Type /Pagination /Subtype /Watermark /QZMark /Watermark>> BDC\n1 0 0 1 0 0 cm\n"
            "/QZGS50 gs\n1 0 0 1 306 396 cm\n306 0 0 229.5 -153 -114.75 cm\n/QZPic9 Do\nEMC\nQ\n");
  // Placed behind, the stamp comes first and the page's content needs no W streams around it; in
  // front, it gets one on each side.
  EXPECT_EQ(test::layout(doc, 0), "WM C");
}

TEST(Watermark, SettingsAreCheckedBeforeAnyChange) {
  struct Case {
    std::string text;
    double font_size, opacity, rotation;
    std::string error;
  };
  // Blank text, a character outside the fonts' range, a carriage return without a line feed, a
  // negative size and numbers that are not finite are refused. The layout must still be C
  // afterwards, so a refusal leaves no stamp behind.
  const Case cases[] = {
      {" \t\n ", 0, 0.5, 45, "type the watermark text first"},
      {"\xCE\xA9", 0, 0.5, 45,
       "the standard fonts can't draw \"\xCE\xA9\" (U+03A9); only Western European characters can be added as text for "
       "now"},
      {"a\rb", 0, 0.5, 45,
       "the standard fonts can't draw \"\r\" (U+000D); only Western European characters can be added as text for now"},
      {"A", -1, 0.5, 45, "invalid watermark settings"},
      {"A", 0, std::nan(""), 45, "invalid watermark settings"},
      {"A", 0, 0.5, INFINITY, "invalid watermark settings"},
  };
  for (const Case& c : cases) {
    auto doc = test::new_document();
    WatermarkOptions options;
    options.text = c.text;
    options.font_size = c.font_size;
    options.opacity = c.opacity;
    options.rotation = c.rotation;
    const auto applied = apply_watermark(doc, {0}, options, false);
    ASSERT_FALSE(applied) << c.text;
    EXPECT_EQ(applied.error().describe(), c.error);
    EXPECT_EQ(test::layout(doc, 0), "C");
  }
  auto doc = test::new_document();
  WatermarkOptions accepted;
  accepted.text = "\xE2\x82\xAC \xC5\x93\tA\r\nB";  // euro, oe ligature, a tab and a CR LF break
  // Negative zero is not below zero, so it passes as a size and means the same as 0.
  accepted.font_size = -0.0;
  EXPECT_TRUE(apply_watermark(doc, {0}, accepted, false));
  EXPECT_EQ(apply_watermark(doc, {1}, accepted, false).error().describe(), "page 1 does not exist");
}

TEST(Background, ColourFillsTheDisplayedPageBehindTheContent) {
  // The page is 595 by 842 and turned by 90 degrees, so it is seen as 842 by 595. The matrix sends
  // x y to 595 - y, x, which lays a rectangle of the displayed size exactly over the stored page.
  auto doc = test::new_document(1, 90, 595, 842);
  BackgroundOptions options;
  options.color = {2, -1, 0.5};
  // An opacity that is not a number counts as 100 percent here, where a watermark refuses it.
  options.opacity = std::nan("");
  ASSERT_TRUE(apply_background(doc, {0}, options, false));
  ASSERT_TRUE(apply_background(doc, {0}, options, false));
  EXPECT_EQ(test::layout(doc, 0), "BG BG C");
  const std::string text = test::marked_text(doc, 0, "Background");
  EXPECT_NE(text.find("0 1 -1 0 595 0 cm\n/QZGS100 gs\n1 0 0.5 rg\n0 0 842 595 re f\n"), std::string::npos) << text;
  // Replacing removes both earlier backgrounds, not just the latest.
  ASSERT_TRUE(apply_background(doc, {0}, options, true));
  EXPECT_EQ(test::layout(doc, 0), "BG C");
}

HeaderFooterOptions footer(std::string centre) {
  HeaderFooterOptions options;
  options.footer_center = std::move(centre);
  return options;
}

TEST(HeaderFooter, NumbersFollowTheChosenPagesAndTheCountTheDocument) {
  auto doc = test::new_document(10);
  auto options = footer("Page <<1>> of <<n>>");
  options.header_left = "L1\nL2";
  ASSERT_TRUE(apply_header_footer(doc, {2, 3, 4}, options, false, {2025, 3, 7}));
  const std::string second = test::marked_text(doc, 3, "HeaderFooter");
  EXPECT_NE(second.find("1 0 0 1 72 749.6 Tm (L1) Tj\n1 0 0 1 72 740 Tm (L2) Tj\n"), std::string::npos) << second;
  EXPECT_NE(second.find("Tm (Page 2 of 10) Tj"), std::string::npos) << second;
  EXPECT_NE(test::marked_text(doc, 4, "HeaderFooter").find("(Page 3 of 10)"), std::string::npos);
  EXPECT_TRUE(test::marked_text(doc, 0, "HeaderFooter").empty());
}

TEST(HeaderFooter, BatesNumbersRunOverTheChosenPages) {
  auto doc = test::new_document(3);
  // The fields are the digit count, the first number, a prefix and a suffix, empty here: 1000 at
  // six digits becomes DOC-001000. Three digits is a minimum width, so the footer shows 1000 in
  // full.
  auto options = footer("");
  // The first token in slot order (header right) sets the start; the other shows the same number.
  options.header_right = "<<Bates Number#6#1000#DOC-#>>";
  options.footer_right = "<<Bates Number#3>>";
  options.underline = true;
  ASSERT_TRUE(apply_header_footer(doc, {0, 1, 2}, options, false, {}));
  for (int page = 0; page < 3; ++page) {
    const std::string text = test::marked_text(doc, page, "HeaderFooter");
    const std::string number = std::to_string(1000 + page);
    EXPECT_NE(text.find("(DOC-00" + number + ") Tj"), std::string::npos) << text;
    EXPECT_NE(text.find("(" + number + ") Tj"), std::string::npos) << text;
    // The underline is painted as a filled shape, which must come after ET, since paths cannot be
    // drawn inside a text object.
    EXPECT_NE(text.find("ET\n0 0 0 rg\n"), std::string::npos) << text;
  }
}

TEST(HeaderFooter, SettingsAreCheckedInOrder) {
  struct Case {
    std::array<std::string, 6> boxes;
    double size, margin;
    std::string error;
  };
  const std::string undrawable =
      "the standard fonts can't draw \"\xE2\x80\x83\" (U+2003); only Western European "
      "characters can be added as text for now";
  // One filled box is enough, yet the others are still checked: the em space in the second box is
  // refused although the first holds good text. The size must be above 0 and at most 200, and
  // margins may not be negative.
  const Case cases[] = {
      {{" ", "\t", "", "", "", " \n "}, 8, 36, "type the header or footer text first"},
      {{"A", "\xE2\x80\x83", "", "", "", ""}, 8, 36, undrawable},
      {{"A", "", "", "", "", ""}, 200.5, 36, "invalid font size or margins"},
      {{"A", "", "", "", "", ""}, 0, 36, "invalid font size or margins"},
      {{"A", "", "", "", "", ""}, 8, -0.1, "invalid font size or margins"},
  };
  for (const Case& c : cases) {
    auto doc = test::new_document();
    HeaderFooterOptions options;
    // The array becomes a tuple, so one assignment fills the six boxes in slot order, from header
    // left to footer right.
    std::tie(options.header_left, options.header_center, options.header_right, options.footer_left,
             options.footer_center, options.footer_right) = std::tuple_cat(c.boxes);
    options.font_size = c.size;
    options.margin_left = c.margin;
    const auto applied = apply_header_footer(doc, {0}, options, false, {});
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().describe(), c.error);
  }
  auto doc = test::new_document();
  HeaderFooterOptions options;
  options.header_left = "A";
  // No-break spaces can be drawn by the standard fonts, unlike the em space above. The size of 200
  // is the largest allowed.
  options.header_center = "\xC2\xA0\xC2\xA0";
  options.font_size = 200;
  options.margin_left = -0.0;
  EXPECT_TRUE(apply_header_footer(doc, {0}, options, false, {}));
}

TEST(HeaderFooter, ReplacingLeavesOneStreamAndRemovalRestoresTheContents) {
  auto doc = test::new_document(2);
  const auto before = *doc.get_object(test::page_id(doc, 0).number)->as_dictionary()->get("Contents");
  ASSERT_TRUE(apply_header_footer(doc, {0, 1}, footer("<<1>>"), false, {}));
  ASSERT_TRUE(apply_header_footer(doc, {0, 1}, footer("<<1>>"), true, {}));
  // The second run replaces the first stamp and does not wrap the content again.
  EXPECT_EQ(test::layout(doc, 0), "W C W HF");
  // The count is 2, one for each page. Removal also takes away the W streams, leaving an array
  // that holds just the original /Contents value.
  EXPECT_EQ(remove_page_stamps(doc, {0, 1}, StampKind::HeaderFooter), 2u);
  EXPECT_EQ(*doc.get_object(test::page_id(doc, 0).number)->as_dictionary()->get("Contents")->as_array(),
            cos::CosArray{before});
}

}  // namespace
}  // namespace quirelet::edit
