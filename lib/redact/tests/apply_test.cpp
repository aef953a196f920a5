// Applying marks on whole documents: what the saved file still holds, checked with pdftotext and
// qpdf as outside readers, and the annotations, fields and errors around the marks.
#include "quirelet/redact/apply.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/redact/marks.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "redact_fixture.hpp"

namespace quirelet::redact {
namespace {

// The lines sit at y 700 and 600, with a blue bar from 680 to 684 between them. The mark below
// starts at y 690, so it covers the first line and clears both the bar and the second line.
const std::string kTwoLines =
    "BT /F1 12 Tf 72 700 Td (Secret plan) Tj ET\n"
    "BT /F1 12 Tf 72 600 Td (Public note) Tj ET\n"
    "0 0 1 rg 72 680 200 4 re f\n";

const std::string kMark = "<< /Type /Annot /Subtype /Redact /Rect [60 690 300 720] /IC [0 0 0] >>";

// This is a plain byte search and sees nothing inside compressed streams, which is why the tests
// also search the form qpdf writes with its streams expanded.
bool contains(const std::vector<std::uint8_t>& bytes, std::string_view needle) {
  return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

// The dash sends the text to standard output, where run_program collects it.
std::string pdftotext(const std::vector<std::uint8_t>& bytes) {
  const std::string path = test::write_temp(bytes, "redact-text");
  const auto run = testing::run_program({"/usr/bin/pdftotext", path, "-"});
  std::filesystem::remove(path);
  return run.output;
}

TEST(ApplyTest, MarkedTextIsGoneFromTheSavedFileAndTheRestStays) {
  cos::CosDocument document = test::load(test::build_pdf({{kTwoLines, {kMark}}}));
  ASSERT_TRUE(apply_redactions(document, std::nullopt).has_value());
  const std::vector<std::uint8_t> saved = test::save(document);
  EXPECT_FALSE(contains(saved, "Secret"));
  // An appended update would leave the old objects, and the secret with them, ahead of the new
  // ones, so the save has to write the file afresh.
  EXPECT_FALSE(contains(saved, "%%EOF\n1 0 obj")) << "an earlier revision was kept";
  const std::string text = pdftotext(saved);
  EXPECT_EQ(text.find("Secret"), std::string::npos) << text;
  EXPECT_NE(text.find("Public note"), std::string::npos) << text;
  if (testing::qpdf_available()) {
    EXPECT_EQ(testing::run_qpdf("--check", saved, testing::QpdfOutput::None).exit_code, 0);
    // QDF mode expands the streams, and disabling object streams puts each dictionary in the open,
    // so text and names can be found as plain bytes.
    const testing::QpdfRun qdf = testing::run_qpdf("--qdf --object-streams=disable", saved);
    EXPECT_FALSE(contains(qdf.output, "Secret"));
    EXPECT_TRUE(contains(qdf.output, "Public note"));
    EXPECT_TRUE(contains(qdf.output, "/QZMark /Redaction"));
    // The trailing space matters: without it the search would match the /Redaction name that the
    // line above requires.
    EXPECT_FALSE(contains(qdf.output, "/Redact ")) << "the mark itself stays listed";
  }
  // Read back from the saved bytes, so this proves the marks are gone from the file and not just
  // from the document in memory.
  EXPECT_TRUE(read_redaction_areas(test::load(std::string(saved.begin(), saved.end()))).empty());
}

// Annotations are numbered from 5 here, so the pop-up's parent 6 is the text note. The pop-up lies
// far outside the mark and goes only because its parent does. The square begins at x 300, exactly
// where the mark ends; sharing an edge is not enough to remove it, and object 8 is what remains.
TEST(ApplyTest, AnnotationsUnderTheMarkGoWithTheirPopUpsWhileTouchingOnesStay) {
  const std::vector<std::string> annots = {
      kMark,
      "<< /Type /Annot /Subtype /Text /Rect [100 700 120 710] /Contents (hidden note) >>",
      "<< /Type /Annot /Subtype /Popup /Rect [400 400 500 500] /Parent 6 0 R >>",
      "<< /Type /Annot /Subtype /Square /Rect [300 690 320 700] >>",
  };
  cos::CosDocument document = test::load(test::build_pdf({{kTwoLines, annots}}));
  ASSERT_TRUE(apply_redactions(document, std::nullopt).has_value());
  const auto pages = pagetree::flatten_page_tree(document);
  const cos::CosArray items = page_annotation_items(document, pages.at(0).dict);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(*items[0].as_reference(), (cos::ObjectId{8, 0}));
}

// No list means all pages, while an empty list selects none and so ends in the error for having no
// marks. Page numbers in the list count from 0, so {1} applies the second page and leaves the area
// on page index 0.
TEST(ApplyTest, PageListsSelectMarksAndNoMarkIsAnError) {
  const std::string file = test::build_pdf({{kTwoLines, {kMark}}, {kTwoLines, {kMark}}});
  cos::CosDocument document = test::load(file);
  const auto none = apply_redactions(document, std::vector<std::uint64_t>{});
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().describe(), "there are no redaction marks to apply");
  ASSERT_TRUE(apply_redactions(document, std::vector<std::uint64_t>{1}).has_value());
  const std::vector<RedactionArea> left = read_redaction_areas(document);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].page_index, 0u);
  const std::string text = pdftotext(test::save(document));
  // The only capital S on either page is the one in "Secret", so a count of 1 shows that one page
  // kept the word and the other lost it.
  EXPECT_EQ(std::ranges::count(text, 'S'), 1) << text;  // page 1 keeps "Secret"
}

// The form's text lands at x 72, y 510, inside the first page's mark. Cutting the shared form in
// place would take the words from the second page as well, so each page is extracted on its own.
TEST(ApplyTest, AFormDrawnOnTwoPagesIsCopiedForThePageItIsCutOn) {
  const std::string form_use = "q 1 0 0 1 72 500 cm /Fm1 Do Q\n";
  const std::vector<std::string> extra = {
      "<< /Type /XObject /Subtype /Form /BBox [0 0 300 50] /Resources << /Font << /F1 3 0 R >> >> /Length 40 >>\n"
      "stream\nBT /F1 12 Tf 0 10 Td (Shared words) Tj ET\nendstream"};
  const std::string mark = "<< /Type /Annot /Subtype /Redact /Rect [60 500 400 530] /IC [1 1 1] >>";
  cos::CosDocument document =
      test::load(test::build_pdf({{form_use, {mark}}, {form_use, {}}}, "/XObject << /Fm1 4 0 R >>", extra));
  ASSERT_TRUE(apply_redactions(document, std::nullopt).has_value());
  const std::vector<std::uint8_t> saved = test::save(document);
  const std::string path = test::write_temp(saved, "redact-form");
  const auto first = testing::run_program({"/usr/bin/pdftotext", "-f", "1", "-l", "1", path, "-"});
  const auto second = testing::run_program({"/usr/bin/pdftotext", "-f", "2", "-l", "2", path, "-"});
  std::filesystem::remove(path);
  EXPECT_EQ(first.output.find("Shared"), std::string::npos) << first.output;
  EXPECT_NE(second.output.find("Shared words"), std::string::npos) << second.output;
}

// Each case goes through qpdf's expanded output, since a string the viewer never shows can still
// be read from the file.
TEST(ApplyTest, AwkwardContentUnderAMarkLeavesNothingReadable) {
  struct Case {
    const char* name;
    std::string content;
    std::string resources;
    std::vector<std::string> objects;
    std::vector<std::string> gone;  // must not be in qpdf's decoded file
    std::vector<std::string> kept;  // must still be there
  };
  const std::string mark_area = "<< /Type /Annot /Subtype /Redact /Rect [60 650 400 760] /IC [0 0 0] >>";
  const std::string type3_form =
      "<< /Type /XObject /Subtype /Form /BBox [0 0 400 100] /Resources << /Font << /T3 5 0 R >> >> /Length 44 >>\n"
      "stream\nBT /T3 12 Tf 0 20 Td (Type3secret) Tj ET\nendstream";
  // FirstChar 32 to LastChar 126 is 95 codes, and the Widths array needs one entry for each of
  // them.
  std::string widths;
  for (int i = 0; i < 95; ++i) widths += "500 ";
  const std::string type3 =
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 500 700] "
      "/CharProcs << /x 6 0 R >> /Encoding << /Type /Encoding /Differences [32 /x] >> "
      "/FirstChar 32 /LastChar 126 /Widths [" +
      widths + "] >>";
  // The rotated text runs upward at x 200, and the short needles catch single letters left behind
  // by a partial cut. The clipped text is invisible, since its clip is 10 points square at the
  // origin, but has to go by its position all the same. The Type 3 glyph procedure is empty, so
  // the page shows nothing while the string still spells the secret; the cut form is drawn under a
  // new name. The string before Tx must go although no such operator exists. A shading has no
  // glyphs or pixels to take out, so it stays behind a clip.
  const Case cases[] = {
      {"rotated",
       "q 0 1 -1 0 200 660 cm BT /F1 12 Tf 0 0 Td (Rotated) Tj ET Q\nBT /F1 12 Tf 72 600 Td (Outside) Tj ET",
       "",
       {},
       {"Rotated", "(R", "(o", "(t", "(e", "(d"},
       {"(Outside)"}},
      {"clipped", "q 0 0 10 10 re W n BT /F1 12 Tf 72 700 Td (Clipped) Tj ET Q", "", {}, {"Clipped", "(C"}, {"re"}},
      {"type 3 in a form",
       "q 1 0 0 1 72 660 cm /Fm1 Do Q",
       "/XObject << /Fm1 4 0 R >>",
       {type3_form, type3, "<< /Length 0 >>\nstream\n\nendstream"},
       {"Type3secret", "(Ty", "/Fm1"},
       {"/QZRedacted1 Do"}},
      {"image",
       "q 100 0 0 20 72 690 cm /Im1 Do Q",
       "/XObject << /Im1 4 0 R >>",
       {"<< /Type /XObject /Subtype /Image /Width 10 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
        "/Length 10 >>\nstream\nPIXELBYTES\nendstream"},
       {"PIXELBYTES", "/Im1"},
       {}},
      {"unknown operator", "BT /F1 12 Tf 72 700 Td (Leak) Tx ET", "", {}, {"Leak"}, {"BT"}},
      {"inline image", "q 100 0 0 50 72 690 cm BI /W 2 /H 1 /BPC 8 /CS /G ID \x10\x20 EI Q", "", {}, {"BI"}, {}},
      {"shading",
       "/Sh0 sh",
       "/Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 612 0] "
       "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >>",
       {},
       {},
       {"W*", "/Sh0 sh"}},
  };
  // The whole test depends on qpdf, because the searches need the streams expanded.
  if (!testing::qpdf_available()) GTEST_SKIP() << "no qpdf";
  for (const Case& c : cases) {
    cos::CosDocument document = test::load(test::build_pdf({{c.content, {mark_area}}}, c.resources, c.objects));
    const auto applied = apply_redactions(document, std::nullopt);
    ASSERT_TRUE(applied.has_value()) << c.name << ": " << applied.error().describe();
    const std::vector<std::uint8_t> saved = test::save(document);
    EXPECT_EQ(testing::run_qpdf("--check", saved, testing::QpdfOutput::None).exit_code, 0) << c.name;
    const testing::QpdfRun qdf = testing::run_qpdf("--qdf --object-streams=disable", saved);
    // Only the page's own content is searched: the old form object may still lie in the file
    // unreferenced until saved, and qpdf drops what nothing refers to.
    for (const std::string& text : c.gone) EXPECT_FALSE(contains(qdf.output, text)) << c.name << ": " << text;
    for (const std::string& text : c.kept) EXPECT_TRUE(contains(qdf.output, text)) << c.name << ": " << text;
  }
}

// Content that can't be read might hold anything under the mark, so the run has to fail and not
// report success. The message counts pages from 1, although the index is 0.
TEST(ApplyTest, UnreadableContentStopsTheRun) {
  cos::CosDocument document = test::load(test::build_pdf({{kTwoLines, {kMark}}}));
  // Point the page at a content "stream" that is a number.
  const auto pages = pagetree::flatten_page_tree(document);
  // The flattened list is read-only here, so the change is made on a clone, which then replaces
  // the page object under its own number.
  cos::CosDictionary page = pages.at(0).dict.clone();
  page.set("Contents", cos::CosObject(cos::CosArray{cos::CosObject(7)}));
  document.replace_object(pages[0].id.number, cos::CosObject(std::move(page)));
  const auto result = apply_redactions(document, std::nullopt);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().describe(), "page 1 has content that can't be read, so it can't be redacted safely");
}

// The first mark has 12 quad numbers: the first 8 make one rectangle, which wins over Rect, and
// the other 4 are dropped. Four IC values are CMYK, so 0 0 0 1 is black, and a Q of 5 comes out as
// 2. The second has 7 numbers, too few for a quad, so its Rect is used with the corners put in
// order; one IC value is gray. The third has a five-number Rect and yields no area, hence two
// results.
TEST(MarksTest, ReadsRectanglesColoursAndAppearance) {
  const std::vector<std::string> annots = {
      "<< /Type /Annot /Subtype /Redact /Rect [100 200 50 80] /QuadPoints [0 10 20 10 0 0 20 0 1 2 3 4] "
      "/IC [0 0 0 1] /DA (0 0 1 rg /Cour 9 Tf) /Q 5 /OverlayText (X) /Repeat true >>",
      "<< /Type /Annot /Subtype /Redact /Rect [100 200 50 80] /QuadPoints [1 2 3 4 5 6 7] /IC [0.5] >>",
      "<< /Type /Annot /Subtype /Redact /Rect [1 2 3 4 5] >>",
  };
  cos::CosDocument document = test::load(test::build_pdf({{"", annots}}));
  const std::vector<RedactionArea> areas = read_redaction_areas(document);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].rects, (std::vector<Rect>{{0, 0, 20, 10}}));
  EXPECT_EQ(areas[0].fill_color, (Rgb{0, 0, 0}));
  EXPECT_EQ(areas[0].font, OverlayFont::Courier);
  EXPECT_EQ(areas[0].font_size, 9);
  EXPECT_EQ(areas[0].text_color, (Rgb{0, 0, 1}));
  EXPECT_EQ(areas[0].alignment, 2);
  EXPECT_TRUE(areas[0].repeat);
  EXPECT_EQ(areas[0].overlay_text, "X");
  EXPECT_EQ(areas[1].rects, (std::vector<Rect>{{50, 80, 100, 200}}));
  EXPECT_EQ(areas[1].fill_color, (Rgb{0.5, 0.5, 0.5}));
  // A size of 0 is kept as it is, and a string that sets no colour gives red.
  const DefaultAppearance tiro = read_default_appearance("/TiRo 0 Tf");
  EXPECT_EQ(tiro.font, OverlayFont::Times);
  EXPECT_EQ(tiro.font_size, 0);
  EXPECT_EQ(tiro.text_color, (Rgb{1, 0, 0}));
}

// Marks are removed here without being applied, so the text note under the mark survives. With
// annotations numbered from 5, the pop-up's parent is the mark itself and goes with it, leaving
// object 7.
TEST(MarksTest, RemovingMarksTakesTheirPopUpsAndLeavesTheRest) {
  const std::vector<std::string> annots = {
      kMark,
      "<< /Type /Annot /Subtype /Popup /Rect [400 400 500 500] /Parent 5 0 R >>",
      "<< /Type /Annot /Subtype /Text /Rect [100 700 120 710] >>",
  };
  cos::CosDocument document = test::load(test::build_pdf({{kTwoLines, annots}}));
  ASSERT_TRUE(remove_redaction_marks(document).has_value());
  const auto pages = pagetree::flatten_page_tree(document);
  const cos::CosArray items = page_annotation_items(document, pages.at(0).dict);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(*items[0].as_reference(), (cos::ObjectId{7, 0}));
  // Once the marks are gone, a second call reports that there are none instead of succeeding
  // quietly.
  const auto again = remove_redaction_marks(document);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().kind, RedactError::Kind::NoMarks);
}

TEST(OverlayTest, NumbersAreWrittenWithThreeDecimalsAtMost) {
  // At three decimals -0.0001 rounds to zero but keeps its sign; trailing zeros and a bare decimal
  // point are dropped, so 12 stays "12".
  EXPECT_EQ(format_overlay_number(-0.0001), "-0");
  EXPECT_EQ(format_overlay_number(2.5), "2.5");
  EXPECT_EQ(format_overlay_number(12), "12");
  EXPECT_EQ(format_overlay_number(140.328), "140.328");
}

// The overlay of a black mark with the text "abc" goes on top of the page as one marked stream,
// after the page's own content wrapped in q ... Q, with the font it names in the resources.
TEST(OverlayTest, AMarkWithTextIsDrawnOnTopOfTheWrappedPage) {
  const std::string mark = "<< /Type /Annot /Subtype /Redact /Rect [100 700 200 720] /IC [0 0 0] /OverlayText (abc) >>";
  cos::CosDocument document = test::load(test::build_pdf({{"0.5 g 0 0 10 10 re f\n", {mark}}}));
  ASSERT_TRUE(apply_redactions(document, std::nullopt).has_value());
  const auto pages = pagetree::flatten_page_tree(document);
  const cos::CosObject* contents = pages.at(0).dict.get("Contents");
  ASSERT_NE(contents, nullptr);
  const cos::ObjectRef list = document.resolve(*contents);
  ASSERT_NE(list->as_array(), nullptr);
  std::vector<std::string> data;
  std::vector<std::string> marks;
  // Contents is a list of separate streams by now, so their order and their QZMark names are
  // collected side by side; the page's own stream has no such name and gives an empty string.
  for (const cos::CosObject& entry : *list->as_array()) {
    const cos::ObjectRef stream = document.resolve(entry);
    ASSERT_NE(stream->as_stream(), nullptr);
    const auto bytes = stream->as_stream()->decode(1 << 20);
    ASSERT_TRUE(bytes.has_value());
    data.emplace_back(bytes->begin(), bytes->end());
    marks.emplace_back(stream->as_stream()->dict.get_name("QZMark").value_or(""));
  }
  ASSERT_EQ(data.size(), 4u);
  // The first Wrap stream saves the graphics state and the second restores it, so the page's 0.5
  // gray can't leak into the overlay, which has to come last to be painted on top.
  EXPECT_EQ(marks, (std::vector<std::string>{"Wrap", "", "Wrap", "Redaction"}));
  EXPECT_EQ(data[0], "q %Vellumor\n");
  EXPECT_EQ(data[2], "Q %Vellumor\n");
  // In Helvetica, "abc" is 556 + 556 + 500 = 1612 units wide, or 19.344 points at size 12. Centred
  // in a mark 100 points wide it starts at 100 + (100 - 19.344) / 2 = 140.328. The mark names
  // neither colour nor font, so the text is red Helvetica at 12 points, clipped to the rectangle.
  EXPECT_EQ(data[3],
            "q 0 0 0 rg\n100 700 100 20 re f\nQ\n"
            "q 100 700 100 20 re W n BT 1 0 0 rg /QZHelv 12 Tf 1 0 0 1 140.328 705.8 Tm (abc) Tj ET Q\n");
  // The overlay draws with /QZHelv, so the page's resources must define that name or the text
  // would have no font.
  const cos::ObjectRef resources = document.resolve(*pages.at(0).dict.get("Resources"));
  const cos::ObjectRef fonts = document.resolve(*resources->dictionary_of()->get("Font"));
  EXPECT_EQ(document.resolve(*fonts->dictionary_of()->get("QZHelv"))->dictionary_of()->get_name("BaseFont"),
            "Helvetica");
}

}  // namespace
}  // namespace quirelet::redact
