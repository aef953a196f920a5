/*
 * Interprets short content streams against a small in-memory document and examines the patterns
 * that reach the device. The PatternRun constructor does the whole run: it builds the document,
 * looks up the resources, interprets the content and leaves one paint and one path per painting
 * call in the device. Tests then ask for paint i as a tiling or a shading, where a null pointer
 * means that there is no such paint or that it is of another kind. Object numbers tie the strings
 * together, so the order of the bodies matters.
 */
#include "quirelet/pdf-interpret/pattern.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The fixtures name the shared test helpers before the interpreter's own testing namespace exists.
#include "resource_fixtures.hpp"
// clang-format off
#include "quirelet/pdf-interpret/interpret_content.hpp"
#include "recording_device.hpp"
// clang-format on

namespace quirelet::pdf_interpret {
namespace {

using fixtures::TestDocument;

const std::string kGrayRamp = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
// Refers to its function as object 3, the number PatternRun::bodies gives the gray ramp, so it
// works only in a document built that way.
const std::string kAxial =
    "<< /ShadingType 2 /ColorSpace /DeviceGray /Function 3 0 R /Coords [0 0 1 0] /BBox [0 0 4 4] >>";

// Records the paint and path of every fill and stroke besides the text of the recording device.
struct PaintDevice : testing::RecordingDevice {
  // Holds copies, and a copied pattern paint shares ownership of its pattern, so both lists stay
  // readable after the interpreter context is gone. Entry i of paints belongs to entry i of paths.
  std::vector<Paint> paints;
  std::vector<Path> paths;
  void fill_path(const Path& path, const Matrix& ctm, const Paint& paint, FillRule rule) {
    RecordingDevice::fill_path(path, ctm, paint, rule);
    paints.push_back(paint);
    paths.push_back(path);
  }
  void stroke_path(const Path& path, const Matrix& ctm, const Paint& paint, const StrokeProps& stroke) {
    RecordingDevice::stroke_path(path, ctm, paint, stroke);
    paints.push_back(paint);
    paths.push_back(path);
  }
};

// Object 1 is the page's resource dictionary, object 2 the pattern or shading under test, 3 a
// gray ramp function, further objects as given; `content` runs on a 100 x 100 page.
struct PatternRun {
  // Declared before the device and so destroyed after it. It outlives the run because a recorded
  // pattern may still look up its resources, as the get_pattern check below does.
  TestDocument document;
  PaintDevice device;

  PatternRun(const std::string& resources, const std::string& object, const std::string& content,
             const std::vector<std::string>& more = {})
      : document(bodies(resources, object, more)) {
    const SyntaxObject dict = document.object(1);
    // A resources body that is not a dictionary gives a chain without resources.
    const pdf_syntax::SyntaxResources chain(dict.as_dict() ? std::optional(*dict.as_dict()) : std::nullopt,
                                            std::nullopt, document.document().context());
    InterpreterContext context(kIdentityMatrix, Rect{0, 0, 100, 100}, InterpreterCache::create(),
                               document.document().xref(), InterpreterSettings::make_default());
    interpret_content(quirelet::testing::bytes(content), chain, context, device);
  }

  static std::vector<std::string> bodies(const std::string& resources, const std::string& object,
                                         const std::vector<std::string>& more) {
    // An object's number is its position here plus one, so the first entry of `more` is object 4
    // and the second is object 5.
    std::vector<std::string> all{resources, object, kGrayRamp};
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }

  // Gives null for an index past the last paint and for a plain colour. The pointer is owned by
  // the recorded paint, so it must not be used after the PatternRun is gone.
  [[nodiscard]] const Pattern* pattern(std::size_t i) const {
    if (i >= device.paints.size()) return nullptr;
    const auto* held = std::get_if<std::shared_ptr<Pattern>>(&device.paints[i]);
    return held != nullptr ? held->get() : nullptr;
  }
  [[nodiscard]] const TilingPattern* tiling(std::size_t i) const {
    const Pattern* p = pattern(i);
    if (p == nullptr) return nullptr;
    const auto* held = std::get_if<std::shared_ptr<TilingPattern>>(&p->kind);
    return held != nullptr ? held->get() : nullptr;
  }
  [[nodiscard]] const ShadingPattern* shading(std::size_t i) const {
    const Pattern* p = pattern(i);
    return p != nullptr ? std::get_if<ShadingPattern>(&p->kind) : nullptr;
  }
};

// P0 is always the object under test, while P1 needs a pattern as the first entry of `more`. The
// stroke and fill alphas differ, 0.3 and 0.6, so a test can tell which one was taken. CS0 is a
// Pattern space over RGB, for patterns that take their colour from the scn operands.
const std::string kPatternResources =
    "<< /Pattern << /P0 2 0 R /P1 4 0 R >> /ExtGState << /A << /CA 0.3 /ca 0.6 >> >> "
    "/ColorSpace << /CS0 [/Pattern /DeviceRGB] >> /Shading << /S0 2 0 R >> >>";

// The length is taken from the data, 12 bytes here, so the content can be edited without breaking
// the stream.
std::string tiling_stream(const std::string& entries) {
  const std::string data = "0 0 1 1 re f";
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

TEST(TilingPatternLoad, AcceptsOrRefusesByItsEntries) {
  struct Case {
    std::string entries;
    std::optional<bool> colored;  // none: no pattern
  };
  // A step is judged by its size without its sign: -10 is accepted, while -0.0039 and 0.00390625,
  // which is exactly 1/256, are too small. Box corners may come in either order, but a box without
  // height is refused. A PaintType other than 1 counts as uncoloured, yet leaving it out refuses
  // the pattern. The PatternType entry of a stream does not stop it from loading as a tiling.
  const std::vector<Case> cases{
      {"/BBox [0 0 10 10] /XStep 10 /YStep 10 /PaintType 1", true},
      {"/BBox [0 0 10 10] /XStep 0.001 /YStep 10 /PaintType 1", std::nullopt},
      {"/BBox [0 0 10 10] /XStep -0.0039 /YStep 10 /PaintType 1", std::nullopt},
      {"/BBox [0 0 10 10] /XStep 10 /YStep 0.00390625 /PaintType 1", std::nullopt},
      {"/BBox [0 0 10 10] /XStep -10 /YStep 10 /PaintType 1", true},
      {"/BBox [0 0 10 0] /XStep 10 /YStep 10 /PaintType 1", std::nullopt},
      {"/BBox [10 10 0 0] /XStep 10 /YStep 10 /PaintType 1", true},
      {"/BBox [10 0 0 10] /XStep 10 /YStep 10 /PaintType 1", true},
      {"/BBox [0 0 10 10] /XStep 10 /YStep 10 /PaintType 2", false},
      {"/BBox [0 0 10 10] /XStep 10 /YStep 10 /PaintType 7", false},
      {"/BBox [0 0 10 10] /XStep 10 /YStep 10", std::nullopt},
      {"/XStep 10 /YStep 10 /PaintType 1", std::nullopt},
      {"/BBox [0 0 10 10] /YStep 10 /PaintType 1", std::nullopt},
      {"/BBox [0 0 10 10] /XStep 5 0 R /YStep 10 /PaintType 1", true},
      {"/BBox [0 0 10 10] /XStep 10 /YStep (x) /PaintType 1", std::nullopt},
      {"/PatternType 2 /BBox [0 0 10 10] /XStep 10 /YStep 10 /PaintType 1", true},
  };
  for (const Case& c : cases) {
    // The extra bodies are objects 4 and 5. The number 12 is what the case with /XStep 5 0 R
    // resolves to.
    const PatternRun run(kPatternResources, tiling_stream(c.entries), "/Pattern cs /P0 scn 0 0 1 1 re f",
                         {"<< >>", "12"});
    const TilingPattern* tiling = run.tiling(0);
    ASSERT_EQ(tiling != nullptr, c.colored.has_value()) << c.entries;
    if (tiling != nullptr) {
      EXPECT_EQ(tiling->is_colored, *c.colored) << c.entries;
    }
  }
}

TEST(TilingPatternLoad, CapturesColoursAlphasAndPlace) {
  const std::string entries = "/BBox [0 0 10 10] /XStep 10 /YStep 12 /PaintType 2 /Matrix [2 0 0 2 5 5]";
  // Both patterns have the same stream text but are set with different colours, red for P0 and
  // green for P1. Since they are uncoloured, each must capture the operands that its own scn was
  // given.
  const PatternRun run(kPatternResources, tiling_stream(entries),
                       "/A gs 0.5 0 0 RG /CS0 cs 1 0 0 /P0 scn 0 0 1 1 re f 0 1 0 /P1 scn 0 0 1 1 re f",
                       {tiling_stream(entries)});
  const TilingPattern* first = run.tiling(0);
  const TilingPattern* second = run.tiling(1);
  ASSERT_TRUE(first != nullptr && second != nullptr);
  EXPECT_EQ(first->fill_color.color_space->kind(), ColorSpaceKind::DeviceRgb);
  ASSERT_EQ(first->fill_color.components.size(), 3U);
  EXPECT_EQ(first->fill_color.components[0], 1.0F);
  EXPECT_FLOAT_EQ(first->fill_color.alpha, 0.6F);
  EXPECT_EQ(first->stroke_color.color_space->kind(), ColorSpaceKind::DeviceGray);
  ASSERT_EQ(first->stroke_color.components.size(), 3U);
  EXPECT_EQ(first->stroke_color.components[0], 0.5F);
  EXPECT_FLOAT_EQ(first->stroke_color.alpha, 0.3F);
  EXPECT_EQ(second->fill_color.components[1], 1.0F);
  EXPECT_EQ(first->bbox, (Rect{0, 0, 10, 10}));
  EXPECT_EQ(first->x_step, 10.0F);
  EXPECT_EQ(first->y_step, 12.0F);
  EXPECT_EQ(first->matrix, (Matrix{2, 0, 0, 2, 5, 5}));
  // The rectangle handed to the interpreter context, as the content sets no clip of its own.
  EXPECT_EQ(first->clip_rect, (Rect{0, 0, 100, 100}));
  EXPECT_EQ(first->depth, 1U);
  // The keys agree although the object numbers and the captured colours differ, so the key alone
  // does not tell two tints of one tiling apart.
  EXPECT_EQ(first->cache_key, second->cache_key);
  EXPECT_NE(first->cache_key, ShadingKey{0});
  EXPECT_TRUE(first->resources.get_pattern(quirelet::testing::bytes("P1")).has_value());
}

TEST(ShadingPatternLoad, TakesTheFillAlphaAndIgnoresExtGState) {
  struct Case {
    std::string pattern;
    bool loads;
  };
  // Object 4 is the axial shading. The refused rows give a number, a reference to an object that
  // does not exist, no Shading entry at all, and an array where a dictionary is needed.
  const std::vector<Case> cases{
      {"<< /PatternType 2 /Shading 4 0 R /Matrix [2 0 0 2 5 5] >>", true},
      {"<< /PatternType 2 /Shading 4 0 R /Matrix [2 0 0 2 5 5] /ExtGState << /CA 0.1 /ca 0.1 >> >>", true},
      {"<< /PatternType 2 /Shading 7 /Matrix [2 0 0 2 5 5] >>", false},
      {"<< /PatternType 2 /Shading 40 0 R >>", false},
      {"<< /PatternType 2 >>", false},
      {"[/Nothing]", false},
  };
  for (const Case& c : cases) {
    // The pattern is set for stroking and painted by S, yet the opacity expected below is the fill
    // alpha 0.6, not the stroke alpha 0.3. The 0.1 in the pattern's own ExtGState must not appear
    // either.
    const PatternRun run(kPatternResources, c.pattern, "/A gs /P0 SCN 0 0 m 1 1 l S", {kAxial});
    const ShadingPattern* pattern = run.shading(0);
    ASSERT_EQ(pattern != nullptr, c.loads) << c.pattern;
    if (pattern != nullptr) {
      EXPECT_FLOAT_EQ(pattern->opacity, 0.6F) << c.pattern;
      EXPECT_EQ(pattern->matrix, (Matrix{2, 0, 0, 2, 5, 5})) << c.pattern;
      ASSERT_TRUE(pattern->shading && pattern->shading->geometry);
      EXPECT_TRUE(std::holds_alternative<shading_geometry::RadialAxial>(*pattern->shading->geometry));
    }
  }
}

TEST(ShadingPatternLoad, CombinesItsMatrixWithTheFormItIsSetIn) {
  // The form has no resources of its own, so P0 is found through the page, and the Pattern space
  // chosen before Do still holds inside it.
  const std::string form =
      "<< /Subtype /Form /BBox [0 0 100 100] /Matrix [1 0 0 1 10 20] /Length 22 >>\nstream\n"
      "/P0 scn 0 0 1 1 re f\n\nendstream";
  const PatternRun run("<< /Pattern << /P0 2 0 R >> /XObject << /F 5 0 R >> >>",
                       "<< /Shading 4 0 R /Matrix [2 0 0 2 5 5] >>", "/Pattern cs /F Do", {kAxial, form});
  const ShadingPattern* pattern = run.shading(0);
  ASSERT_NE(pattern, nullptr);
  // The pattern's offset (5, 5) plus the form's (10, 20) gives (15, 25). The form only shifts, so
  // the scale stays 2.
  EXPECT_EQ(pattern->matrix, (Matrix{2, 0, 0, 2, 15, 25}));
  // The bounding box reaches the device already mapped by that matrix.
  ASSERT_TRUE(pattern->shading->bbox.has_value());
  // The shading's box [0 0 4 4] doubles to 8 x 8 and moves by (15, 25), giving 15 to 23 in x and
  // 25 to 33 in y.
  EXPECT_EQ(path_to_rect(*pattern->shading->bbox), (Rect{5 + 10, 5 + 20, 13 + 10, 13 + 20}));
}

TEST(ShadingOperator, FillsTheClipBoundsWithTheShading) {
  struct Case {
    std::string content;
    std::optional<Rect> area;  // in user space; none: nothing painted
    Matrix matrix = kIdentityMatrix;
  };
  // The rectangle is given in user space: under a scale of 2 the page of 100 units is 50 wide. The
  // shading's own 4 x 4 box does not shrink it. S1 has three Coords numbers where an axial shading
  // needs four, so it paints nothing, just like a missing name.
  const std::vector<Case> cases{
      {"/S0 sh", Rect{0, 0, 100, 100}},
      {"2 0 0 2 0 0 cm /S0 sh", Rect{0, 0, 50, 50}, Matrix{2, 0, 0, 2, 0, 0}},
      {"10 10 20 20 re W n /S0 sh", Rect{10, 10, 30, 30}},
      {"/Missing sh", std::nullopt},
      {"/S1 sh", std::nullopt},
  };
  for (const Case& c : cases) {
    const PatternRun run("<< /Shading << /S0 2 0 R /S1 4 0 R >> /ExtGState << /A << /ca 0.25 >> >> >>", kAxial,
                         "/A gs " + c.content + " 0 0 1 1 re f",
                         {"<< /ShadingType 2 /ColorSpace /DeviceGray /Function 3 0 R /Coords [0 0 0] >>"});
    const std::size_t fills = run.device.paints.size();
    // The plain fill at the end of the content adds one paint, so a painted shading makes two.
    // Asserting the count first also keeps back() and paths[0] below within bounds.
    ASSERT_EQ(fills, c.area ? 2U : 1U) << c.content;
    // The state is restored afterwards: the next fill paints the plain colour again.
    EXPECT_TRUE(std::holds_alternative<ColorPaint>(run.device.paints.back())) << c.content;
    if (!c.area) continue;
    EXPECT_EQ(path_to_rect(run.device.paths[0]), c.area) << c.content;
    const ShadingPattern* pattern = run.shading(0);
    ASSERT_NE(pattern, nullptr) << c.content;
    EXPECT_EQ(pattern->matrix, c.matrix) << c.content;
    EXPECT_FLOAT_EQ(pattern->opacity, 0.25F) << c.content;
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret
