/*
 * Applies extended graphics state dictionaries to an interpreter context and checks the state that
 * results. Simple entries go through a helper that starts from a fresh context, can preset values
 * first, and returns a copy of the top state. Presets matter because a bad entry may either reset
 * a value or leave the earlier one alone, and a fresh state could not tell the two apart. Soft
 * masks need indirect objects, so their test applies numbered dictionaries of one document to a
 * context that lives across the steps. The last test covers the default line and colour state.
 */
#include "quirelet/pdf-interpret/graphics_state_params.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// The resource fixtures name ::quirelet::testing and must be read before the interpreter fixture.
#include "resource_fixtures.hpp"
// (keep this order)
#include "interpret_fixture.hpp"
#include "quirelet/pdf-interpret/line_colour_state.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"

namespace quirelet::pdf_interpret {
namespace {

using fixtures::object_of;

// 1 - x on one input.
constexpr std::string_view kInvert = "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>";

// Copies the dash lengths into a vector, so they compare with the expected list in one step and
// print in full on failure.
std::vector<float> dashes(const GraphicsState& state) {
  return {state.dash_array.items().begin(), state.dash_array.items().end()};
}

// Applies `entries` (the inside of a dictionary) to a fresh context's state.
GraphicsState applied(std::string_view entries, const std::function<void(GraphicsState&)>& before = nullptr) {
  InterpreterContext context = testing::bare_context();
  // Presets must go in before the dictionary is applied: a value that is still there afterwards
  // shows that the entry was ignored.
  if (before) before(context.top());
  const std::string text = "<< " + std::string(entries) + " >>";
  const pdf_syntax::SyntaxObject dict = object_of(text);
  EXPECT_NE(dict.as_dict(), nullptr);
  apply_ext_gstate(*dict.as_dict(), context, pdf_syntax::SyntaxResources());
  return context.top();
}

TEST(ExtGState, LineParametersAndAlphas) {
  const GraphicsState fresh = applied("");
  EXPECT_EQ(fresh.line_width, 1.0F);
  EXPECT_EQ(fresh.line_cap, LineCap::Butt);
  EXPECT_TRUE(fresh.dash_array.empty());

  // Key case matters: /CA is the stroke alpha and /ca the fill alpha. Keys such as /Type sit among
  // the others without disturbing them.
  const GraphicsState set = applied("/LW 2.5 /ML 3 /CA 2 /ca -1 /LC 1.7 /LJ 2 /Type /ExtGState /OP true");
  EXPECT_EQ(set.line_width, 2.5F);
  EXPECT_EQ(set.miter_limit, 3.0F);
  EXPECT_EQ(set.stroke_alpha, 2.0F) << "no range is enforced";
  EXPECT_EQ(set.fill_alpha, -1.0F);
  EXPECT_EQ(set.line_cap, LineCap::Round) << "1.7 truncates to 1";
  EXPECT_EQ(set.line_join, LineJoin::Bevel);

  // Starts from Round, because Butt and Miter are the defaults: on a fresh state, a reset to them
  // would look the same as no change.
  const auto round_caps = [](GraphicsState& s) {
    s.line_cap = LineCap::Round;
    s.line_join = LineJoin::Round;
  };
  // A number outside 0 to 2 is not ignored but sets the default style, so 5 and -1 turn Round into
  // Butt and 7 gives Miter. A value that isn't a number leaves the earlier style in place.
  EXPECT_EQ(applied("/LC 5 /LJ 7", round_caps).line_cap, LineCap::Butt);
  EXPECT_EQ(applied("/LC -1", round_caps).line_cap, LineCap::Butt);
  EXPECT_EQ(applied("/LJ 7", round_caps).line_join, LineJoin::Miter);
  EXPECT_EQ(applied("/LC /Round /LW /Wide", round_caps).line_cap, LineCap::Round) << "a name is ignored";
  EXPECT_EQ(applied("/LW /Wide").line_width, 1.0F);
  // The first key has the byte FF between L and W, and the second ends in a space. Neither may be
  // taken for /LW, so the width stays 1.
  EXPECT_EQ(applied("/L#FFW 3 /LW#20 4").line_width, 1.0F) << "keys that are not LW, UTF-8 or not";
}

TEST(ExtGState, DashArrays) {
  struct DashCase {
    std::string_view name;
    std::string_view entry;
    std::vector<float> want;
    float phase;
  };
  // The value 9 appears in no case's entry, so finding it afterwards means that both the array and
  // the phase were left alone.
  const auto preset = [](GraphicsState& s) {
    s.dash_array.push_back(9);
    s.dash_phase = 9;
  };
  // An entry takes effect as a whole or not at all: with the phase missing, even a valid array is
  // dropped. Inside the array, a zero of either sign becomes 0.01, a negative length is kept, and
  // reading stops at the first non-number, so [4 /x 5] leaves just 4.
  const DashCase cases[] = {
      {"zero lengths become hairlines", "/D [[3 0 2] 1]", {3, 0.01F, 2}, 1},
      {"negative zero too", "/D [[-0.0 -2] 0]", {0.01F, -2}, 0},
      {"empty: solid", "/D [[] 0]", {}, 0},
      {"stops at a non-number", "/D [[4 /x 5] 0]", {4}, 0},
      {"first element not an array", "/D [3 0]", {9}, 9},
      {"no phase", "/D [[3]]", {9}, 9},
      {"not an array", "/D 5", {9}, 9},
  };
  for (const DashCase& c : cases) {
    SCOPED_TRACE(c.name);
    const GraphicsState state = applied(c.entry, preset);
    EXPECT_EQ(dashes(state), c.want);
    EXPECT_EQ(state.dash_phase, c.phase);
  }
}

TEST(ExtGState, BlendModes) {
  // Screen as the starting mode shows that an unknown name or a number sets Normal instead of
  // keeping the earlier mode.
  const auto screen = [](GraphicsState& s) { s.blend_mode = BlendMode::Screen; };
  EXPECT_EQ(applied("/BM /Multiply").blend_mode, BlendMode::Multiply);
  EXPECT_EQ(applied("/BM /Compatible", screen).blend_mode, BlendMode::Normal);
  EXPECT_EQ(applied("/BM /Foo", screen).blend_mode, BlendMode::Normal);
  EXPECT_EQ(applied("/BM 5", screen).blend_mode, BlendMode::Normal);
  // In an array the first known name wins, so Foo is skipped and Screen is never reached. If no
  // name is known, the result is Normal.
  EXPECT_EQ(applied("/BM [/Foo /Multiply /Screen]").blend_mode, BlendMode::Multiply);
  EXPECT_EQ(applied("/BM [/Foo /Bar]", screen).blend_mode, BlendMode::Normal);
  EXPECT_EQ(applied("/BM [/Foo 3 /Screen]").blend_mode, BlendMode::Normal) << "the scan ends at a non-name";
  EXPECT_EQ(parse_blend_mode("Luminosity"), BlendMode::Luminosity);
  // The parser itself reports an unknown name as no value, and names are case-sensitive. Turning
  // that into Normal happens when the dictionary is applied.
  EXPECT_EQ(parse_blend_mode("multiply"), std::nullopt);
}

// The variant's index tells the cases apart: 0 is no function, 1 a single function and 2 a set of
// four. Tests that start from index 1 tell a cleared transfer, index 0, from an ignored entry,
// index 1.
TEST(ExtGState, TransferFunctions) {
  const auto with_one = [](GraphicsState& s) {
    const pdf_syntax::SyntaxObject f = object_of(kInvert);
    s.transfer = PdfFunction::from_object(f);
  };
  const std::string invert(kInvert);
  EXPECT_EQ(applied("/TR " + invert).transfer.index(), 1U);
  EXPECT_EQ(applied("/TR [" + invert + invert + invert + invert + "]").transfer.index(), 2U);
  // Any name clears the transfer, not just the two the PDF format defines.
  for (const std::string_view name : {"/Identity", "/Default", "/Anything"}) {
    EXPECT_EQ(applied("/TR " + std::string(name), with_one).transfer.index(), 0U) << name;
  }
  // An array needs four functions that all load. Otherwise the entry is dropped whole and the
  // earlier function stays.
  EXPECT_EQ(applied("/TR [" + invert + invert + invert + "]", with_one).transfer.index(), 1U) << "three functions";
  EXPECT_EQ(applied("/TR [" + invert + invert + invert + "<< /FunctionType 7 >>]", with_one).transfer.index(), 1U)
      << "one of four fails";
  EXPECT_EQ(applied("/TR 5", with_one).transfer.index(), 1U);
  EXPECT_EQ(applied("/TR2 /Default /TR " + invert, with_one).transfer.index(), 0U) << "TR2 wins";
  EXPECT_EQ(applied("/TR " + invert + " /TR2 /Default", with_one).transfer.index(), 0U) << "in either order";
}

TEST(ExtGState, SoftMasks) {
  // Objects are numbered from 1 in list order: 1 is a form with a transparency group, 2 a form
  // with neither group nor box, and 3 to 9 are the dictionaries applied below. Object 9 names
  // itself as /G, so the reference leads to a dictionary that is no form.
  const fixtures::TestDocument document({
      "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Group << /S /Transparency /CS /DeviceRGB >> /Length 0 >>\n"
      "stream\n\nendstream",
      "<< /Type /XObject /Subtype /Form /Length 0 >>\nstream\n\nendstream",
      "<< /SMask << /S /Luminosity /G 1 0 R >> >>",
      "<< /SMask << /S /Luminosity /G 1 0 R /BC [1 0 0] /TR /Identity >> >>",
      "<< /SMask << /S /Alpha /G 1 0 R /BC [1 0 0] >> >>",
      "<< /SMask << /S /luminosity /G 1 0 R >> >>",
      "<< /SMask << /G 1 0 R >> >>",
      "<< /SMask << /S /Luminosity /G 2 0 R >> >>",
      "<< /SMask << /S /Luminosity /G 9 0 R >> >>",
  });
  const auto apply_object = [&document](int num, InterpreterContext& context) {
    const pdf_syntax::SyntaxObject dict = document.object(num);
    ASSERT_NE(dict.as_dict(), nullptr);
    apply_ext_gstate(*dict.as_dict(), context, pdf_syntax::SyntaxResources());
  };
  const auto components = [](std::initializer_list<float> values) {
    ColorComponents list;
    for (const float value : values) list.push_back(value);
    return list;
  };
  // The matrix is not the identity, so the check on ctm shows that the mask records the matrix in
  // force when it was set.
  InterpreterContext context = testing::bare_context(Matrix{2, 0, 0, 2, 5, 5});
  apply_object(3, context);
  const std::shared_ptr<const SoftMask> gray = context.top().soft_mask;
  ASSERT_NE(gray, nullptr);
  EXPECT_EQ(gray->kind, SoftMaskKind::Luminosity);
  // Without /BC the backdrop is the initial colour of DeviceGray, even though the group's own
  // colour space is DeviceRGB.
  EXPECT_EQ(gray->backdrop.space->kind(), ColorSpaceKind::DeviceGray);
  EXPECT_EQ(gray->backdrop.components, ColorComponents(ColorSpace::device_gray()->initial_color()));
  EXPECT_EQ(gray->group_id, (std::array<std::uint32_t, 2>{1, 0}));
  EXPECT_EQ(gray->ctm, (Matrix{2, 0, 0, 2, 5, 5}));
  EXPECT_EQ(gray->depth, context.depth + 1);
  EXPECT_EQ(gray->bbox, (std::array<double, 4>{0, 0, 1, 1})) << "outside any form";
  EXPECT_EQ(gray->backdrop.alpha, 1.0F);
  // Inside a form the mask records the innermost form's box and the depth below it.
  context.bbox_stack = {{0, 0, 500, 500}, {10, 20, 30, 40}};
  context.depth = 2;
  apply_object(3, context);
  ASSERT_NE(context.top().soft_mask, nullptr);
  EXPECT_EQ(context.top().soft_mask->bbox, (std::array<double, 4>{10, 20, 30, 40}));
  EXPECT_EQ(context.top().soft_mask->depth, 3u);
  // Puts the context back outside any form, so the steps below don't inherit the nested boxes and
  // depth.
  context.bbox_stack.clear();
  context.depth = 0;

  // With /BC present, its numbers are read in the group's colour space, so the backdrop becomes
  // DeviceRGB with three components.
  apply_object(4, context);
  const std::shared_ptr<const SoftMask> red = context.top().soft_mask;
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->backdrop.space->kind(), ColorSpaceKind::DeviceRgb);
  EXPECT_EQ(red->backdrop.components, components({1.0F, 0.0F, 0.0F}));
  EXPECT_EQ(red->backdrop.alpha, 1.0F);
  EXPECT_EQ(red->transfer, nullptr) << "/Identity loads as no function";

  apply_object(5, context);
  ASSERT_NE(context.top().soft_mask, nullptr);
  EXPECT_EQ(context.top().soft_mask->kind, SoftMaskKind::Alpha);
  EXPECT_EQ(context.top().soft_mask->backdrop.space->kind(), ColorSpaceKind::DeviceGray);
  EXPECT_EQ(context.top().soft_mask->backdrop.components, components({0.0F})) << "BC is read for Luminosity only";

  // The earlier mask is set anew before each bad dictionary, so a null afterwards means it was
  // cleared, not merely absent. The four fail by a lower-case kind, a missing kind, a form without
  // a group and a /G that is no form.
  for (const int broken : {6, 7, 8, 9}) {
    apply_object(3, context);
    ASSERT_NE(context.top().soft_mask, nullptr);
    apply_object(broken, context);
    EXPECT_EQ(context.top().soft_mask, nullptr) << "object " << broken;
  }

  // An unknown name is the one value here that keeps the earlier mask. /None, a number and an
  // unusable dictionary clear it.
  const auto with_mask = [&gray](GraphicsState& s) { s.soft_mask = gray; };
  EXPECT_EQ(applied("/SMask /None", with_mask).soft_mask, nullptr);
  EXPECT_EQ(applied("/SMask /Foo", with_mask).soft_mask, gray);
  EXPECT_EQ(applied("/SMask 0", with_mask).soft_mask, nullptr);
  EXPECT_EQ(applied("/SMask << /S /Luminosity /G << >> >>", with_mask).soft_mask, nullptr) << "G given directly";
}

TEST(ExtGState, FontEntries) {
  // The entry needs both a font dictionary and a size. If either is missing or of the wrong kind,
  // the size stays at its default of 1.
  const GraphicsState loaded = applied("/Font [<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> 12]");
  EXPECT_TRUE(loaded.font.has_value());
  EXPECT_EQ(loaded.font_size, 12.0F);
  // The size is set whatever the font loader makes of the dictionary.
  EXPECT_EQ(applied("/Font [<< /Type /Font /Subtype /Bogus >> 14]").font_size, 14.0F);
  EXPECT_EQ(applied("/Font [/Helvetica 14]").font_size, 1.0F) << "a name is no font dictionary";
  const GraphicsState ignored = applied("/Font [<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>]");
  EXPECT_EQ(ignored.font_size, 1.0F);
}

TEST(LineAndColorState, DefaultsAreSolidOpaqueBlack) {
  const LineAndColorState a = LineAndColorState::make_default();
  EXPECT_EQ(a.line_width, 1.0F);
  EXPECT_EQ(a.miter_limit, 10.0F);
  EXPECT_EQ(a.line_cap, LineCap::Butt);
  EXPECT_EQ(a.line_join, LineJoin::Miter);
  EXPECT_TRUE(a.dash_array.empty());
  EXPECT_EQ(a.dash_phase, 0.0F);
  ASSERT_NE(a.fill_color_space, nullptr);
  EXPECT_EQ(a.fill_color_space->kind(), ColorSpaceKind::DeviceGray);
  EXPECT_EQ(a.stroke_color_space->kind(), ColorSpaceKind::DeviceGray);
  // Compares pointers, not kinds: fill and stroke each own a space object, and the use count of 1
  // shows that nothing else holds the fill one.
  EXPECT_NE(a.fill_color_space, a.stroke_color_space) << "two separate spaces";
  EXPECT_EQ(a.fill_color_space.use_count(), 1);
  EXPECT_EQ(a.fill_components.size(), 1U);
  EXPECT_EQ(a.fill_components[0], 0.0F);
  EXPECT_EQ(a.stroke_components.size(), 1U);
  EXPECT_EQ(a.fill_alpha, 1.0F);
  EXPECT_EQ(a.stroke_alpha, 1.0F);
  EXPECT_EQ(a.blend_mode, BlendMode::Normal);
  EXPECT_EQ(a.soft_mask, nullptr);
  EXPECT_EQ(a.fill_pattern, nullptr);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(a.transfer));
}

}  // namespace
}  // namespace quirelet::pdf_interpret
