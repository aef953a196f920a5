// Editing one paragraph of a page: the text laid out again at the paragraph's width, in its own
// font or a substitute, aligned as asked, with the rest of the page content left as it was.
#include "quirelet/edit/edit_paragraph.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/edit/paragraph_fit.hpp"
#include "quirelet/edit/replace_text.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "text_fixture.hpp"

namespace quirelet::edit {
namespace {

// Three evenly spaced lines of one style, then a second paragraph well below them.
constexpr std::string_view kThreeLines =
    "BT /F1 12 Tf 14 TL 72 700 Td (The quick brown fox) Tj T* (jumps over the lazy) Tj T* (dog by the river) Tj ET\n"
    "BT /F1 12 Tf 72 500 Td (Other text stays) Tj ET";
// Repeats the tail of kThreeLines byte for byte, because the reflow test searches the edited
// stream for it. If one changes, the other must change too, spacing included.
constexpr std::string_view kOtherText = "BT /F1 12 Tf 72 500 Td (Other text stays) Tj ET";

// Starts with the same words as the three original lines and then goes on. At the paragraph's own
// width it takes six lines, and the expected counts in the reflow and fit tests depend on that.
constexpr std::string_view kLonger =
    "The quick brown fox jumps over the lazy dog by the river and then runs far away into the green woods";

// F1 names object 3, which the caller can supply as a font dictionary through `objects`. With no
// objects, the font test expects F1 to be Helvetica.
cos::CosDocument three_line_page(std::vector<std::string> objects = {}) {
  return test::load_page({std::string(kThreeLines)}, "/F1 3 0 R", std::move(objects));
}

// Gives an empty string unless the page has exactly one content entry, so an edit that split the
// content into several streams would fail the comparisons with expected text.
std::string one_stream(const cos::CosDocument& document) {
  const auto entries = read_page_content(document, pagetree::flatten_page_tree(document).at(0).dict);
  return entries.size() == 1 ? std::string(entries[0].bytes.begin(), entries[0].bytes.end()) : "";
}

// A function that returns a value can't use the ASSERT macros, so a failed analysis is recorded
// here and an empty list returned. Callers then stop at their own check of the line count.
std::vector<TextLine> lines_of(const cos::CosDocument& document) {
  auto lines = analyze_page_lines(document, 0);
  EXPECT_TRUE(lines.has_value());
  return lines ? *lines : std::vector<TextLine>{};
}

// The paragraph's words in the given order as the page now shows them, its lines excluded from
// the last one ("Other text stays").
std::string edited_words(const std::vector<TextLine>& lines) {
  std::string out;
  // Writing the bound as i + 1 < size leaves out the last line and also holds for an empty list,
  // where size() - 1 would wrap round to a huge number.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) out += (out.empty() ? "" : " ") + lines[i].text;
  return out;
}

// Two change records are equal only when every member is; a NaN equals nothing, not even itself.
TEST(EditParagraphTest, ChangeRecordsCompareMemberByMember) {
  const ParagraphChanges empty;
  EXPECT_TRUE(empty.eq(ParagraphChanges{}));
  const double nan = std::nan("");
  // The eight records start out empty and each gets one member set, so a member left out of the
  // comparison shows up under its own name.
  std::vector<std::pair<const char*, ParagraphChanges>> cases(8);
  cases[0].first = "size";
  cases[0].second.size = 12;
  cases[1].first = "colour";
  // Black is still a chosen colour: a member set to zeros must differ from one that isn't set. The
  // zero move and the default font choice below test the same thing.
  cases[1].second.color = std::array{0.0, 0.0, 0.0};
  cases[2].first = "line spacing";
  cases[2].second.line_spacing = 1.5;
  cases[3].first = "move";
  cases[3].second.move_by = std::pair{0.0, 0.0};
  cases[4].first = "font";
  cases[4].second.font = FontChoice{};
  cases[5].first = "underline";
  cases[5].second.underline = true;
  cases[6].first = "alignment";
  cases[6].second.align = ParagraphAlign::Justify;
  cases[7].first = "NaN size";
  cases[7].second.size = nan;
  for (const auto& [what, changes] : cases) {
    // Both directions are compared, so a check that looks only at members set on one side can't
    // pass.
    EXPECT_FALSE(changes.eq(empty)) << what;
    EXPECT_FALSE(empty.eq(changes)) << what;
  }
  // A copy must be equal to its source, and then changing only the italic flag must break that,
  // which shows the comparison reaches inside the font choice.
  ParagraphChanges regular = cases[4].second;
  EXPECT_TRUE(cases[4].second.eq(regular));
  regular.font->italic = true;
  EXPECT_FALSE(cases[4].second.eq(regular));
  // The record is compared with itself, so a shortcut that takes the same address as equal would
  // fail here.
  EXPECT_FALSE(cases[7].second.eq(cases[7].second));
}

TEST(EditParagraphTest, ReflowKeepsFontSizeAndWidthAndLeavesOtherText) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::size_t lines;
  };
  for (const Case& c : {Case{"longer", kLonger, 6}, Case{"shorter", "A short one", 1},
                        Case{"same", "The quick brown fox jumps over the lazy dog by the river", 3}}) {
    SCOPED_TRACE(c.name);
    cos::CosDocument document = three_line_page();
    const auto before = list_page_paragraphs(document, 0);
    ASSERT_TRUE(before.has_value());
    // Copied before the edit, because the original box is the measure for the new lines: its right
    // edge bounds them and its width decides where they may break.
    const Box box = before->front().bbox;
    const auto result = edit_paragraph(document, 0, 0, std::string(c.text), {});
    ASSERT_TRUE(result.has_value()) << result.error().describe();
    EXPECT_EQ(*result, std::nullopt) << "the paragraph's own font shows the text";
    const std::string content = one_stream(document);
    EXPECT_NE(content.find(kOtherText), std::string::npos) << content;
    const auto lines = lines_of(document);
    // The extra line is the second paragraph, which must still be found as one line after the
    // edit.
    ASSERT_EQ(lines.size(), c.lines + 1);
    EXPECT_EQ(edited_words(lines), c.text);
    EXPECT_EQ(lines.back().text, "Other text stays");
    for (std::size_t i = 0; i < c.lines; ++i) {
      EXPECT_EQ(lines[i].font_resource, "F1");
      EXPECT_DOUBLE_EQ(lines[i].size, 12);
      EXPECT_NEAR(lines[i].bbox[0], 72, 0.01);
      EXPECT_LE(lines[i].bbox[2], box[2] + 0.5) << lines[i].text;
      EXPECT_NEAR(lines[i].baseline_y, 700 - 14.0 * static_cast<double>(i), 0.01);
      if (i + 1 < c.lines) {
        // The next word would not have fitted: the break is at the width, not before it.
        const std::string next_word = lines[i + 1].text.substr(0, lines[i + 1].text.find(' '));
        // Together with the right edge check above, this pins the breaks from both sides: a line
        // may not pass the width, and adding the first word of the next line must pass it. The
        // same half point of slack is used in both.
        const double widened = fonts::standard_font_text_width(lines[i].text + " " + next_word, 12);
        EXPECT_GT(widened, box[2] - box[0] + 0.5) << lines[i].text;
      }
    }
  }
}

TEST(EditParagraphTest, AlignmentPlacesEveryLineInTheWidth) {
  struct Case {
    ParagraphAlign align;
    bool right_edge_at_width;  // for every line but the last
    // The paragraph starts at x 72, so left and justified lines must begin there, while right
    // aligned lines begin wherever their length puts them.
    bool left_edge_at_start;
  };
  // A value outside the four alignments (what callers pass when none was chosen) lays out as Left.
  for (const Case& c : {Case{ParagraphAlign::Left, false, true}, Case{ParagraphAlign::Right, true, false},
                        Case{ParagraphAlign::Justify, true, true}, Case{static_cast<ParagraphAlign>(9), false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.align));
    cos::CosDocument document = three_line_page();
    ParagraphChanges changes;
    changes.align = c.align;
    // With the left edge at 72, a width of 200 puts the right edge at 272, the number checked
    // below.
    changes.width = 200;
    ASSERT_TRUE(edit_paragraph(document, 0, 0, std::string(kLonger), changes).has_value());
    const auto lines = lines_of(document);
    ASSERT_GE(lines.size(), 4u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      // The list ends with the other paragraph, so the edited paragraph's last line is the one
      // before it. With six lines in all, that is index 4, as 4 + 2 equals 6.
      const bool last = i + 2 == lines.size();
      if (c.left_edge_at_start) {
        EXPECT_NEAR(lines[i].bbox[0], 72, 0.01);
      }
      // Justified text leaves its last line at natural length, so that line is exempt. Right
      // alignment has no such exception and must reach the edge on the last line as well.
      if (c.right_edge_at_width && (!last || c.align == ParagraphAlign::Right)) {
        EXPECT_NEAR(lines[i].bbox[2], 272, 0.05) << lines[i].text;
      }
      if (c.align == ParagraphAlign::Left) {
        EXPECT_LE(lines[i].bbox[2], 272.5);
      }
    }
  }
  cos::CosDocument centred = three_line_page();
  ParagraphChanges changes;
  changes.align = ParagraphAlign::Center;
  changes.width = 300;
  ASSERT_TRUE(edit_paragraph(centred, 0, 0, std::string("Centre me"), changes).has_value());
  const auto lines = lines_of(centred);
  ASSERT_EQ(lines.size(), 2u);
  // The middle of the width is 72 + 300 / 2 = 222, whatever the length of the centred text.
  EXPECT_NEAR((lines[0].bbox[0] + lines[0].bbox[2]) / 2, 222, 0.05);
}

TEST(EditParagraphTest, FontChoicesFollowTheTextAndTheRequest) {
  // A subset font with only the glyphs of its own words: new words need a substitute.
  const std::string subset =
      "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+PlainSerif-Regular /FirstChar 32 /LastChar 122 "
      "/Widths [" +
      [] {
        std::string widths;
        // One width for each code from 32 to 122, as FirstChar and LastChar promise. Only the
        // space, a to h and T get a width; the zeros stand for glyphs the subset doesn't have. So
        // "Zebra" can't be drawn in it because of Z and r, while "bad" can.
        for (int c = 32; c <= 122; ++c) widths += (c == 32 || (c >= 'a' && c <= 'h') || c == 'T') ? "500 " : "0 ";
        return widths;
      }() +
      "] /Encoding /WinAnsiEncoding /FontDescriptor << /Flags 32 >> >>";
  struct Case {
    std::string_view name;
    std::vector<std::string> objects;
    std::string_view text;
    ParagraphChanges changes;
    // The name of a substitute the edit had to pick by itself. It is empty when the paragraph's
    // own font was kept, and also when the request named the font, since the caller already knows
    // that one.
    std::optional<std::string> result;
    std::string_view resource;
    std::string_view base_font;
  };
  ParagraphChanges bold;
  // The text of this case, "bad", is covered by the subset, so the request for bold is the only
  // reason for a substitute.
  bold.bold = true;
  ParagraphChanges chosen;
  chosen.font = FontChoice{fonts::FontFamilyClass::Serif, true, true};
  const Case cases[] = {
      {"own font", {}, "fade", {}, std::nullopt, "F1", "Helvetica"},
      {"subset without the glyphs", {subset}, "Zebra", {}, "Times-Roman", "QZEdHelv", "Times-Roman"},
      {"bold alone", {subset}, "bad", bold, "Times-Bold", "QZEdHelv", "Times-Bold"},
      {"named font", {}, "Serif", chosen, std::nullopt, "QZEdTimesBoldItalic", "Times-BoldItalic"},
      {"outside WinAnsi", {}, "\u3053\u3093\u306b\u3061\u306f", {}, "BIZ UDPGothic Type3", "QZJp", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cos::CosDocument document = three_line_page(c.objects);
    const auto result = edit_paragraph(document, 0, 0, std::string(c.text), c.changes);
    ASSERT_TRUE(result.has_value()) << result.error().describe();
    EXPECT_EQ(*result, c.result);
    const auto lines = lines_of(document);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].font_resource, c.resource);
    EXPECT_EQ(lines[0].text, c.text);
    // The Type3 case has no base font to expect, so its entry is empty and the check is passed
    // over.
    if (!c.base_font.empty()) {
      EXPECT_EQ(lines[0].base_font, c.base_font);
    }
    EXPECT_EQ(lines[1].text, "Other text stays");
    EXPECT_EQ(lines[1].font_resource, "F1") << "the restored state draws the rest in its font";
    const auto saved = test::save(document);
    // Beyond the library's own line analysis, qpdf checks the saved file's structure and pdftotext
    // reads its text, so an error shared by the editor and the analysis would still show.
    EXPECT_EQ(testing::run_qpdf("--check", saved, testing::QpdfOutput::None).exit_code, 0);
    const std::string text = test::pdftotext(saved);
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    EXPECT_EQ(text.find("quick"), std::string::npos) << text;
    EXPECT_NE(text.find("Other text stays"), std::string::npos) << text;
  }
}

TEST(EditParagraphTest, BlockPlacementMovesAndStyles) {
  struct Case {
    std::string_view name;
    std::string content;
    // Without a value the paragraph keeps its words and is only laid out again with the changes.
    std::optional<std::string> text;
    ParagraphChanges changes;
    std::string expected;
  };
  ParagraphChanges moved;
  // The move is written as a cm before BT, so it acts in page space, and the text matrix keeps its
  // original 72 700.
  moved.move_by = std::pair{12.0, 0.0};
  ParagraphChanges styled;
  styled.size = 10;
  styled.color = std::array{1.0, 0.0, 0.0};
  styled.underline = true;
  styled.char_spacing = 0.5;
  styled.horizontal_scale = 90;
  // The new block is wrapped in q and Q and the text state is set again after it, since later text
  // relies on that state. The old show operator goes but its Td stays. In the last case the block
  // can't stand inside a text object, so the object is closed first and reopened with a Tm at 72
  // 700, where 72 500 and the 0 200 step had led.
  const Case cases[] = {
      {"starts its text object",
       "BT /F1 12 Tf 72 700 Td (Hello world) Tj ET",
       std::nullopt,
       {},
       "q\nBT\n/F1 12 Tf\n0 Tc\n0 Tw\n100 Tz\n0 TL\n0 Ts\n1 0 0 1 72 700 Tm\n(Hello world) Tj\nET\nQ\n0 Tc\n0 Tw\n"
       "100 Tz\n0 TL\n0 Ts\nBT /F1 12 Tf 72 700 Td  ET"},
      {"moved in page space", "BT /F1 12 Tf 72 700 Td (Hi) Tj ET", "Hi", moved,
       "q\n1 0 0 1 12 0 cm\nBT\n/F1 12 Tf\n0 Tc\n0 Tw\n100 Tz\n0 TL\n0 Ts\n1 0 0 1 72 700 Tm\n(Hi) Tj\nET\nQ\n"
       "0 Tc\n0 Tw\n100 Tz\n0 TL\n0 Ts\nBT /F1 12 Tf 72 700 Td  ET"},
      {"after other text of its object", "BT /F1 12 Tf 72 500 Td (Left alone) Tj 0 200 Td (Hi) Tj ET", "Yo", styled,
       "BT /F1 12 Tf 72 500 Td (Left alone) Tj 0 200 Td ET\nq\nBT\n/F1 10 Tf\n0.5 Tc\n0 Tw\n90 Tz\n0 TL\n0 Ts\n"
       "1 0 0 rg\n1 0 0 1 72 700 Tm\n(Yo) Tj\nET\nq\n1 0 0 1 72 700 cm\n1 0 0 RG\n0.6 w\n0 -1.2 m\n"
       "12.024 -1.2 l\nS\nQ\nQ\n/F1 12 Tf\n0 Tc\n0 Tw\n100 Tz\n0 TL\n0 Ts\nBT\n1 0 0 1 72 700 Tm\n ET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cos::CosDocument document = test::load_page({c.content});
    const std::size_t last = lines_of(document).size();
    // Each paragraph here is a single line, so two lines on the page mean that the one to edit is
    // the second, at index 1.
    const auto result = edit_paragraph(document, 0, last == 2 ? 1 : 0, c.text, c.changes);
    ASSERT_TRUE(result.has_value()) << result.error().describe();
    EXPECT_EQ(one_stream(document), c.expected);
    const auto saved = test::save(document);
    EXPECT_EQ(testing::run_qpdf("--check", saved, testing::QpdfOutput::None).exit_code, 0);
  }
}

TEST(EditParagraphTest, RefusalsNameTheProblem) {
  ParagraphChanges far;
  far.move_by = std::pair{std::nan(""), 0.0};
  ParagraphChanges no_width;
  no_width.width = INFINITY;
  ParagraphChanges nudge;
  // An ordinary move, so the refusal must come from the page's matrix: 0 0 0 1 has determinant 0
  // and no inverse, and a shift on the page can't be carried back through it.
  nudge.move_by = std::pair{5.0, 5.0};
  struct Case {
    std::string content;
    std::uint64_t page, paragraph;
    ParagraphChanges changes;
    std::string message;
  };
  // The two texts are 300 points apart and form separate paragraphs, so index 2 is the first that
  // doesn't exist.
  const std::string plain = "BT /F1 12 Tf 72 700 Td (Hello) Tj ET BT /F1 12 Tf 72 400 Td (World) Tj ET";
  const Case cases[] = {
      {plain, 1, 0, {}, "page 1 does not exist"},
      {plain, 0, 2, {}, "page 1 has no paragraph 3"},
      {plain, 0, 0, far, "the paragraph can't be moved that far"},
      {plain, 0, 0, no_width, "the paragraph's width must be a number"},
      {"q 0 0 0 1 0 0 cm BT /F1 12 Tf 72 700 Td (Hello) Tj ET Q", 0, 0, nudge,
       "the paragraph is drawn in a space it can't be moved in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    cos::CosDocument document = test::load_page({c.content});
    const std::string before = one_stream(document);
    const auto result = edit_paragraph(document, c.page, c.paragraph, "New", c.changes);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().describe(), c.message);
    // A refusal must come before anything is written: the page content stays the same byte for
    // byte.
    EXPECT_EQ(one_stream(document), before);
  }
}

TEST(EditParagraphTest, TextTallerThanItsBoxIsReportedAndTextOffThePageRefused) {
  struct Case {
    std::string_view name;
    std::string content;
    std::optional<std::string> text;
    ParagraphChanges changes;
    // `lines` is what the new text takes and `room` what the box holds. A warning is due only when
    // lines is greater than room, so 4 in 4 passes and 6 in 3 doesn't.
    std::size_t lines, room;
  };
  ParagraphChanges courier;
  courier.font = FontChoice{fonts::FontFamilyClass::Monospace, false, false};
  const std::string heading = "BT /F1 12 Tf 72 700 Td (A heading) Tj ET";
  const Case cases[] = {
      {"longer", std::string(kThreeLines), std::string(kLonger), {}, 6, 3},
      {"fits", std::string(kThreeLines), std::string("The quick brown fox"), {}, 1, 3},
      {"one-line paragraph holds one line, as wide as the page allows",
       heading,
       std::string("A longer heading that still fits on its line"),
       {},
       1,
       1},
      {"one-line paragraph given more", heading, std::string(kLonger) + " " + std::string(kLonger), {}, 3, 1},
      // Its own words never count as too many, however the widths are estimated: the same text in
      // a wider substitute font takes more lines than the box and still fits.
      {"own words in a wider font", std::string(kThreeLines), std::nullopt, courier, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cos::CosDocument document = test::load_page({c.content});
    const std::string before = one_stream(document);
    const auto fit = paragraph_fit(document, 0, 0, c.text, c.changes);
    ASSERT_TRUE(fit.has_value()) << fit.error().describe();
    EXPECT_EQ(one_stream(document), before) << "measuring changes nothing";
    EXPECT_EQ(fit->lines, c.lines);
    EXPECT_EQ(fit->room, c.room);
    const auto warning = paragraph_overflow_warning(*fit);
    EXPECT_EQ(warning.has_value(), c.lines > c.room);
    // The same arguments go to the measurement and to the edit, so the number of lines measured
    // must be the number that ends up on the page. An overflow only warns; the edit still
    // succeeds.
    ASSERT_TRUE(edit_paragraph(document, 0, 0, c.text, c.changes).has_value());
    // The heading page has no second paragraph, so nothing is taken off its count; the other pages
    // have one more line.
    EXPECT_EQ(lines_of(document).size() - (c.content == heading ? 0 : 1), c.lines);
  }
  EXPECT_EQ(paragraph_overflow_warning({6, 3}),
            "the new text needs 6 lines but the paragraph's box holds 3: it runs on below the box, over whatever "
            "stands there");

  // Near the foot of the page the same text would start lines below its edge: refused.
  cos::CosDocument low = test::load_page({"BT /F1 12 Tf 14 TL 72 60 Td (The quick brown fox) Tj T* (jumps) Tj ET"});
  const std::string before = one_stream(low);
  // Six lines with a leading of 14 from a baseline at 60 fall at 60, 46, 32, 18, 4 and -10, and
  // the last is below the page.
  const auto refused = edit_paragraph(low, 0, 0, std::string(kLonger), {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().describe(),
            "the new text needs 6 lines and runs off the page: shorten the text, make it smaller or give the "
            "paragraph a width");
  EXPECT_EQ(one_stream(low), before);
  ParagraphChanges wide;
  // Wider lines mean fewer of them, so the same text now ends above the edge. The document from
  // the refused edit can be used again because it wasn't changed.
  wide.width = 460;
  EXPECT_TRUE(edit_paragraph(low, 0, 0, std::string(kLonger), wide).has_value()) << "a width that fits is taken";
}

TEST(EditParagraphTest, DoubledTextAndBlankTextGoWithTheParagraph) {
  // The second copy is half a point to the right and below, as a drawn shadow. Editing paragraph 0
  // must take out both copies, or the old words would still show behind the new one.
  cos::CosDocument shadowed = test::load_page(
      {"BT /F1 12 Tf 72 700 Td (Shadowed words) Tj ET BT /F1 12 Tf 72.5 699.5 Td (Shadowed words) Tj ET"});
  ASSERT_TRUE(edit_paragraph(shadowed, 0, 0, std::string("Clean"), {}).has_value());
  const auto lines = lines_of(shadowed);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Clean");

  cos::CosDocument blank = three_line_page();
  ASSERT_TRUE(edit_paragraph(blank, 0, 0, std::string(" \n\t "), {}).has_value());
  // Text of white space alone is accepted and written as an empty string to show, so the block is
  // still there but the line analysis no longer finds a paragraph in it.
  EXPECT_NE(one_stream(blank).find("() Tj"), std::string::npos);
  const auto left = lines_of(blank);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].text, "Other text stays");
}

}  // namespace
}  // namespace quirelet::edit
