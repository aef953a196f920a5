// The text device under the content interpreter, on one-page documents written in the test:
// directions, rendering modes, cell boxes, glyphs without Unicode and the trace.
#include "quirelet/render/text_device.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../src/page_content_text.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::render {
namespace {

constexpr std::string_view kHelvetica = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
// A Type 3 font whose code 1 is named /foo (no Unicode) and code 98 /b, 0.5 em wide.
constexpr std::string_view kType3 =
    "/Font << /T3 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
    "/CharProcs << /foo 5 0 R /b 5 0 R >> /Encoding << /Type /Encoding /Differences [1 /foo 98 /b] >> "
    "/FirstChar 98 /LastChar 98 /Widths [500] >> >>";

// A Type 0 font writing vertically (Identity-V) whose ToUnicode maps CIDs 1 and 2 to "a" and "b".
constexpr std::string_view kVertical =
    "/Font << /V << /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding /Identity-V /ToUnicode 6 0 R "
    "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Helvetica /CIDSystemInfo "
    "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 >>] >> >>";
constexpr std::string_view kToUnicode =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def 1 begincodespacerange "
    "<0000> <FFFF> endcodespacerange 2 beginbfchar <0001> <0061> <0002> <0062> endbfchar endcmap "
    "CMapName currentdict /CMap defineresource pop end end";

// Helvetica whose ToUnicode maps the fi ligature (code 0xAE) to the two letters f and i, and
// code 0x01 to U+0000 after "a".
constexpr std::string_view kLigature =
    "/Font << /L << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 7 0 R >> >>";
constexpr std::string_view kLigatureToUnicode =
    "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /L def 1 begincodespacerange "
    "<00> <FF> endcodespacerange 2 beginbfchar <AE> <00660069> <01> <00610000> endbfchar endcmap "
    "CMapName currentdict /CMap defineresource pop end end";

// A 200 x 100 pt page with `content` and the font resources given.
std::string one_page(std::string_view content, std::string_view fonts) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << " + std::string(fonts) +
          " >> >>");
  pdf.add_stream("", content);
  pdf.add_stream("", "500 0 d0 0 0 500 500 re f");
  pdf.add_stream("", kToUnicode);
  pdf.add_stream("", kLigatureToUnicode);
  return pdf.build("/Root 1 0 R");
}

struct Extracted {
  DirectionLists lists;
  PageText text;
};

// The device's lists, and the page text from a second run when `with_layout`.
Extracted extract(std::string_view content, std::string_view fonts = kHelvetica, bool with_layout = true) {
  auto document =
      pdf_syntax::SyntaxDocument::open(base::SharedBytes(testing::byte_vector(one_page(content, fonts))), {});
  EXPECT_TRUE(document.has_value());
  if (!document || document->pages().empty()) return {};
  const auto& page = document->pages().front();
  const auto cache = pdf_interpret::InterpreterCache::create();
  const auto settings = pdf_interpret::InterpreterSettings::make_default();
  TextDevice device;
  show_page_content(page, cache, settings, device);
  Extracted out;
  out.lists = device.take_lists();
  if (with_layout) out.text = extract_page_content_text(page, cache, settings);
  return out;
}

std::string texts(const std::vector<TextChar>& chars) {
  std::string out;
  for (const TextChar& c : chars) out += c.text;
  return out;
}

std::string texts(const PageText& text) {
  return texts(text.chars);
}

struct DirectionCase {
  const char* name;
  const char* matrix;  // the text matrix in PDF space (y up)
  TextDirection direction;
};

class DirectionTable : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(DirectionTable, FiledUnderItsDirectionAndReadUpright) {
  const auto out = extract("BT /F1 10 Tf " + std::string(GetParam().matrix) + " Tm (abc) Tj ET");
  for (std::size_t d = 0; d < kTextDirectionCount; ++d) {
    EXPECT_EQ(texts(out.lists[d]), d == static_cast<std::size_t>(GetParam().direction) ? "abc" : "") << d;
  }
  EXPECT_EQ(texts(out.text), "abc");
  EXPECT_EQ(out.text.line_ids, (std::vector<std::uint32_t>{0, 0, 0}));
}

// The fi ligature's two characters read in text order on one line in every direction.
TEST_P(DirectionTable, CharactersOfOneGlyphReadInTextOrder) {
  const auto out = extract("BT /L 10 Tf " + std::string(GetParam().matrix) + " Tm <AE> Tj ET", kLigature);
  EXPECT_EQ(texts(out.lists[static_cast<std::size_t>(GetParam().direction)]), "fi");
  EXPECT_EQ(texts(out.text), "fi");
  EXPECT_EQ(out.text.line_ids, (std::vector<std::uint32_t>{0, 0}));
}

INSTANTIATE_TEST_SUITE_P(TextDevice, DirectionTable,
                         ::testing::Values(DirectionCase{"Rightward", "1 0 0 1 20 50", TextDirection::Rightward},
                                           DirectionCase{"Downward", "0 -1 1 0 100 80", TextDirection::Downward},
                                           DirectionCase{"Leftward", "-1 0 0 -1 150 50", TextDirection::Leftward},
                                           DirectionCase{"Upward", "0 1 -1 0 100 20", TextDirection::Upward},
                                           DirectionCase{"Mirrored", "-1 0 0 1 150 50", TextDirection::Mirrored}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ModeCase {
  int mode;
  std::string device_text;
};

class ModeTable : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTable, GlyphsHandedPerMode) {
  const auto out = extract("BT /F1 10 Tf " + std::to_string(GetParam().mode) + " Tr 20 50 Td (ab) Tj ET");
  EXPECT_EQ(texts(out.lists[0]), GetParam().device_text);
  // Fill-and-stroke doubles are removed by the layout.
  EXPECT_EQ(texts(out.text), GetParam().mode == 7 ? "" : "ab");
}

INSTANTIATE_TEST_SUITE_P(TextDevice, ModeTable,
                         ::testing::Values(ModeCase{0, "ab"}, ModeCase{2, "aabb"}, ModeCase{3, "ab"},
                                           ModeCase{6, "aabb"}, ModeCase{7, ""}));

TEST(TextDevice, CellIsWidthByDescentAndAscentInDisplaySpace) {
  // Helvetica "a" is 556 units wide; at 10 pt on baseline y=50 of a 100 pt page the display
  // baseline is at 50, the cell reaches 8 pt up and 2 pt down.
  const auto out = extract("BT /F1 10 Tf 20 50 Td (a) Tj ET");
  ASSERT_EQ(out.lists[0].size(), 1U);
  const TextChar& a = out.lists[0][0];
  EXPECT_FLOAT_EQ(a.x0, 20);
  EXPECT_FLOAT_EQ(a.x1, 25.56F);
  EXPECT_FLOAT_EQ(a.y0, 42);
  EXPECT_FLOAT_EQ(a.y1, 52);
}

TEST(TextDevice, VerticalWritingWithUprightMatrixGoesDownward) {
  const auto out = extract("BT /V 10 Tf 100 80 Td <00010002> Tj ET", kVertical);
  EXPECT_EQ(texts(out.lists[static_cast<std::size_t>(TextDirection::Downward)]), "ab");
  EXPECT_EQ(texts(out.text), "ab");
}

TEST(TextDevice, SeveralCharactersShareTheGlyphCell) {
  const auto out = extract("BT /L 10 Tf 20 50 Td <AE01> Tj ET", kLigature);
  const auto& chars = out.lists[0];
  ASSERT_EQ(chars.size(), 4U);
  EXPECT_EQ(chars[0].text, "f");
  EXPECT_EQ(chars[1].text, "i");
  EXPECT_FLOAT_EQ(chars[0].x1, chars[1].x0);
  EXPECT_FLOAT_EQ(chars[0].x1 - chars[0].x0, chars[1].x1 - chars[1].x0);
  EXPECT_EQ(chars[0].y0, chars[1].y0);
  EXPECT_EQ(chars[0].y1, chars[1].y1);
  // A control character is kept when the glyph's text also holds a printable one.
  EXPECT_EQ(chars[2].text, "a");
  EXPECT_EQ(chars[3].text, std::string(1, '\0'));
}

TEST(TextDevice, OversizedCellIsDropped) {
  // 5000 pt text: the cell of "a" is 2780 pt wide but 5000 pt high, kept; at 30000 pt it is not.
  EXPECT_EQ(texts(extract("BT /F1 5000 Tf 20 50 Td (a) Tj ET").lists[0]), "a");
  EXPECT_EQ(texts(extract("BT /F1 30000 Tf 20 50 Td (a) Tj ET").lists[0]), "");
}

// Type 3 glyphs of half an em in fonts of different units per em: the cell must not depend on
// the FontMatrix scale (the interpreter's glyph transform is in thousandths of the text size).
struct Type3Case {
  const char* name;
  const char* font_matrix;
  const char* width;  // half an em in the font's own units
};

class Type3Table : public ::testing::TestWithParam<Type3Case> {};

TEST_P(Type3Table, CellIsHalfAnEmWhateverTheFontMatrix) {
  const std::string fonts = "/Font << /T3 << /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [" +
                            std::string(GetParam().font_matrix) +
                            "] /CharProcs << /b 5 0 R >> /Encoding << /Type /Encoding /Differences [98 /b] >> "
                            "/FirstChar 98 /LastChar 98 /Widths [" +
                            GetParam().width + "] >> >>";
  const auto out = extract("BT /T3 10 Tf 20 50 Td (bb) Tj ET", fonts);
  ASSERT_EQ(out.lists[0].size(), 2U);
  for (std::size_t i = 0; i < 2; ++i) {
    const TextChar& b = out.lists[0][i];
    EXPECT_FLOAT_EQ(b.x0, 20 + 5 * static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(b.x1, 25 + 5 * static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(b.y0, 42) << i;
    EXPECT_FLOAT_EQ(b.y1, 52) << i;
  }
  EXPECT_EQ(texts(out.text), "bb");
}

INSTANTIATE_TEST_SUITE_P(TextDevice, Type3Table,
                         ::testing::Values(Type3Case{"Thousandths", "0.001 0 0 0.001 0 0", "500"},
                                           Type3Case{"Hundredths", "0.01 0 0 0.01 0 0", "50"},
                                           Type3Case{"TwoThousandths", "0.0005 0 0 0.0005 0 0", "1000"},
                                           Type3Case{"FlippedHundredths", "0.01 0 0 -0.01 0 0", "50"}),
                         [](const auto& info) { return std::string(info.param.name); });

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("QUIRELET_TEXT_DEBUG", "", 1); }
  void TearDown() override { ::unsetenv("QUIRELET_TEXT_DEBUG"); }
};

TEST_F(TraceTest, GlyphWithoutUnicodeTracedAndDropped) {
  ::testing::internal::CaptureStderr();
  const auto out = extract("BT /T3 10 Tf 20 50 Td (\\001) Tj ET", kType3, false);
  const std::string trace = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(trace, "NOUNICODE t3 [0.01, 0.0, 0.0, -0.01, 20.0, 50.0]\n");
  EXPECT_TRUE(out.lists[0].empty());
}

TEST_F(TraceTest, KeptGlyphTracedWithBothTransforms) {
  ::testing::internal::CaptureStderr();
  const auto out = extract("BT /F1 10 Tf 20 50 Td (a) Tj ET", kHelvetica, false);
  const std::string trace = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(trace.starts_with("ol a transform=[1.0, 0.0, 0.0, -1.0, 0.0, 100.0] glyph_transform=[")) << trace;
  EXPECT_EQ(std::ranges::count(trace, '\n'), 1) << trace;
  EXPECT_EQ(texts(out.lists[0]), "a");
}

// The switch is looked up at every glyph: a device made before the variable is set traces, and
// one made while it is set stops once it is gone.
TEST(TextDevice, TraceSwitchIsLookedUpAtEveryGlyph) {
  auto document = pdf_syntax::SyntaxDocument::open(
      base::SharedBytes(testing::byte_vector(one_page("BT /F1 10 Tf 20 50 Td (a) Tj ET", kHelvetica))), {});
  ASSERT_TRUE(document.has_value());
  ASSERT_FALSE(document->pages().empty());
  const auto& page = document->pages().front();
  const auto settings = pdf_interpret::InterpreterSettings::make_default();
  const auto traced = [&](TextDevice& device) {
    ::testing::internal::CaptureStderr();
    show_page_content(page, pdf_interpret::InterpreterCache::create(), settings, device);
    return ::testing::internal::GetCapturedStderr();
  };

  ::unsetenv("QUIRELET_TEXT_DEBUG");
  TextDevice made_before;
  ::setenv("QUIRELET_TEXT_DEBUG", "1", 1);
  const std::string switched_on = traced(made_before);
  TextDevice made_while_set;
  ::unsetenv("QUIRELET_TEXT_DEBUG");
  const std::string switched_off = traced(made_while_set);

  EXPECT_TRUE(switched_on.starts_with("ol a transform=")) << switched_on;
  EXPECT_EQ(switched_off, "");
  EXPECT_EQ(texts(made_before.chars(TextDirection::Rightward)), "a");
  EXPECT_EQ(texts(made_while_set.chars(TextDirection::Rightward)), "a");
}

TEST(TextDevice, TraceNumbers) {
  EXPECT_EQ(format_trace_matrix({1, -0.5, 0, 1e16, 1.5e-5, -0.0}), "[1.0, -0.5, 0.0, 1e16, 1.5e-5, -0.0]");
  EXPECT_EQ(format_trace_matrix({0.1, 123456.75, 1e-4, -2.5e20, 1e15, 3}),
            "[0.1, 123456.75, 0.0001, -2.5e20, 1000000000000000.0, 3.0]");
}

TEST(TextDevice, GlyphTransformAppliedFirst) {
  // Glyph space scaled by 10 and moved to (20, 50), then flipped onto a 100 pt high page.
  EXPECT_EQ(glyph_to_display({1, 0, 0, -1, 0, 100}, {10, 0, 0, 10, 20, 50}),
            (pdf_interpret::Matrix{10, 0, 0, -10, 20, 50}));
  EXPECT_EQ(glyph_to_display({0, 1, -1, 0, 5, 0}, {2, 0, 0, 3, 1, 1}), (pdf_interpret::Matrix{0, 2, -3, 0, 4, 1}));
}

TEST(TextDevice, DirectionTieIsHorizontal) {
  EXPECT_EQ(text_direction_of(1, 1), TextDirection::Rightward);
  EXPECT_EQ(text_direction_of(-1, 1), TextDirection::Leftward);
  EXPECT_EQ(text_direction_of(0.5, 1), TextDirection::Downward);
  EXPECT_EQ(text_direction_of(0.5, -1), TextDirection::Upward);
  EXPECT_EQ(text_direction_of(0, 0), TextDirection::Rightward);
}

// The page text with a space where the layout put one and a line feed between lines.
std::string words(const PageText& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && text.line_ids[i] != text.line_ids[i - 1]) {
      out += '\n';
    } else if (text.space_before[i]) {
      out += ' ';
    }
    out += text.chars[i].text;
  }
  return out;
}

struct MirrorCase {
  const char* name;
  const char* content;
};

class MirrorTable : public ::testing::TestWithParam<MirrorCase> {};

// Pages drawn through a flipped matrix (text or page matrix, left-right or upside down) read as
// whole words in text order, as on an upright page.
TEST_P(MirrorTable, WordsStayWhole) {
  const auto out = extract(GetParam().content);
  EXPECT_EQ(words(out.text), "At Murphy\nAnother line");
}

INSTANTIATE_TEST_SUITE_P(
    TextDevice, MirrorTable,
    ::testing::Values(
        MirrorCase{"Upright", "BT /F1 10 Tf 20 70 Td (At Murphy) Tj 0 -20 Td (Another line) Tj ET"},
        MirrorCase{"PageLeftRight",
                   "-1 0 0 1 200 0 cm BT /F1 10 Tf 20 70 Td (At Murphy) Tj 0 -20 Td (Another line) Tj ET"},
        MirrorCase{"TextLeftRight", "BT /F1 10 Tf -1 0 0 1 180 70 Tm (At Murphy) Tj 0 -20 Td (Another line) Tj ET"},
        MirrorCase{"PageUpsideDown",
                   "1 0 0 -1 0 100 cm BT /F1 10 Tf 20 30 Td (At Murphy) Tj 0 20 Td (Another line) Tj ET"},
        MirrorCase{"TopDownPage",
                   "1 0 0 -1 0 100 cm BT /F1 10 Tf 1 0 0 -1 20 30 Tm (At Murphy) Tj 0 -20 Td "
                   "(Another line) Tj ET"},
        MirrorCase{"ScaledTopDownWords",
                   "0.5 0 0 -0.5 0 100 cm BT /F1 20 Tf 1 0 0 -1 40 60 Tm [(A) 20 (t M) 10 "
                   "(urphy)] TJ 0 -40 Td [(A)(nother) -300 (line)] TJ ET"},
        MirrorCase{"TextUpsideDown", "BT /F1 10 Tf 1 0 0 -1 20 70 Tm (At Murphy) Tj 0 20 Td (Another line) Tj ET"},
        MirrorCase{"PageLeftRightKerned",
                   "-2 0 0 2 200 0 cm BT /F1 5 Tf 10 35 Td [(A) 30 (t M) 20 (urphy)] TJ 0 -10 Td "
                   "[(A) -20 (nother) -300 (line)] TJ ET"},
        MirrorCase{"PageLeftRightGlyphByGlyph",
                   "-1 0 0 1 200 0 cm BT /F1 10 Tf 20 70 Td (A) Tj (t) Tj ( ) Tj (M) Tj (urphy) Tj ET "
                   "BT /F1 10 Tf 20 50 Td (A) Tj (nother) Tj ( line) Tj ET"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quirelet::render
