/*
 * Tests the conversion of colours to RGBA floats, for spaces and functions parsed from PDF text.
 * space_of and function_of do the parsing, and bytes_of turns the floats into bytes so that
 * expectations can be whole numbers. Single colours check rounding, clamping, alpha and fallbacks,
 * and these single conversions then serve as the reference for converting whole runs with and
 * without a ColorMemo. The transfer function tests compare floats directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "quirelet/pdf-interpret/colour_convert.hpp"
#include "quirelet/pdf-interpret/colour_space_cache.hpp"
#include "resource_fixtures.hpp"

namespace quirelet::pdf_interpret {
namespace {

using fixtures::hex_stream;
using fixtures::object_of;

SharedColorSpace space_of(const std::string& text) {
  // Each call gets a new cache, so no space parsed by an earlier call can affect this one.
  const auto space = ColorSpace::load(object_of(text), std::make_shared<SharedValueCache>());
  EXPECT_TRUE(space.has_value()) << text;
  // A failed load is already reported above; the grey space only lets the test go on without
  // reading an empty result.
  return space.value_or(ColorSpace::device_gray());
}

SharedFunction function_of(const std::string& text) {
  SharedFunction f = PdfFunction::from_object(object_of(text));
  EXPECT_NE(f, nullptr) << text;
  return f;
}

// The colour as bytes, alpha included.
std::array<int, 4> bytes_of(const RgbaColor& c) {
  std::array<int, 4> out{};
  // lround takes halves away from zero, so 0.5 * 255 = 127.5 gives 128.
  for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<int>(std::lround(c[i] * 255.0F));
  return out;
}

std::array<int, 4> rgba(const SharedColorSpace& space, std::vector<float> components, float alpha = 1.0F) {
  return bytes_of(color_to_rgba8(*space, components, alpha));
}

TEST(ColorToRgba, CalRgbWithTheDefaultDictionary) {
  const SharedColorSpace cal = space_of("[/CalRGB << >>]");
  EXPECT_EQ(rgba(cal, {0, 0, 0}), (std::array<int, 4>{0, 0, 0, 255}));
  EXPECT_EQ(rgba(cal, {1, 1, 1}), (std::array<int, 4>{255, 250, 255, 255})) << "equal-energy white is not sRGB white";
  EXPECT_EQ(rgba(cal, {0.5F, 0.5F, 0.5F}), (std::array<int, 4>{194, 184, 188, 255}));
  EXPECT_EQ(rgba(cal, {1.7F, 1.7F, 1.7F}), rgba(cal, {1, 1, 1})) << "inputs are clamped";
  EXPECT_EQ(rgba(cal, {-0.2F, -0.2F, -0.2F}), rgba(cal, {0, 0, 0}));
}

TEST(ColorToRgba, CalRgbNormalisesOnlyWhenWhiteXAndZAreNotOne) {
  const SharedColorSpace d65 = space_of("[/CalRGB << /WhitePoint [0.9505 1.0 1.089] >>]");
  // Worked by hand: LMS of (1, 1, 1) divided by the white point, adapted to D65 and encoded.
  EXPECT_EQ(rgba(d65, {1, 1, 1}), (std::array<int, 4>{255, 249, 244, 255}));
  const SharedColorSpace y_only = space_of("[/CalRGB << /WhitePoint [1 0.5 1] >>]");
  // The white point's X and Z are 1, as by default, so Y 0.5 changes nothing and the bytes equal
  // those of the default dictionary.
  EXPECT_EQ(rgba(y_only, {1, 1, 1}), (std::array<int, 4>{255, 250, 255, 255})) << "only X and Z are compared";
}

TEST(ColorToRgba, IndexedRoundsIndicesHalfUpAndClamps) {
  // Four greys, 00, 40, 80 and FF. Index 1.49 rounds to entry 1 and 1.5 to entry 2; -7 and 9 clamp
  // to the ends, and NaN takes entry 0.
  const SharedColorSpace indexed = space_of("[/Indexed /DeviceGray 3 <004080FF>]");
  const struct {
    float index;
    int gray;
  } cases[] = {{1.49F, 0x40}, {1.5F, 0x80}, {-7.0F, 0}, {9.0F, 0xFF}, {NAN, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(rgba(indexed, {c.index}), (std::array<int, 4>{c.gray, c.gray, c.gray, 255}));
  }
}

TEST(ColorToRgba, IndexedLabEntriesReachTheProfileAsTheyAre) {
  // L* 100 as a lookup byte is 255/255 = 1.0, already on the profile's scale: white. Scaled as
  // though it were L* units it would be almost black.
  const SharedColorSpace indexed_lab = space_of("[/Indexed [/Lab << >>] 0 <FF8080>]");
  const std::array<int, 4> white = rgba(indexed_lab, {0});
  // The same white given directly in Lab units, where L is 100 and not 1.0.
  const std::array<int, 4> direct = rgba(space_of("[/Lab << >>]"), {100, 0, 0});
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GT(white[i], 240);
    EXPECT_NEAR(white[i], direct[i], 2);
  }
}

TEST(ColorToRgba, SeparationNoneIsInvisibleAndAlphaIsRounded) {
  // The function computes 1 - x, so full tint is black and no tint is white on the grey alternate.
  const std::string tint = "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>";
  const SharedColorSpace none = space_of("[/Separation /None /DeviceGray " + tint + "]");
  // The colorant None paints nothing, so alpha is 0 whatever alpha was asked for.
  EXPECT_EQ(rgba(none, {1}, 0.8F)[3], 0);
  const SharedColorSpace spot = space_of("[/Separation /Spot /DeviceGray " + tint + "]");
  EXPECT_EQ(rgba(spot, {1}, 0.5F), (std::array<int, 4>{0, 0, 0, 128}));
  EXPECT_EQ(rgba(spot, {0}, 1.0F), (std::array<int, 4>{255, 255, 255, 255}));
  // A DeviceN space is invisible in the same way when all its colorants are None.
  const SharedColorSpace all_none = space_of("[/DeviceN [/None /None] /DeviceGray " + tint + "]");
  EXPECT_EQ(rgba(all_none, {1, 1}, 1.0F)[3], 0);
}

TEST(ColorToRgba, DeviceNFallsBackToTheAlternatesInitialColourPerColour) {
  // A two-input sampled tint transform whose stream holds only the first grid point: (0, 0)
  // evaluates, anything needing another point does not.
  const std::string tint =
      hex_stream("/FunctionType 0 /BitsPerSample 8 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] /Size [2 2]", "FF000000");
  // The array refers to the tint stream as 1 0 R, so the stream has to be the first object; the
  // space is then the second.
  const fixtures::TestDocument document({tint, "[/DeviceN [/A /B] /DeviceCMYK 1 0 R]"});
  const auto loaded = ColorSpace::load(document.object(2), std::make_shared<SharedValueCache>());
  ASSERT_TRUE(loaded.has_value());
  const SharedColorSpace device_n = *loaded;
  // The tints (0, 0) read the stored bytes FF 00 00 00, which is full cyan. The tints (1, 1) need
  // a missing grid point and take the initial colour of DeviceCMYK, black. One colour's failure
  // must not spoil the other.
  const std::vector<float> runs{0, 0, 1, 1, 0.5F};  // two colours and a lone fifth value
  std::array<std::uint8_t, 6> out{};
  ASSERT_TRUE(device_n->convert_to_rgb8(runs, out, false));
  // The wanted bytes come from DeviceCMYK itself, so the test does not depend on the exact colours
  // of the profile.
  const std::array<int, 4> cyan = rgba(space_of("/DeviceCMYK"), {1, 0, 0, 0});
  const std::array<int, 4> black = rgba(space_of("/DeviceCMYK"), {0, 0, 0, 1});
  EXPECT_EQ((std::array<int, 3>{out[0], out[1], out[2]}), (std::array<int, 3>{cyan[0], cyan[1], cyan[2]}));
  EXPECT_EQ((std::array<int, 3>{out[3], out[4], out[5]}), (std::array<int, 3>{black[0], black[1], black[2]}));
}

TEST(ColorToRgba, PatternSpacesConvertThroughTheirUnderlyingSpace) {
  // The components belong to the space under the pattern, so three of them are read as DeviceRGB.
  EXPECT_EQ(rgba(space_of("[/Pattern /DeviceRGB]"), {1, 0.5F, 0}), (std::array<int, 4>{255, 128, 0, 255}));
  EXPECT_EQ(rgba(space_of("/DeviceGray"), {0.5F}), (std::array<int, 4>{128, 128, 128, 255}));
}

TEST(ApplyTransferFunctions, OneForAllOrFourForEach) {
  const SharedFunction invert = function_of("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>");
  const SharedFunction half = function_of("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.5] /N 1 >>");
  // Empty C0 and C1 make a function with no outputs.
  const SharedFunction nothing = function_of("<< /FunctionType 2 /Domain [0 1] /C0 [] /C1 [] /N 1 >>");
  const RgbaColor colour{0.2F, 0.4F, 1.0F, 0.6F};

  const SharedFunction one[] = {invert};
  // The wanted values are written as the same float subtraction, because the comparison is exact.
  // Alpha stays 0.6, as the functions act on colour channels only.
  EXPECT_EQ(apply_transfer_functions(colour, one), (RgbaColor{1.0F - 0.2F, 1.0F - 0.4F, 0.0F, 0.6F}));
  const SharedFunction four[] = {invert, half, nothing, invert};
  EXPECT_EQ(apply_transfer_functions(colour, four), (RgbaColor{1.0F - 0.2F, 0.2F, 1.0F, 0.6F}))
      << "a function without outputs leaves its channel; the fourth is unused";
  // Two functions are neither one for all nor four for each, so the colour comes back unchanged,
  // as it does with none.
  const SharedFunction two[] = {invert, invert};
  EXPECT_EQ(apply_transfer_functions(colour, two), colour);
  EXPECT_EQ(apply_transfer_functions(colour, TransferFunctions{}), colour);
  EXPECT_EQ(apply_transfer_functions(colour, TransferFunctions{half}), (RgbaColor{0.1F, 0.2F, 0.5F, 0.6F}));
}

// A run converted at once, with runs of equal colours and colours met again in a later run,
// gives colour for colour what converting each on its own gives, with and without a memo.
TEST(ColorsToRgba8, ARunIsEachColourConvertedOnItsOwn) {
  // Between them the spaces cover one, three and four components, an invisible colorant, and tint
  // functions that fit or do not fit their alternate.
  const char* const spaces[] = {
      "/DeviceGray", "/DeviceRGB", "/DeviceCMYK", "[/Lab << /WhitePoint [0.95 1 1.09] >>]",
      "[/Separation /None /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0.5 "
      "0] /N 1 >>]",
      "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 "
      "[0.1 0.7 0.3 0.05] /N 1.4 >>]",
      "[/Separation /Spot [/Lab << /WhitePoint [0.95 1 1.09] >>] << /FunctionType 2 /Domain "
      "[0 1] /C0 [100 0 0] /C1 [40 60 -30] /N 1 >>]",
      "[/DeviceN [/A] /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0.2] /N 2 >>]",
      // One output too many: every colour takes its own fallback.
      "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 "
      "[1 1 1 1] /N 1 >>]"};
  for (const char* text : spaces) {
    SCOPED_TRACE(text);
    const SharedColorSpace space = space_of(text);
    const std::size_t n = space->component_count();
    std::vector<float> components;
    for (std::size_t i = 0; i < 40; ++i)
      for (std::size_t c = 0; c < n; ++c) components.push_back(static_cast<float>((i / 3 * 7 + c * 5) % 11) / 10.0F);
    ColorMemo memo;
    // The first pass has no memo, the second fills one, and the third finds the colours already
    // there.
    for (ColorMemo* m : {static_cast<ColorMemo*>(nullptr), &memo, &memo}) {
      std::vector<RgbaColor> out(40);
      colors_to_rgba8(*space, components, out, m);
      for (std::size_t i = 0; i < out.size(); ++i) {
        const std::vector<float> one(components.begin() + std::ptrdiff_t(i * n),
                                     components.begin() + std::ptrdiff_t((i + 1) * n));
        // Each colour is converted again alone and without a memo, so the reference cannot share a
        // wrong entry with the run.
        EXPECT_EQ(bytes_of(out[i]), rgba(space, one)) << "colour " << i;
      }
    }
  }
}

// More colours than the memo has slots, met again in later runs and in another order, so that
// slots are taken over by other colours (within one run too) and found again.
TEST(ColorsToRgba8, AMemoFullOfOtherColoursStillGivesEachColourItsOwn) {
  const SharedColorSpace space = space_of("/DeviceCMYK");
  constexpr std::size_t kColours = 40000;
  std::vector<float> components;
  for (std::size_t i = 0; i < kColours; ++i) {
    const std::size_t v = i * 7919 + i / 3;
    // Each component takes v shifted by four more bits, and the remainder by 251 over 250 keeps it
    // within 0 to 1.
    for (std::size_t c = 0; c < 4; ++c) components.push_back(static_cast<float>((v >> (c * 4)) % 251) / 250.0F);
  }
  std::vector<float> reversed;
  // The test and the decrement are one step, so the unsigned index stops at 0 without wrapping.
  // Only the order of the colours is reversed; the four components of each stay in order.
  for (std::size_t i = kColours; i-- > 0;)
    reversed.insert(reversed.end(), components.begin() + std::ptrdiff_t(4 * i),
                    components.begin() + std::ptrdiff_t(4 * i + 4));
  // One memo serves all three runs, so the later ones start with slots filled by the run before.
  ColorMemo memo;
  for (const std::vector<float>* run : {&components, &reversed, &components}) {
    std::vector<RgbaColor> out(kColours);
    colors_to_rgba8(*space, *run, out, &memo);
    // Checking every seventh colour keeps the slow single conversions to 5715 for each run, while
    // all 40000 still pass through the memo.
    for (std::size_t i = 0; i < kColours; i += 7) {
      const std::vector<float> one(run->begin() + std::ptrdiff_t(4 * i), run->begin() + std::ptrdiff_t(4 * i + 4));
      ASSERT_EQ(bytes_of(out[i]), rgba(space, one)) << "colour " << i;
    }
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret
