// Text operators and text showing: where glyphs land, how the text matrix moves, render modes
// and the default font.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "interpret_fixture.hpp"

namespace quirelet::pdf_interpret {
namespace {

using testing::BareRun;

// The glyph transforms of the glyph calls, in order.
std::vector<Matrix> glyph_transforms(const std::vector<std::string>& calls) {
  std::vector<Matrix> out;
  for (const std::string& call : calls) {
    // Calls without this marker, such as clips, carry no glyph matrix and are skipped.
    const auto at = call.find(" g=[");
    if (at == std::string::npos) continue;
    Matrix m{};
    // The offset 4 steps over the marker itself. A matrix counts only when all six numbers were
    // read.
    if (std::sscanf(call.c_str() + at + 4, "%lf %lf %lf %lf %lf %lf", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]) == 6) {
      out.push_back(m);
    }
  }
  return out;
}

// For content that needs no resources; /Nope therefore resolves to no font and the default one is
// used.
std::vector<Matrix> glyphs_of(std::string_view content) {
  return glyph_transforms(BareRun(content).device.calls);
}

TEST(InterpreterText, PositioningOperators) {
  // Each matrix is that of the first glyph shown. Glyph units are thousandths, so size 12 gives a
  // scale of 0.012. The TJ number -500 at size 10 moves by 500 / 1000 * 10 = 5 to the right, or
  // 2.5 under 50 Tz. With TD, 5 -7 moves down 7 and sets the leading to 7, so T* brings y to -14
  // while x stays 5.
  const struct {
    const char* name;
    const char* content;
    Matrix first;
  } cases[] = {
      {"Tf with an unknown name selects the default font at that size",
       "BT /Nope 12 Tf (A) Tj ET",
       {0.012, 0, 0, 0.012, 0, 0}},
      {"TJ number moves left by n/1000 of the size", "BT /Nope 10 Tf [-500] TJ (A) Tj ET", {0.01, 0, 0, 0.01, 5, 0}},
      {"horizontal scaling scales the TJ move and the glyph",
       "BT /Nope 10 Tf 50 Tz [-500] TJ (A) Tj ET",
       {0.005, 0, 0, 0.01, 2.5, 0}},
      {"TL then T* moves down a line", "BT /Nope 10 Tf 10 TL T* (A) Tj ET", {0.01, 0, 0, 0.01, 0, -10}},
      {"TD sets the leading", "BT /Nope 10 Tf 5 -7 TD T* (A) Tj ET", {0.01, 0, 0, 0.01, 5, -14}},
      {"Tm sets both matrices", "BT /Nope 10 Tf 2 0 0 2 30 40 Tm (A) Tj ET", {0.02, 0, 0, 0.02, 30, 40}},
      {"rise lifts the glyph", "BT /Nope 10 Tf 3 Ts (A) Tj ET", {0.01, 0, 0, 0.01, 0, 3}},
      {"BT resets the text matrix", "BT /Nope 10 Tf 5 5 Td ET BT (A) Tj ET", {0.01, 0, 0, 0.01, 0, 0}},
      {"empty string leaves the matrix", "BT /Nope 10 Tf () Tj (A) Tj ET", {0.01, 0, 0, 0.01, 0, 0}},
      {"quote moves to the next line first", "BT /Nope 10 Tf 10 TL (A) ' ET", {0.01, 0, 0, 0.01, 0, -10}},
      {"double quote sets the spacings and moves", "BT /Nope 10 Tf 10 TL 1 2 (A) \" ET", {0.01, 0, 0, 0.01, 0, -10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Matrix> glyphs = glyphs_of(c.content);
    // Fatal, because the first element is read below.
    ASSERT_FALSE(glyphs.empty());
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(glyphs[0][i], c.first[i], 1e-9) << i;
  }
}

TEST(InterpreterText, AdvancesAndSpacing) {
  const std::vector<Matrix> plain = glyphs_of("BT /Nope 10 Tf (AA) Tj ET");
  ASSERT_EQ(plain.size(), 2u);
  // Element 4 is the x translation. The first glyph sits at 0, so the second one's x is the
  // advance of A at size 10.
  const double width = plain[1][4];
  EXPECT_GT(width, 0);
  // Character spacing is added after every code, scaled horizontally.
  const std::vector<Matrix> spaced = glyphs_of("BT /Nope 10 Tf 2 Tc 50 Tz (AA) Tj ET");
  ASSERT_EQ(spaced.size(), 2u);
  // The spacing is added before the scaling, so its 2 units are halved along with the width.
  EXPECT_NEAR(spaced[1][4], (width + 2) * 0.5, 1e-4);
  // Word spacing applies to the one-byte code 32 only.
  const std::vector<Matrix> words = glyphs_of("BT /Nope 10 Tf ( A) Tj ET");
  const std::vector<Matrix> wide = glyphs_of("BT /Nope 10 Tf 5 Tw ( A) Tj ET");
  ASSERT_EQ(words.size(), 2u);
  ASSERT_EQ(wide.size(), 2u);
  // The leading space takes the extra 5, and the A behind it moves by that amount.
  EXPECT_NEAR(wide[1][4] - words[1][4], 5, 1e-4);
  // TJ numbers ignore character spacing.
  const std::vector<Matrix> adjusted = glyphs_of("BT /Nope 10 Tf 3 Tc [(A) 1000 (A)] TJ ET");
  ASSERT_EQ(adjusted.size(), 2u);
  // The first A advances by its width and 3 of character spacing, then 1000 moves back by 1000 /
  // 1000 * 10 = 10. If the number also took the spacing, the result would be 3 larger.
  EXPECT_NEAR(adjusted[1][4], width + 3 - 10, 1e-4);
}

TEST(InterpreterText, RenderModes) {
  // Expected call names in order. Mode 2 fills before it strokes, mode 3 still reports the glyph
  // to the device, and mode 7 reports no glyph and only clips. The pop_clip at the end comes from
  // the restore that closes the stream.
  const struct {
    const char* mode;
    std::vector<std::string> kinds;
  } cases[] = {
      {"0", {"fill_glyph"}},
      {"1", {"stroke_glyph"}},
      {"2", {"fill_glyph", "stroke_glyph"}},
      {"3", {"invisible_glyph"}},
      // Clipping modes add the glyph's outline to the text clip, which ET applies.
      {"4", {"fill_glyph", "push_clip", "pop_clip"}},
      {"6", {"fill_glyph", "stroke_glyph", "push_clip", "pop_clip"}},
      {"7", {"push_clip", "pop_clip"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const BareRun run(std::string("BT /Nope 10 Tf ") + c.mode + " Tr (A) Tj ET");
    std::vector<std::string> kinds;
    // The name is the text before the first space. A call without a space, such as pop_clip, is
    // kept whole, since find then returns npos.
    for (const std::string& call : run.device.calls) kinds.push_back(call.substr(0, call.find(' ')));
    EXPECT_EQ(kinds, c.kinds);
  }
}

TEST(InterpreterText, DefaultFontRules) {
  // Tj and TJ install the default font when no Tf came before; ' and " show nothing without a
  // font, and show in the font an earlier Tj or TJ installed.
  const std::pair<const char*, std::size_t> cases[] = {
      {"BT (A) Tj ET", 1},
      {"BT [(A)] TJ ET", 1},
      {"BT (A) ' ET", 0},
      {"BT 0 0 (A) \" ET", 0},
      {"BT () Tj (A) ' ET", 1},
      {"BT [] TJ 0 0 (A) \" ET", 1},
      {"BT (A) ' (B) ' (C) Tj ET", 1},
      {"BT /Nope 10 Tf (A) ' ET", 1},
  };
  // The glyph count shows whether a font was in place. An empty string or array draws nothing
  // itself but still installs the default font for the quote operator after it.
  for (const auto& [content, glyphs] : cases) EXPECT_EQ(glyphs_of(content).size(), glyphs) << content;
  // The default font standing in for another font draws no string with high bytes, but still
  // advances over it.
  const std::vector<Matrix> after = glyphs_of("BT /Nope 10 Tf (\351A) Tj (A) Tj ET");
  // An octal escape ends after three digits, so the first string is the byte 0xE9 followed by A.
  // Its plain A is dropped along with the high byte; the one glyph left belongs to the second
  // string, and its positive x shows that the first was advanced over.
  ASSERT_EQ(after.size(), 1u);
  EXPECT_GT(after[0][4], 0);
}

TEST(InterpreterText, GlyphsCarryTheFillPaintAndTheCtm) {
  const BareRun run("2 0 0 2 0 0 cm 1 0 0 rg BT /Nope 10 Tf (A) Tj ET");
  ASSERT_EQ(run.device.calls.size(), 1u);
  // The current matrix is passed beside the glyph's own matrix rather than multiplied into it, and
  // the colour is the one set by rg. Code 65 is the character A.
  EXPECT_NE(run.device.calls[0].find("ctm=[2 0 0 2 0 0] rgb(1 0 0)a1"), std::string::npos);
  EXPECT_NE(run.device.calls[0].find("code=65"), std::string::npos);
}

// Hiding suppresses the drawing but not the movement of the text matrix; otherwise visible text
// after a hidden layer would shift to the left.
TEST(InterpreterText, HiddenTextStillAdvances) {
  const testing::PageRun run("<< /Properties << /H 4 0 R >> >>", "BT /Nope 10 Tf /OC /H BDC (A) Tj EMC (A) Tj ET",
                             {"<< /Type /OCG /Name (h) >>"}, InterpreterSettings::make_default(),
                             "/OCProperties << /OCGs [4 0 R] /D << /OFF [4 0 R] >> >>");
  const std::vector<Matrix> shown = glyph_transforms(run.device.calls);
  const std::vector<Matrix> both = glyphs_of("BT /Nope 10 Tf (AA) Tj ET");
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(both.size(), 2u);
  // Compared exactly, without a tolerance: the visible A must stand just where the second A stands
  // when nothing is hidden.
  EXPECT_EQ(shown[0], both[1]);
}

TEST(InterpreterText, Type3GlyphsAreCapturedForLater) {
  const testing::PageRun run(
      "<< /Font << /T 4 0 R >> >>", "BT /T 10 Tf (AA) Tj ET",
      {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
       "/CharProcs << /a 5 0 R >> /Encoding << /Differences [65 /a] >> /FirstChar 65 /LastChar 65 /Widths [500] >>",
       "stream:|0 0 1000 1000 re f"});
  // Two glyph calls and no separate fill: the rectangle painted by the glyph's stream does not
  // reach the device while the text is shown.
  ASSERT_EQ(run.device.calls.size(), 2u);
  EXPECT_TRUE(run.device.calls[0].starts_with("fill_glyph type3 code=65 depth=1"));
  const std::vector<Matrix> glyphs = glyph_transforms(run.device.calls);
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_NEAR(glyphs[1][4], 5, 1e-6);  // 500 glyph units at 0.001 and size 10
}

}  // namespace
}  // namespace quirelet::pdf_interpret

namespace quirelet::pdf_interpret {
namespace {

TEST(InterpreterText, EndTextTurnsTheTextClipIntoOneClip) {
  InterpreterContext context = testing::bare_context();
  testing::RecordingDevice device;
  // The text clip is held in user space and taken through this matrix when ET applies it, so the
  // point (5, 1) arrives at the device as (10, 2).
  context.top().ctm = Matrix{2, 0, 0, 2, 0, 0};
  context.top().text_clip =
      Path{path_el::MoveTo{{1, 1}}, path_el::LineTo{{5, 1}}, path_el::LineTo{{1, 5}}, path_el::ClosePath{}};
  // Run in place there is no restore at the end, so the push stands without a matching pop.
  testing::run_in_place(context, device, "ET");
  EXPECT_EQ(device.calls, std::vector<std::string>{"push_clip nz [M 2 2 L 10 2 L 2 10 Z]"});
  EXPECT_TRUE(context.top().text_clip.empty());
  // Moves alone make no clip, but the accumulated path is still emptied.
  context.top().text_clip = Path{path_el::MoveTo{{1, 1}}, path_el::ClosePath{}};
  testing::run_in_place(context, device, "BT ET");
  // Still the one call from the first ET.
  EXPECT_EQ(device.calls.size(), 1u);
  EXPECT_TRUE(context.top().text_clip.empty());
}

}  // namespace
}  // namespace quirelet::pdf_interpret
