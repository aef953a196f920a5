// Replacing the text of one line of a page: which font draws the new text, which operations are
// rewritten or deleted, which streams are stored again, and what outside readers see.
#include "quirelet/edit/replace_text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "quirelet/edit/text_fallback.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "text_fixture.hpp"

namespace quirelet::edit {
namespace {

// A subset font with only the glyphs of "Hello": nothing else can be written in it.
constexpr std::string_view kSubsetBold =
    "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+PlainGrotesk-Bold /FirstChar 72 /LastChar 111 "
    "/Widths [700 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 550 0 0 0 0 0 0 250 0 0 600] "
    "/Encoding /WinAnsiEncoding /FontDescriptor << /Flags 262144 >> >>";

// Flattens the tree anew on each call, so a test sees the page as it is after an edit. It reads
// the first page, and at() throws if the document has none.
cos::CosDictionary page_dict(const cos::CosDocument& document) {
  return pagetree::flatten_page_tree(document).at(0).dict;
}

// The decoded bytes of every stream the page's /Contents now lists.
std::vector<std::string> page_streams(const cos::CosDocument& document) {
  std::vector<std::string> out;
  for (const ContentEntry& entry : read_page_content(document, page_dict(document)))
    out.emplace_back(entry.bytes.begin(), entry.bytes.end());
  return out;
}

// Returns the text when the page has one stream and otherwise a note such as "(3 streams)", so
// that a failed comparison shows the count.
std::string one_stream(const cos::CosDocument& document) {
  const auto streams = page_streams(document);
  return streams.size() == 1 ? streams[0] : "(" + std::to_string(streams.size()) + " streams)";
}

// The returned pointer leads into the object that hold refers to, so the caller must keep hold
// alive for as long as it uses the pointer. Null means that the page has no Resources or that they
// have no Font dictionary.
const cos::CosDictionary* font_resources(const cos::CosDocument& document, cos::ObjectRef& hold) {
  const cos::CosDictionary page = page_dict(document);
  const cos::CosObject* resources = page.get("Resources");
  if (resources == nullptr) return nullptr;
  hold = document.resolve(*resources);
  const cos::CosDictionary* dict = hold->dictionary_of();
  const cos::CosObject* fonts = dict == nullptr ? nullptr : dict->get("Font");
  return fonts == nullptr ? nullptr : fonts->as_dictionary();
}

TEST(ReplaceTextTest, OwnFontRewritesOneOperationAndLeavesResources) {
  cos::CosDocument document = test::load_page({"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"});
  // The clone is taken before the edit, so the comparison at the end shows whether the edit
  // touched the resources.
  const auto resources_before = page_dict(document).get("Resources")->clone();
  const auto result = replace_text_run(document, 0, 0, "Good\nbye");
  ASSERT_TRUE(result.has_value()) << result.error().describe();
  // An empty optional means that the line's own font drew the new text and no substitute was
  // needed.
  EXPECT_EQ(*result, std::nullopt);
  // The newline in the new text has become a space. Just the bytes of the show operation are
  // replaced: the space that stood before ET follows the newline written after Tj.
  EXPECT_EQ(one_stream(document), "BT /F1 12 Tf 72 700 Td (Good bye) Tj\n ET");
  EXPECT_EQ(*page_dict(document).get("Resources"), resources_before);
}

TEST(ReplaceTextTest, FontThatCannotEncodeGetsAStandardSubstitute) {
  cos::CosDocument document =
      test::load_page({"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"}, "/F1 3 0 R", {std::string(kSubsetBold)});
  // The subset covers codes 72 to 111. B is 66 and y is 121, so "Bye" cannot be written in it, and
  // the bold font gets a bold substitute.
  const auto result = replace_text_run(document, 0, 0, "Bye");
  ASSERT_TRUE(result.has_value()) << result.error().describe();
  EXPECT_EQ(*result, "Helvetica-Bold");
  // The old font is selected again after the show, because Tf stays in force and later text in the
  // page would otherwise be drawn with the substitute.
  EXPECT_EQ(one_stream(document), "BT /F1 12 Tf 72 700 Td /QZEdHelveticaBold 12 Tf\n(Bye) Tj\n/F1 12 Tf\n ET");
  cos::ObjectRef hold;
  const cos::CosDictionary* fonts = font_resources(document, hold);
  ASSERT_NE(fonts, nullptr);
  const cos::CosObject* added = fonts->get("QZEdHelveticaBold");
  ASSERT_NE(added, nullptr);
  ASSERT_NE(added->as_dictionary(), nullptr);
  EXPECT_EQ(added->as_dictionary()->get_name("BaseFont"), "Helvetica-Bold");
  EXPECT_EQ(added->as_dictionary()->get_name("Encoding"), "WinAnsiEncoding");
  // F1 must stay in the resources: the content still selects it before and after the new text.
  EXPECT_NE(fonts->get("F1"), nullptr);
}

TEST(ReplaceTextTest, FamilyClassesAndStyleNameTheSubstitute) {
  struct Case {
    std::string_view font;
    std::string_view flags;
    std::string base;
  };
  // Flags 262208 is 262144 + 64, the bold and italic bits of a PDF font descriptor, and the font
  // name agrees with them. The second font has neither, so it gets plain Courier.
  for (const Case& c : {Case{"BookRoman-BoldItalic", "/Flags 262208", "Times-BoldItalic"},
                        Case{"TypeMono-Regular", "/Flags 0", "Courier"}}) {
    // FirstChar 72 with a single width covers the letter H alone, so "xyz" forces a substitute in
    // both cases.
    const std::string font = "<< /Subtype /TrueType /BaseFont /ABCDEF+" + std::string(c.font) +
                             " /FirstChar 72 /Widths [700] /FontDescriptor << " + std::string(c.flags) + " >> >>";
    cos::CosDocument document = test::load_page({"BT /F1 10.5 Tf 72 700 Td (H) Tj ET"}, "/F1 3 0 R", {font});
    const auto result = replace_text_run(document, 0, 0, "xyz");
    ASSERT_TRUE(result.has_value()) << result.error().describe();
    EXPECT_EQ(*result, c.base);
    // The resource name is the prefix QZEd and the base font without its hyphens. The size 10.5
    // must come through with its fraction.
    EXPECT_NE(one_stream(document).find("/QZEd" + strip_ascii_char(c.base, '-') + " 10.5 Tf"), std::string::npos)
        << one_stream(document);
  }
  // Names that match more than one family show the precedence: Mono wins over Sans here, and Sans
  // wins over Serif in the next case. A name that matches nothing, like the empty one, counts as
  // sans.
  EXPECT_EQ(classify_font_family("PlainSansMono"), fonts::FontFamilyClass::Monospace);
  EXPECT_EQ(classify_font_family("Sans Serif"), fonts::FontFamilyClass::Sans);
  EXPECT_EQ(classify_font_family("OldMincho"), fonts::FontFamilyClass::Serif);
  EXPECT_EQ(classify_font_family(""), fonts::FontFamilyClass::Sans);
}

TEST(ReplaceTextTest, QuoteOperatorsKeepTheirMoveAndSpacing) {
  cos::CosDocument document = test::load_page({"BT /F1 12 Tf 14 TL 72 700 Td 0.5 1 (Hello) \" ET"});
  ASSERT_TRUE(replace_text_run(document, 0, 0, "Bye").has_value());
  // The double-quote operator also sets word spacing and character spacing and moves to the next
  // line. A plain Tj does none of this, so the three effects are written out before it; without
  // them this line and later text would shift.
  EXPECT_EQ(one_stream(document), "BT /F1 12 Tf 14 TL 72 700 Td 0.5 Tw\n1 Tc\nT*\n(Bye) Tj\n ET");
  cos::CosDocument single = test::load_page({"BT /F1 12 Tf 14 TL 72 700 Td (Hello) ' ET"});
  ASSERT_TRUE(replace_text_run(single, 0, 0, "Bye").has_value());
  // The single-quote operator moves to the next line but sets no spacing, so T* is all that has to
  // precede the show.
  EXPECT_EQ(one_stream(single), "BT /F1 12 Tf 14 TL 72 700 Td T*\n(Bye) Tj\n ET");
}

TEST(ReplaceTextTest, KernedRunsBecomeOnePlainShowAndTightContentGetsANewline) {
  cos::CosDocument document = test::load_page({"BT /F1 12 Tf 72 700 Td[(He) -20 (llo)]TJ ET"});
  // Empty text is accepted and leaves an empty show in place of the TJ array; the kerning of -20
  // goes with the array.
  ASSERT_TRUE(replace_text_run(document, 0, 0, "").has_value());
  // The array followed Td with no space between them. A newline is put in so that the new
  // operation does not touch the operator before it.
  EXPECT_EQ(one_stream(document), "BT /F1 12 Tf 72 700 Td\n() Tj\n ET");
}

TEST(ReplaceTextTest, OverlappingCopiesAreDeletedAndHalfOverlapStays) {
  // The second copy lies one point to the right: a bold effect drawn twice.
  cos::CosDocument document =
      test::load_page({"BT /F1 12 Tf 72 700 Td (Hello) Tj ET BT /F1 12 Tf 73 700 Td (Hello) Tj ET BT /F1 12 Tf 72 600 "
                       "Td (Other) Tj ET"});
  ASSERT_TRUE(replace_text_run(document, 0, 0, "Bye").has_value());
  // The copy at 73 loses its show operation and nothing else, which leaves two spaces between Td
  // and ET. The line at height 600 does not overlap and keeps its text.
  EXPECT_EQ(one_stream(document),
            "BT /F1 12 Tf 72 700 Td (Bye) Tj\n ET BT /F1 12 Tf 73 700 Td  ET BT /F1 12 Tf 72 600 Td (Other) Tj ET");
  // Sets just the two fields given here, the operation index and the box.
  const auto line = [](std::size_t op, Box box) {
    TextLine made;
    made.op_indices = {op};
    made.bbox = box;
    return made;
  };
  const std::vector<TextLine> lines = {line(1, {0, 0, 10, 10}), line(2, {5, 0, 15, 10}), line(3, {0, 0, 0, 10})};
  const Box rect{0, 0, 10, 10};
  EXPECT_EQ(overlapping_line_operations(lines, std::span(&rect, 1)), (std::set<std::size_t>{1}));
}

TEST(ReplaceTextTest, OnlyTheChangedStreamIsStoredAgain) {
  cos::CosDocument document = test::load_page({"0 0 m", "BT /F1 12 Tf 72 700 Td (Hello) Tj ET", "1 1 l"});
  // The old /Contents value is cloned before the edit, since the edit gives the page a new list.
  const cos::CosObject before = page_dict(document).get("Contents")->clone();
  ASSERT_TRUE(replace_text_run(document, 0, 0, "Bye").has_value());
  const cos::CosDictionary page = page_dict(document);
  const cos::CosObject* after = page.get("Contents");
  ASSERT_NE(after->as_array(), nullptr);
  ASSERT_EQ(after->as_array()->size(), 3u);
  const cos::ObjectRef old_list = document.resolve(before);
  EXPECT_EQ((*after->as_array())[0], (*old_list->as_array())[0]);
  // The edited stream gets a different entry while its neighbours keep theirs, so the order and
  // the untouched streams stay as they were.
  EXPECT_NE((*after->as_array())[1], (*old_list->as_array())[1]);
  EXPECT_EQ((*after->as_array())[2], (*old_list->as_array())[2]);
  EXPECT_EQ(page_streams(document)[1], "BT /F1 12 Tf 72 700 Td (Bye) Tj\n ET");
}

TEST(ReplaceTextTest, InheritedResourcesBecomeThePagesOwn) {
  // The last argument puts the resources on the parent node, and the subset font forces a
  // substitute, so the edit has a font to add.
  cos::CosDocument document =
      test::load_page({"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"}, "/F1 3 0 R", {std::string(kSubsetBold)}, true);
  ASSERT_TRUE(replace_text_run(document, 0, 0, "Bye").has_value());
  // The page object is fetched by its number, so Resources must be found in the page's own
  // dictionary and not through inheritance.
  const cos::ObjectRef page = document.get_object(pagetree::flatten_page_tree(document).at(0).id.number);
  ASSERT_NE(page->dictionary_of()->get("Resources"), nullptr);
  const cos::ObjectRef parent = document.get_object(2);
  const cos::CosDictionary* parent_fonts =
      parent->dictionary_of()->get("Resources")->as_dictionary()->get("Font")->as_dictionary();
  // The parent's fonts must not gain the substitute, because other pages below that node would
  // inherit it.
  EXPECT_EQ(parent_fonts->get("QZEdHelveticaBold"), nullptr);
}

TEST(ReplaceTextTest, RefusalsNameTheProblem) {
  cos::CosDocument document = test::load_page({"BT /F1 12 Tf 72 700 Td (A) Tj 0 -20 Td (B) Tj 0 -20 Td (C) Tj ET"});
  struct Case {
    std::uint64_t page, line;
    std::string message;
  };
  for (const Case& c : {Case{0, 3, "page 1 has no line 4"}, Case{1, 0, "page 1 does not exist"}}) {
    const auto result = replace_text_run(document, c.page, c.line, "x");
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().describe(), c.message);
  }
}

TEST(ReplaceTextTest, HelpersFollowTheirRules) {
  // The operations are numbered from 0: two valid Tf, the show of a, a Tf whose size is a name,
  // and the show of b.
  const auto ops = content::parse_content(testing::bytes("/F1 10 Tf /F2 10.5 Tf (a) Tj /F3 /x Tf (b) Tj"));
  EXPECT_EQ(last_font_size_before(ops, 2), 10.5);
  // The nearest Tf, operation 3, has no numeric size. The search ends there and does not go back
  // to 10.5, which is no longer the size in force.
  EXPECT_EQ(last_font_size_before(ops, 4), std::nullopt);
  EXPECT_EQ(last_font_size_before(ops, 0), std::nullopt);
  // Whole numbers become integer operands, so 12.0 is written as 12. Others are kept to four
  // decimals, as 9.87654 shows.
  EXPECT_EQ(number_operand(12.0), cos::CosObject(std::int64_t{12}));
  EXPECT_EQ(number_operand(10.5), cos::CosObject(10.5));
  EXPECT_EQ(number_operand(9.87654), cos::CosObject(9.8765));
  // A tab passes as well as the accented letter and the euro sign, but a newline two lines below
  // does not.
  EXPECT_FALSE(has_non_winansi_char("caf\u00e9\t\u20ac"));
  EXPECT_TRUE(has_non_winansi_char("\u3042"));
  EXPECT_TRUE(has_non_winansi_char("a\nb"));
  EXPECT_FALSE(has_non_winansi_char(""));
}

TEST(ReplaceTextTest, ReplacedFilesPassQpdfAndReadBackWithTheNewWords) {
  cos::CosDocument document =
      test::load_page({"BT /F1 12 Tf 72 700 Td (The quick fox) Tj ET BT /F2 12 Tf 72 600 Td (stays put) Tj ET"},
                      "/F1 3 0 R /F2 4 0 R", {std::string(kSubsetBold), std::string(test::kHelvetica)});
  ASSERT_TRUE(replace_text_run(document, 0, 0, "The slow turtle").has_value());
  const auto saved = test::save(document);
  // Exit code 0 means that qpdf found neither errors nor warnings in the saved file.
  EXPECT_EQ(testing::run_qpdf("--check", saved, testing::QpdfOutput::None).exit_code, 0);
  const std::string text = test::pdftotext(saved);
  EXPECT_NE(text.find("The slow turtle"), std::string::npos) << text;
  EXPECT_NE(text.find("stays put"), std::string::npos) << text;
  // The old word must be gone from the extracted text, not merely covered by the new one.
  EXPECT_EQ(text.find("quick"), std::string::npos) << text;
  // Reading back starts from the saved bytes, so this checks what was written and not what the
  // edited document still holds in memory.
  const cos::CosDocument reread = test::load(testing::text_of(saved));
  const auto lines = analyze_page_lines(reread, 0);
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_EQ((*lines)[0].text, "The slow turtle");
}

TEST(ReplaceTextTest, UnusualFontsAndSplitRunsGetTheirOwnOutcome) {
  // An empty result means that the line's own font was kept; otherwise it names the substitute.
  struct Case {
    std::string_view what;
    std::vector<std::string> objects;
    std::optional<std::string> result;
  };
  // The map has one two-byte code, 6162, which stands for "ab". The string (ab) on the page is
  // therefore a single code, and "cab" cannot be composed from it.
  const std::string vertical_map =
      "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfchar <6162> <00610062> endbfchar "
      "endcmap";
  // The first font names codes 97 to 99 as a, b and c, so it can spell "cab" itself. The second
  // has a width for 97 alone and no encoding, and gets Helvetica. The vertical font falls to
  // Times-Roman through the Mincho in its name. Wrong types and a missing descriptor in the last
  // one must lead to a substitute, not to an error.
  const Case cases[] = {
      {"Type3 with named glyphs",
       {"<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
        "/FirstChar 97 /Widths [500 500 500] /Encoding << /Differences [97 /a /b /c] >> "
        "/CharProcs << >> >>"},
       std::nullopt},
      {"Type3 that cannot show the text",
       {"<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 97 "
        "/Widths [500] /CharProcs << >> >>"},
       "Helvetica"},
      {"vertical composite",
       {"<< /Subtype /Type0 /BaseFont /MinchoV /Encoding /Identity-V /ToUnicode 4 0 R "
        "/DescendantFonts [<< /W [0 [1000]] >>] >>",
        "<< /Length " + std::to_string(vertical_map.size()) + " >>\nstream\n" + vertical_map + "\nendstream"},
       "Times-Roman"},
      {"broken tables",
       {"<< /Subtype /TrueType /BaseFont /ABCDEF+Body /Widths (x) /FirstChar /A "
        "/FontDescriptor 99 0 R /ToUnicode (not a stream) /Encoding 7 >>"},
       "Helvetica"},
  };
  for (const Case& c : cases) {
    cos::CosDocument document = test::load_page({"BT /F1 12 Tf 72 700 Td (ab) Tj ET"}, "/F1 3 0 R", c.objects);
    const auto result = replace_text_run(document, 0, 0, "cab");
    ASSERT_TRUE(result.has_value()) << c.what << ": " << result.error().describe();
    EXPECT_EQ(*result, c.result) << c.what;
    const auto lines = analyze_page_lines(document, 0);
    ASSERT_TRUE(lines.has_value());
    // The replacement must still be found as one line: neither lost nor split by the font change
    // around it.
    ASSERT_EQ(lines->size(), 1u) << c.what;
  }
  // A text object that starts in one stream and shows its text in the next: the show is
  // rewritten in the stream that holds it.
  cos::CosDocument split = test::load_page({"BT /F1 12 Tf 72 700 Td", "(Hello) Tj ET"});
  ASSERT_TRUE(replace_text_run(split, 0, 0, "Bye").has_value());
  // The first stream keeps its bytes. The show opens the second stream, so no newline is needed in
  // front of it.
  EXPECT_EQ(page_streams(split), (std::vector<std::string>{"BT /F1 12 Tf 72 700 Td", "(Bye) Tj\n ET"}));
}

TEST(ReplaceTextTest, JapaneseTextIsDrawnWithTheFallbackType3Font) {
  cos::CosDocument document = test::load_page({"BT /F1 12 Tf 72 700 Td (Hello) Tj ET"});
  const auto result = replace_text_run(document, 0, 0, "\u3053\u3093\u306b\u3061\u306f");
  ASSERT_TRUE(result.has_value()) << result.error().describe();
  EXPECT_EQ(*result, "BIZ UDPGothic Type3");
  // The five characters get the one-byte codes 1 to 5 in the order of the text, not of their code
  // points: the fourth character has a lower code point than the third. The hexadecimal string
  // holds these codes.
  EXPECT_EQ(one_stream(document), "BT /F1 12 Tf 72 700 Td /QZJp 12 Tf\n<0102030405> Tj\n/F1 12 Tf\n ET");
  const auto saved = test::save(document);
  EXPECT_EQ(testing::run_qpdf("--check", saved, testing::QpdfOutput::None).exit_code, 0);
  EXPECT_NE(test::pdftotext(saved).find("\u3053\u3093\u306b\u3061\u306f"), std::string::npos);
  const test::Gray drawn = test::draw_page(saved, "japanese");
  // A height of 792 pixels means one pixel per point, which the pixel areas below rely on.
  ASSERT_EQ(drawn.height, 792);
  EXPECT_GT(test::inked_pixels(drawn, 72, 695, 140, 713), 60) << "the glyphs are drawn where the line was";
  // The area to the right of the line must stay blank, so stray or far too wide glyphs would show
  // up here.
  EXPECT_EQ(test::inked_pixels(drawn, 200, 695, 400, 713), 0);
  const cos::CosDocument reread = test::load(testing::text_of(saved));
  const auto lines = analyze_page_lines(reread, 0);
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ((*lines)[0].text, "\u3053\u3093\u306b\u3061\u306f") << "our reader follows the written ToUnicode map";
}

}  // namespace
}  // namespace quirelet::edit
