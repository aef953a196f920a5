/*
 * Checks how the graphics state becomes a Paint, how glyph outlines gather into a text clip, and
 * how an array of functions is loaded one element at a time. The paint tests write straight into
 * context.top() and then call current_paint, with false for the fill and true for the stroke. They
 * hold the state by reference, so a change between two calls shows up in the second.
 */
#include "quirelet/pdf-interpret/paint.hpp"

#include <gtest/gtest.h>

#include <vector>

// The resource fixtures name ::quirelet::testing and must be read before the interpreter fixture.
#include "resource_fixtures.hpp"
// (keep this order)
#include "interpret_fixture.hpp"
#include "quirelet/pdf-interpret/function_array.hpp"
#include "quirelet/pdf-interpret/pattern.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"

namespace quirelet::pdf_interpret {
namespace {

ColorComponents components(std::initializer_list<float> values) {
  ColorComponents out;
  for (const float v : values) out.push_back(v);
  return out;
}

// Exponential function with C0 1, C1 0 and N 1, so the result is 1 - x: 0 gives 1 and 0.25 gives
// 0.75.
SharedFunction invert() {
  const pdf_syntax::SyntaxObject f = fixtures::object_of("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>");
  return PdfFunction::from_object(f);
}

// std::get throws if the paint holds a pattern, so a wrong kind of paint fails the test at once.
const ColorPaint& colour(const Paint& paint) {
  return std::get<ColorPaint>(paint);
}

TEST(CurrentPaint, ColoursWithAndWithoutTransfer) {
  InterpreterContext context = testing::bare_context();
  GraphicsState& state = context.top();
  state.fill_color_space = ColorSpace::device_rgb();
  state.fill_components = components({1, 0, 0});
  state.fill_alpha = 0.5F;
  state.stroke_color_space = ColorSpace::device_gray();
  state.stroke_components = components({0.25F});
  state.stroke_alpha = 0.75F;

  const Paint fill = context.current_paint(false);
  EXPECT_EQ(colour(fill).color_space, state.fill_color_space) << "the state's own space, shared";
  EXPECT_EQ(colour(fill).components, components({1, 0, 0}));
  EXPECT_EQ(colour(fill).alpha, 0.5F);
  const Paint stroke = context.current_paint(true);
  EXPECT_EQ(colour(stroke).components, components({0.25F}));
  EXPECT_EQ(colour(stroke).alpha, 0.75F);

  // The inverting transfer turns (1, 0, 0) into (0, 1, 1), in a device RGB space that is not the
  // state's own object. Alpha goes through 8 bits on this route: 0.5 * 255 is 127.5, which becomes
  // 128, while without a transfer it stayed exactly 0.5.
  state.transfer = invert();
  const Paint transferred = context.current_paint(false);
  EXPECT_EQ(colour(transferred).color_space->kind(), ColorSpaceKind::DeviceRgb);
  EXPECT_NE(colour(transferred).color_space, state.fill_color_space);
  EXPECT_EQ(colour(transferred).components, components({0, 1, 1}));
  EXPECT_EQ(colour(transferred).alpha, 128.0F / 255.0F) << "alpha rounded to 8 bits, not transferred";
}

TEST(CurrentPaint, PatternSpaceWithoutPatternPaintsNothing) {
  InterpreterContext context = testing::bare_context();
  // With the Pattern space chosen but no pattern set, the caller still gets an ordinary colour
  // paint, and its zero alpha makes it invisible.
  context.top().fill_color_space = ColorSpace::pattern_default();
  const Paint paint = context.current_paint(false);
  EXPECT_EQ(colour(paint).color_space->kind(), ColorSpaceKind::DeviceGray);
  EXPECT_EQ(colour(paint).components, components({0}));
  EXPECT_EQ(colour(paint).alpha, 0.0F);
}

TEST(CurrentPaint, PatternsMoveIntoTheFormsSpace) {
  InterpreterContext context = testing::bare_context();
  // Shifts by 100 in x. A pattern matrix with the offset (10, 10) must therefore come out with
  // (110, 10).
  context.base_transforms.push_back({1, 0, 0, 1, 100, 0});
  auto shading = std::make_shared<Shading>();
  shading->bbox = Path{path_el::MoveTo{{0, 0}}, path_el::LineTo{{1, 1}}, path_el::ClosePath{}};
  const SharedFunction own = invert();
  auto pattern = std::make_shared<Pattern>(Pattern{ShadingPattern{own, shading, {2, 0, 0, 2, 10, 10}, 1.0F}});
  GraphicsState& state = context.top();
  state.fill_pattern = pattern;
  state.fill_color_space = ColorSpace::device_rgb();  // a pattern wins whatever the space
  state.transfer = invert();

  const Paint paint = context.current_paint(false);
  const auto& painted = std::get<std::shared_ptr<Pattern>>(paint);
  const ShadingPattern& result = std::get<ShadingPattern>(painted->kind);
  EXPECT_EQ(result.matrix, (Matrix{2, 0, 0, 2, 110, 10}));
  EXPECT_EQ(std::get<SharedFunction>(result.transfer), std::get<SharedFunction>(state.transfer))
      << "the state's transfer replaces the pattern's";
  ASSERT_TRUE(result.shading->bbox.has_value());
  // The box is mapped by the combined matrix: x is 2 * 1 + 110 = 112 and y is 2 * 1 + 10 = 12.
  EXPECT_EQ((*result.shading->bbox)[1], PathElement(path_el::LineTo{{112, 12}}));
  EXPECT_EQ((*shading->bbox)[1], PathElement(path_el::LineTo{{1, 1}})) << "the state's shading is unchanged";
  // The state goes on holding this pattern for later paints. If current_paint changed it in place,
  // the next call would add the shift again and give 210.
  EXPECT_EQ(std::get<ShadingPattern>(pattern->kind).matrix, (Matrix{2, 0, 0, 2, 10, 10}));

  // A default TransferFunctions value replaces nothing, so the function the pattern was built with
  // comes through.
  state.transfer = TransferFunctions{};
  const Paint kept_paint = context.current_paint(false);
  const auto& kept = std::get<std::shared_ptr<Pattern>>(kept_paint);
  EXPECT_EQ(std::get<SharedFunction>(std::get<ShadingPattern>(kept->kind).transfer), own);

  // Pattern holds a tiling through a shared pointer, so copying the Pattern alone would still
  // share the matrix. The tiling itself must be copied before it is moved, hence the check that
  // the two pointers differ.
  auto tiling = std::make_shared<TilingPattern>();
  tiling->matrix = {1, 0, 0, 1, 5, 5};
  state.stroke_pattern = std::make_shared<Pattern>(Pattern{tiling});
  state.transfer = invert();
  const Paint stroked_paint = context.current_paint(true);
  const auto& stroked = std::get<std::shared_ptr<Pattern>>(stroked_paint);
  const auto& copy = std::get<std::shared_ptr<TilingPattern>>(stroked->kind);
  EXPECT_NE(copy, tiling);
  EXPECT_EQ(copy->matrix, (Matrix{1, 0, 0, 1, 105, 5}));
  EXPECT_EQ(tiling->matrix, (Matrix{1, 0, 0, 1, 5, 5}));
}

TEST(TextClip, AddsMappedOutlinesWithSegments) {
  // Doubles, then shifts x by 1: the point (1, 0) lands on (3, 0).
  const Matrix scale{2, 0, 0, 2, 1, 0};
  Path clip;
  add_outline_to_text_clip(clip, Path{path_el::MoveTo{{0, 0}}, path_el::MoveTo{{1, 1}}, path_el::ClosePath{}}, scale);
  EXPECT_TRUE(clip.empty()) << "moves and a close that closes nothing";
  add_outline_to_text_clip(clip, Path{}, scale);
  EXPECT_TRUE(clip.empty());
  add_outline_to_text_clip(clip, Path{path_el::ClosePath{}, path_el::LineTo{{1, 1}}}, scale);
  EXPECT_TRUE(clip.empty()) << "an outline must begin with a move";
  const Path glyph{path_el::MoveTo{{0, 0}}, path_el::LineTo{{1, 0}}, path_el::LineTo{{1, 1}}, path_el::ClosePath{}};
  add_outline_to_text_clip(clip, glyph, scale);
  // Each glyph adds four elements, so clip[6] is the third element of the second glyph, (1, 1)
  // shifted by 10 to (11, 1).
  add_outline_to_text_clip(clip, glyph, Matrix{1, 0, 0, 1, 10, 0});
  ASSERT_EQ(clip.size(), 8U) << "two glyphs one after the other";
  EXPECT_EQ(clip[1], PathElement(path_el::LineTo{{3, 0}}));
  EXPECT_EQ(clip[6], PathElement(path_el::LineTo{{11, 1}}));
}

TEST(FunctionArray, ABrokenElementLeavesNoList) {
  const std::string good = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
  // load_next_function returns false both at the end of the array and at an element that does not
  // load. The failed flag is what tells the two apart, so a caller has to look at it after the
  // loop.
  const auto load_all = [](const std::string& text, bool& failed) {
    const pdf_syntax::SyntaxObject array = fixtures::object_of(text);
    pdf_syntax::SyntaxArrayIter iter = array.as_array()->iter();
    std::size_t loaded = 0;
    while (load_next_function(iter, failed)) ++loaded;
    return loaded;
  };
  bool failed = false;
  EXPECT_EQ(load_all("[" + good + good + good + "]", failed), 3U);
  EXPECT_FALSE(failed);
  // The count is 1, not 2: loading stops at the broken element and the good one behind it is not
  // reached.
  EXPECT_EQ(load_all("[" + good + "<< /FunctionType 9 >>" + good + "]", failed), 1U);
  EXPECT_TRUE(failed);
  // Cleared by hand, so that the failure of the previous array cannot be taken for one of the
  // empty array.
  failed = false;
  EXPECT_EQ(load_all("[]", failed), 0U);
  EXPECT_FALSE(failed);
}

}  // namespace
}  // namespace quirelet::pdf_interpret
