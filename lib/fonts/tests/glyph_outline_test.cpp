// Outlines of the compiled-in faces: curves flattened into polygons within their limits, the
// Japanese faces' glyphs and typed signatures in the script face.
#include "quirelet/fonts/glyph_outline.hpp"

#include <gtest/gtest.h>

#include <string>

#include "quirelet/fonts/arabic_face.hpp"
#include "quirelet/fonts/japanese_faces.hpp"

namespace quirelet::fonts {
namespace {

// How many points of a grid over the box fall inside the contours (even-odd rule).
int inked_points(const std::vector<Contour>& contours, double x0, double y0, double x1, double y1, int steps) {
  int inked = 0;
  for (int i = 0; i < steps; ++i) {
    for (int j = 0; j < steps; ++j) {
      // Samples the centre of each grid cell: from 0 to 1 in 40 steps, the first x is 0.0125. This
      // keeps samples off the edges of the box.
      const double x = x0 + (x1 - x0) * (i + 0.5) / steps;
      const double y = y0 + (y1 - y0) * (j + 0.5) / steps;
      bool inside = false;
      for (const Contour& c : contours) {
        // `l` trails `k` and starts at the last point, so the edge that closes the contour is
        // tested too.
        for (std::size_t k = 0, l = c.size() - 1; k < c.size(); l = k++) {
          // An edge counts only when its ends lie on different sides of y. That skips horizontal
          // edges, so the division never meets a zero height, and counts a shared vertex once.
          if ((c[k].y > y) != (c[l].y > y) && x < (c[l].x - c[k].x) * (y - c[k].y) / (c[l].y - c[k].y) + c[k].x)
            inside = !inside;
        }
      }
      inked += inside ? 1 : 0;
    }
  }
  return inked;
}

TEST(GlyphOutlineTest, CollectorFlattensCurvesAndDropsStrayContours) {
  OutlineCollector collector;
  collector.move_to(0, 0);
  collector.quad_to(50, 100, 100, 0);
  // The starting point plus eight steps along the quadratic curve.
  EXPECT_EQ(collector.current.size(), 9u);
  EXPECT_DOUBLE_EQ(collector.current.back().x, 100);
  collector.curve_to(100, 50, 50, 50, 0, 0);
  // The cubic curve adds eight more points to the same contour, 9 + 8 = 17.
  EXPECT_EQ(collector.current.size(), 17u);
  collector.move_to(5, 5);
  collector.line_to(6, 6);
  collector.finish_contour();
  EXPECT_EQ(collector.contours.size(), 1u) << "a two-point contour is dropped";
}

TEST(GlyphOutlineTest, CollectorStopsAtItsPointLimit) {
  OutlineCollector collector;
  collector.max_points = 4096;
  collector.move_to(0, 0);
  // The move counts as a point, so these 4095 lines bring the total to exactly 4096, which is
  // still allowed. The next line raises the flag and is not counted.
  for (int i = 1; i < 4096; ++i) collector.line_to(i, i % 2);
  EXPECT_FALSE(collector.too_complex);
  collector.line_to(0, 1);
  EXPECT_TRUE(collector.too_complex);
  EXPECT_EQ(collector.points, 4096u);
}

TEST(GlyphOutlineTest, JapaneseFacesGiveInkedGlyphsAndSpacesWithoutContours) {
  const auto faces = builtin_japanese_faces();
  ASSERT_FALSE(faces.empty());
  for (const JapaneseFallbackFont& face : faces) {
    const auto a = glyph_outline_for_char(face, U'\u3042');
    ASSERT_TRUE(a.has_value()) << face.family;
    EXPECT_GT(a->advance, 0);
    EXPECT_LE(a->advance, 2.0);
    EXPECT_LE(a->contours.size(), kMaxGlyphContours);
    // The grid takes 40 by 40 = 1600 samples, of which more than 100 must hit ink. A glyph that
    // merely exists but draws almost nothing fails.
    EXPECT_GT(inked_points(a->contours, 0, -0.1, a->advance, 0.9, 40), 100) << face.family;
    const auto space = glyph_outline_for_char(face, U' ');
    ASSERT_TRUE(space.has_value()) << face.family;
    EXPECT_TRUE(space->contours.empty());
    // Without ink to measure, the right edge falls back to the advance, so a space still takes up
    // room.
    EXPECT_DOUBLE_EQ(space->xmax, space->advance);
  }
  // A character the face lacks is an error, unlike a space, which succeeds without contours.
  EXPECT_EQ(glyph_outline_for_char(faces.front(), U'\U0001F600').error(), GlyphOutlineError::NoGlyph);
}

TEST(GlyphOutlineTest, BrokenFontProgramsHaveNoGlyphs) {
  // Sixty-four equal bytes carry no font header at all, so opening already fails.
  const std::vector<std::uint8_t> not_a_font(64, 0x41);
  EXPECT_FALSE(OutlineFace::open(not_a_font).has_value());
  std::vector<std::uint8_t> truncated(200, 0);
  const JapaneseFallbackFont& face = builtin_japanese_faces().front();
  // Takes the start of a real face, so the header looks right but the tables it points to are cut
  // off.
  std::copy_n(face.data.begin(), truncated.size(), truncated.begin());
  const JapaneseFallbackFont broken{"Broken", "Regular", face.scripts, truncated};
  EXPECT_FALSE(glyph_outline_for_char(broken, U'\u3042').has_value());
}

TEST(GlyphOutlineTest, ArabicGlyphIdsEndAtTheFaceGlyphCount) {
  const std::optional<OutlineFace> face = OutlineFace::open(arabic_program());
  // The Arabic face is optional in a build, so its absence skips the test instead of failing it.
  if (!face) GTEST_SKIP() << "this build has no Arabic face";
  const std::optional<std::uint16_t> count = face->maxp_glyph_count();
  ASSERT_TRUE(count);
  // The last glyph may have no outline data: it still gives an outline, without contours.
  const auto last = arabic_glyph_outline(*count - 1U);
  ASSERT_TRUE(last);
  if (last->contours.empty()) {
    EXPECT_EQ(last->xmax, last->advance);
  }
  // Ids are 16-bit, as the face's are: the first one past the face's count is the only one to refuse.
  const auto refused = arabic_glyph_outline(*count);
  // Valid ids run from 0 to count - 1, so the count itself is the first to be refused.
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), GlyphOutlineError::NoGlyph);
  const auto space = arabic_glyph_outline(embedded_font_glyph_id(U' ').value());
  ASSERT_TRUE(space);
  EXPECT_TRUE(space->contours.empty());
  EXPECT_GT(space->advance, 0);
  EXPECT_EQ(space->xmax, space->advance);
  // The counterpart to the space: a letter must come with contours, which shows that ids lead to
  // real outlines.
  const auto alef = arabic_glyph_outline(embedded_font_glyph_id(U'\u0627').value());
  ASSERT_TRUE(alef);
  EXPECT_FALSE(alef->contours.empty());
}

TEST(SignatureOutlineTest, TypedNamesAreInkedInTheScriptFace) {
  const SignatureOutline name = draw_signature_text_outlines("Jane Doe");
  ASSERT_FALSE(name.contours.empty());
  EXPECT_GT(name.width, 1.5);
  // Ascent and descent are measured from the baseline, so the descent is negative. The empty text
  // below has the same ascent, so it does not depend on the letters drawn.
  EXPECT_NEAR(name.ascent, 0.92, 0.005);
  EXPECT_NEAR(name.descent, -0.28, 0.005);
  // Here the grid has 60 by 60 = 3600 samples over the whole line box, and more than 200 must hit
  // ink.
  EXPECT_GT(inked_points(name.contours, 0, name.descent, name.width, name.ascent, 60), 200);

  const SignatureOutline empty = draw_signature_text_outlines("");
  EXPECT_TRUE(empty.contours.empty());
  EXPECT_DOUBLE_EQ(empty.width, 0);
  EXPECT_NEAR(empty.ascent, 0.92, 0.005);

  // A character the face lacks leaves no gap.
  EXPECT_DOUBLE_EQ(draw_signature_text_outlines("a\u3042b").width, draw_signature_text_outlines("ab").width);
  // Pins the length limit from both sides: 256 characters are drawn and 257 are refused. The
  // refused result has ascent 0, which tells it apart from empty text with its 0.92.
  EXPECT_FALSE(draw_signature_text_outlines(std::string(256, 'm')).contours.empty());
  const SignatureOutline too_long = draw_signature_text_outlines(std::string(257, 'm'));
  EXPECT_TRUE(too_long.contours.empty());
  EXPECT_DOUBLE_EQ(too_long.ascent, 0);
}

}  // namespace
}  // namespace quirelet::fonts
