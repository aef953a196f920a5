/*
 * Tests the conversion of runs of samples to RGB bytes for the device, calibrated, Lab, ICC,
 * indexed, tint and pattern spaces. Most tests build a space in memory, pass it through convert,
 * which fills the output with a marker first, and compare exactly or within a small tolerance. The
 * CMYK and ICC tests also use the byte path and compare it with the float path, with lcms2 itself
 * or with known bytes. The last two tests convert through shared spaces from several threads and
 * need equal results from each.
 */
#include "quirelet/pdf-interpret/colour_conversion.hpp"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "quirelet/pdf-interpret/calculator_function.hpp"
#include "quirelet/pdf-interpret/icc_profile.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_interpret {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

SharedColorSpace make(ColorSpace::Value value) {
  return std::make_shared<const ColorSpace>(std::move(value));
}

// Builds a function from calculator text, giving each input the domain 0 to 1 and setting no
// range. The same domain goes to the parser and to the wrapping function.
SharedFunction calculator(std::string_view program, std::size_t inputs) {
  NumberPairList domain;
  for (std::size_t i = 0; i < inputs; ++i) domain.push_back({0, 1});
  std::optional<PostScriptFunction> f = PostScriptFunction::from_text(testing::bytes(program), domain, std::nullopt);
  EXPECT_TRUE(f.has_value()) << program;
  IntervalList function_domain = domain;
  return std::make_shared<const PdfFunction>(function_domain, std::nullopt,
                                             PostScript{std::make_shared<const PostScriptFunction>(std::move(*f))});
}

// The conversion of `samples` into an output of `out_size` bytes that start as 7.
std::optional<Bytes> convert(const ColorSpace& space, std::vector<float> samples, std::size_t out_size,
                             bool prescaled = false) {
  Bytes out(out_size, 7);
  // A refusal becomes nullopt, so a test can tell it from an output that was merely left partly
  // unwritten.
  if (!space.convert_to_rgb8(samples, out, prescaled)) return std::nullopt;
  return out;
}

// Takes ints so that literals need no casts. It also builds CMYK and grey input, so the length
// need not be a multiple of three.
Bytes rgb(std::initializer_list<int> values) {
  Bytes out;
  for (const int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

void expect_near(const Bytes& got, const Bytes& want, int tolerance) {
  // A failed ASSERT here leaves only this helper; the calling test goes on. The size check must
  // come first, because the loop indexes both runs by the length of one.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i], want[i], tolerance) << "byte " << i;
  }
}

// The sRGB profile the library makes, with the header's device model set to "sRGB".
Bytes srgb_profile_bytes() {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  // With a null buffer the library only reports the size needed; the second call then fills a
  // buffer of that size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  Bytes bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  bytes[52] = 's';
  bytes[53] = 'R';
  bytes[54] = 'G';
  bytes[55] = 'B';
  return bytes;
}

TEST(ColourConversion, UnitToByteRoundsAndClamps) {
  // 0.5 * 255 is 127.5 and rounds up to 128, while 0.998 * 255 is 254.49 and rounds down. Values
  // outside 0 to 1 clamp, and NaN becomes 0.
  EXPECT_EQ(unit_to_byte(0.5F), 128);
  EXPECT_EQ(unit_to_byte(0.998F), 254);
  EXPECT_EQ(unit_to_byte(-0.002F), 0);
  EXPECT_EQ(unit_to_byte(1.0F), 255);
  EXPECT_EQ(unit_to_byte(7.0F), 255);
  EXPECT_EQ(unit_to_byte(kNaN), 0);
}

// One conversion and its exact bytes. The samples and out_size need not match, since several cases
// are about which of the two runs ends first.
struct ArithmeticCase {
  std::string_view name;
  SharedColorSpace space;
  std::vector<float> samples;
  std::size_t out_size;
  Bytes want;
};

TEST(ColourConversion, ArithmeticKindsConvertWhatBothRunsHold) {
  const SharedColorSpace gray = ColorSpace::device_gray();
  const SharedColorSpace rgb_space = ColorSpace::device_rgb();
  const SharedColorSpace cal_gray = make(CalGraySpace{});
  const SharedColorSpace cal_gray_22 = make(CalGraySpace{{1, 1, 1}, {0, 0, 0}, 2.2F});
  // With a white point Y of 0.5, a sample of 1 gives 194, the same byte that a sample of 0.5 gives
  // when Y is 1.
  const SharedColorSpace cal_gray_dim = make(CalGraySpace{{0.9505F, 0.5F, 1.089F}, {0, 0, 0}, 1.0F});
  // DeviceRGB goes value by value, so one sample fills one byte and the next two keep the 7.
  // DeviceGray needs room for a whole triple: five bytes take the first sample and the second is
  // dropped. The CalRGB case has seven samples, and the last, being no whole colour, is dropped
  // too.
  const ArithmeticCase cases[] = {
      {"DeviceRGB", rgb_space, {1.0F, 0.5F, 0.0F}, 3, rgb({255, 128, 0})},
      {"DeviceRGB clamps and zeroes NaN", rgb_space, {-0.1F, 1.5F, kNaN}, 3, rgb({0, 255, 0})},
      {"DeviceRGB value by value, limited by the output", rgb_space, {0.2F, 0.4F, 0.6F, 0.8F}, 3, rgb({51, 102, 153})},
      {"DeviceRGB leaves the rest of the output", rgb_space, {1.0F}, 3, rgb({255, 7, 7})},
      {"DeviceGray writes whole triples only", gray, {0.5F, 1.0F}, 5, rgb({128, 128, 128, 7, 7})},
      {"Pattern over DeviceRGB", make(PatternSpace{rgb_space}), {1.0F, 0.5F, 0.0F}, 3, rgb({255, 128, 0})},
      {"Pattern over Pattern over DeviceGray",
       make(PatternSpace{make(PatternSpace{gray})}),
       {1.0F},
       3,
       rgb({255, 255, 255})},
      {"CalGray gamma 1",
       cal_gray,
       {0.0F, 0.25F, 0.5F, 0.75F, 1.0F},
       15,
       rgb({0, 0, 0, 146, 146, 146, 194, 194, 194, 228, 228, 228, 255, 255, 255})},
      {"CalGray gamma 2.2", cal_gray_22, {0.25F, 0.5F, 0.75F}, 9, rgb({66, 66, 66, 137, 137, 137, 199, 199, 199})},
      {"CalGray negative and above 1", cal_gray_22, {-0.5F, 2.0F}, 6, rgb({0, 0, 0, 255, 255, 255})},
      {"CalGray white point Y scales", cal_gray_dim, {1.0F}, 3, rgb({194, 194, 194})},
      {"CalRGB clamps", make(CalRgbSpace{}), {2, 3, 4, -1, kNaN, -2, 1}, 6, rgb({255, 250, 255, 0, 0, 0})},
  };
  for (const ArithmeticCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Bytes> got = convert(*c.space, c.samples, c.out_size);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.want);
  }
}

TEST(ColourConversion, CalRgbFollowsGammaMatrixWhiteAndBlackPoints) {
  // Expected bytes worked out in double precision from the published constants; single
  // precision may differ by one.
  const std::array<float, 9> srgb_primaries{0.4124F, 0.2126F, 0.0193F, 0.3576F, 0.7152F,
                                            0.1192F, 0.1805F, 0.0722F, 0.9505F};
  // Holds a CalRgbSpace by value, so each case can spell out its white point, black point, matrix
  // and gamma. The length of want also sets the output size.
  struct CalRgbCase {
    std::string_view name;
    CalRgbSpace space;
    std::vector<float> samples;
    Bytes want;
  };
  // The matrix lists X, Y and Z of the first channel, then of the second and third. In the sRGB
  // case the three X values add up to 0.9505, the white point's X, and Y and Z agree likewise, so
  // equal channels stay neutral at 128, 128, 128. Under the identity matrix with white (1, 1, 1),
  // full channels give 255, 250, 255 instead. The black point of 5 is expected to move the
  // identity case's bytes for 0.5 by no more than one.
  const CalRgbCase cases[] = {
      {"identity",
       CalRgbSpace{},
       {1, 1, 1, 0.5F, 0.5F, 0.5F, 1, 0, 0},
       rgb({255, 250, 255, 194, 184, 188, 255, 0, 70})},
      {"sRGB primaries and D65 white",
       CalRgbSpace{{0.9505F, 1, 1.089F}, {0, 0, 0}, srgb_primaries, {2.2F, 2.2F, 2.2F}},
       {0.5F, 0.5F, 0.5F, 1, 0, 0},
       rgb({128, 128, 128, 255, 0, 0})},
      {"D50 white and gamma",
       CalRgbSpace{{0.9642F, 1, 0.8249F}, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1.8F, 1.8F, 1.8F}},
       {1, 1, 1, 0.5F, 0.2F, 0.8F},
       rgb({255, 249, 255, 187, 0, 248})},
      {"black point",
       CalRgbSpace{{1, 1, 1}, {5, 5, 5}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 1}},
       {0.5F, 0.5F, 0.5F},
       rgb({193, 183, 187})},
  };
  for (const CalRgbCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Bytes> got = convert(ColorSpace(c.space), c.samples, c.want.size());
    ASSERT_TRUE(got.has_value());
    expect_near(*got, c.want, 1);
  }
}

TEST(ColourConversion, CalRgbImageRunsConvertAsSinglePixelsDo) {
  // A run as long as an image's: colours repeat (two of them collide in any small table), some
  // samples are whole bytes over 255 and some are not, and each pixel must come out as it does
  // on its own.
  const CalRgbSpace spaces[] = {
      CalRgbSpace{},
      CalRgbSpace{{0.9642F, 1, 0.8249F},
                  {0.01F, 0.01F, 0.01F},
                  {0.6F, 0.3F, 0.03F, 0.2F, 0.6F, 0.1F, 0.15F, 0.1F, 0.8F},
                  {1.8F, 2.2F, 2.6F}},
  };
  std::vector<float> samples;
  for (int i = 0; i < 3000; ++i) {
    // 7919 and 613 share no factor, so 613 pixels in a row go through every colour number once
    // before the order repeats.
    const int colour = (i * 7919) % 613;
    for (int channel = 0; channel < 3; ++channel) {
      const int byte = (colour * (channel + 3) * 37 + channel * 11) % 256;
      // Every fifth pixel has a middle sample a quarter step past a whole byte. Pixel 4, for
      // example, has colour number 413 and byte 207, so its sample is 207.25 / 255.
      samples.push_back(i % 5 == 4 && channel == 1 ? (static_cast<float>(byte) + 0.25F) / 255.0F
                                                   : static_cast<float>(byte) / 255.0F);
    }
  }
  // Two more pixels bring in samples above 1, below 0 and NaN, next to ordinary ones.
  samples.insert(samples.end(), {1.5F, -0.25F, kNaN, 0.0F, 1.0F, 0.5F});
  for (const CalRgbSpace& space : spaces) {
    Bytes whole(samples.size());
    ASSERT_TRUE(calrgb_to_rgb8(space, samples, whole));
    for (std::size_t pixel = 0; pixel < samples.size() / 3; ++pixel) {
      Bytes single(3);
      ASSERT_TRUE(calrgb_to_rgb8(space, std::span(samples).subspan(pixel * 3, 3), single));
      // Equality is exact here: whatever the run remembers from earlier pixels must not change a
      // single byte.
      ASSERT_EQ(Bytes(whole.begin() + pixel * 3, whole.begin() + pixel * 3 + 3), single) << "pixel " << pixel;
    }
  }
}

TEST(ColourConversion, DeviceCmykGoesThroughTheBuiltInProfile) {
  const SharedColorSpace cmyk = ColorSpace::device_cmyk();
  const std::optional<Bytes> paper = convert(*cmyk, {0, 0, 0, 0}, 3);
  ASSERT_TRUE(paper.has_value());
  expect_near(*paper, rgb({255, 255, 255}), 1);
  // Black ink alone and all four inks together must both come out black.
  const std::optional<Bytes> black = convert(*cmyk, {0, 0, 0, 1, 1, 1, 1, 1}, 6);
  ASSERT_TRUE(black.has_value());
  expect_near(*black, rgb({0, 0, 0, 0, 0, 0}), 2);
  const std::optional<Bytes> cyan = convert(*cmyk, {1, 0, 0, 0}, 3);
  ASSERT_TRUE(cyan.has_value());
  // The cyan of the profile is not pure (0, 255, 255), so only bounds are checked: little red,
  // much green and blue.
  EXPECT_LT((*cyan)[0], 40);
  EXPECT_GT((*cyan)[1], 200);
  EXPECT_GT((*cyan)[2], 200);
  const std::optional<Bytes> half = convert(*cmyk, {0, 0, 0, 0.5F}, 3);
  ASSERT_TRUE(half.has_value());
  expect_near(*half, rgb({128, 128, 128}), 4);
  // The byte path gives what the float path gives.
  Bytes from_bytes(3);
  // Byte 255 stands for the sample 1.0, so this is the same full cyan as above and must match it
  // exactly.
  ASSERT_TRUE(cmyk->convert_bytes_to_rgb8(rgb({255, 0, 0, 0}), from_bytes));
  EXPECT_EQ(from_bytes, *cyan);
  // Unlike the arithmetic spaces, CMYK refuses lengths that do not fit instead of converting what
  // both runs hold.
  EXPECT_FALSE(convert(*cmyk, {0, 0, 0}, 3).has_value()) << "a partial colour";
  EXPECT_FALSE(convert(*cmyk, {0, 0, 0, 0}, 6).has_value()) << "an output for two colours";
}

TEST(ColourConversion, DeviceCmykMatchesTheLibraryReadingTheBuiltInProfile) {
  // The library's own transform of the profile, the way it precomputes it for 8-bit samples.
  const std::span<const std::uint8_t> bytes = builtin_cmyk_profile_bytes();
  cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM library = cmsCreateTransform(profile, TYPE_CMYK_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  ASSERT_NE(library, nullptr);
  Bytes inks;
  // The steps give 16 * 12 * 9 * 9 = 15552 colours.
  for (int c = 0; c < 256; c += 17)
    for (int m = 0; m < 256; m += 23)
      for (int y = 0; y < 256; y += 29)
        for (int k = 0; k < 256; k += 31)
          inks.insert(inks.end(), {std::uint8_t(c), std::uint8_t(m), std::uint8_t(y), std::uint8_t(k)});
  // The loops for magenta, yellow and black stop at 253, 232 and 248, so the full inks have to be
  // added by hand.
  inks.insert(inks.end(), {255, 255, 255, 255, 0, 0, 0, 255, 255, 0, 0, 0, 1, 254, 3, 128});
  const std::size_t n = inks.size() / 4;
  Bytes want(n * 3);
  // The count is in pixels, not bytes.
  cmsDoTransform(library, inks.data(), want.data(), static_cast<cmsUInt32Number>(n));
  // The wanted bytes are already written, so the transform and both profiles can be released
  // before the space under test runs.
  cmsDeleteTransform(library);
  cmsCloseProfile(srgb);
  cmsCloseProfile(profile);
  const SharedColorSpace cmyk = ColorSpace::device_cmyk();
  Bytes whole(n * 3);
  ASSERT_TRUE(cmyk->convert_bytes_to_rgb8(inks, whole));
  expect_near(whole, want, 1);
  // One colour at a time converts exactly as the whole run did.
  for (std::size_t i = 0; i < n; ++i) {
    // The run may differ from the library by one, but not from itself: a colour's bytes must not
    // depend on its neighbours or its place in the run.
    Bytes one(3);
    ASSERT_TRUE(cmyk->convert_bytes_to_rgb8(std::span(inks).subspan(i * 4, 4), one));
    ASSERT_EQ(one, Bytes(whole.begin() + std::ptrdiff_t(i * 3), whole.begin() + std::ptrdiff_t(i * 3 + 3))) << i;
  }
  Bytes paper(3);
  ASSERT_TRUE(cmyk->convert_bytes_to_rgb8(rgb({0, 0, 0, 0}), paper));
  // Bare paper must be exactly white, without the tolerance of one allowed above.
  EXPECT_EQ(paper, rgb({255, 255, 255}));
  EXPECT_FALSE(cmyk->convert_bytes_to_rgb8(rgb({0, 0, 0}), paper)) << "a partial colour";
}

TEST(ColourConversion, DeviceCmykRunsConvertLikeSingleColours) {
  // Runs of one ink, and neighbours that differ from the pixel before in a single channel.
  const Bytes inks =
      rgb({10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 11, 20, 30,  40, 11, 21, 30,  40, 11, 21, 31, 40, 11, 21,
           31, 41, 11, 21, 31, 41, 0,  0,  0,  0,  0,  0,  0,  0,  255, 0,  0,  0,  255, 0,  0,  0,  10, 20, 30, 40});
  // The inks are 13 pixels. The last repeats the first after other colours have come between, so a
  // remembered colour that is out of date would show.
  const SharedColorSpace cmyk = ColorSpace::device_cmyk();
  Bytes whole(inks.size() / 4 * 3);
  ASSERT_TRUE(cmyk->convert_bytes_to_rgb8(inks, whole));
  for (std::size_t i = 0; i < inks.size() / 4; ++i) {
    Bytes one(3);
    ASSERT_TRUE(cmyk->convert_bytes_to_rgb8(std::span(inks).subspan(i * 4, 4), one));
    EXPECT_EQ(one, Bytes(whole.begin() + std::ptrdiff_t(i * 3), whole.begin() + std::ptrdiff_t(i * 3 + 3))) << i;
  }
}

TEST(ColourConversion, BuiltInCmykProfileHasItsShape) {
  const std::span<const std::uint8_t> bytes = builtin_cmyk_profile_bytes();
  ASSERT_EQ(bytes.size(), 8464U);
  // Bytes 12 to 23 of an ICC header hold the device class, the colour space and the connection
  // space, four characters each. The length is passed because the last name ends in a space.
  EXPECT_EQ(testing::text_of(bytes.subspan(12, 12)), std::string("scnrCMYKLab ", 12));
  cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  ASSERT_NE(profile, nullptr);
  // The encoded version has the major number in the top byte and the minor in the next half byte,
  // so this is 2.1.
  EXPECT_EQ(cmsGetEncodedICCversion(profile), 0x02100000U);
  EXPECT_TRUE(cmsIsTag(profile, cmsSigAToB0Tag));
  EXPECT_EQ(cmsGetDeviceClass(profile), cmsSigInputClass);
  // No ink is Lab white and full ink Lab black, read straight from the profile.
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  // TYPE_Lab_DBL gives real Lab units, with L from 0 to 100, so the checks below need no scaling.
  cmsHTRANSFORM to_lab = cmsCreateTransform(profile, TYPE_CMYK_8, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
  ASSERT_NE(to_lab, nullptr);
  const std::uint8_t inks[8] = {0, 0, 0, 0, 255, 255, 255, 255};
  cmsCIELab out[2];
  cmsDoTransform(to_lab, inks, out, 2);
  EXPECT_NEAR(out[0].L, 100, 0.01);
  EXPECT_NEAR(out[0].a, 0, 0.01);
  EXPECT_NEAR(out[0].b, 0, 0.01);
  EXPECT_NEAR(out[1].L, 0, 0.01);
  EXPECT_NEAR(out[1].a, 0, 0.01);
  EXPECT_NEAR(out[1].b, 0, 0.01);
  cmsDeleteTransform(to_lab);
  cmsCloseProfile(lab);
  cmsCloseProfile(profile);
}

TEST(ColourConversion, LabScalesUnlessNormalised) {
  const std::shared_ptr<const IccProfile> identity = lab_identity_profile({0.9642, 1.0, 0.8249});
  ASSERT_NE(identity, nullptr);
  EXPECT_FALSE(identity->lab_input);
  EXPECT_FALSE(identity->is_srgb);
  const ColorSpace lab(LabSpace{identity, {-100, 100, -100, 100}});
  // Ten samples make three colours and one value over. L, a and b are given in their own units
  // here, so 100, 0, 0 is white and L 50 a middle grey.
  const std::optional<Bytes> got = convert(lab, {100, 0, 0, 0, 0, 0, 50, 0, 0, 99}, 9);
  ASSERT_TRUE(got.has_value()) << "the trailing partial triple is dropped";
  expect_near(*got, rgb({255, 255, 255, 0, 0, 0, 119, 119, 119}), 2);
  // These are about the Lab coordinates of the sRGB red primary, so red must be high and the other
  // two low.
  const std::optional<Bytes> red = convert(lab, {53.2F, 80.1F, 67.2F}, 3);
  ASSERT_TRUE(red.has_value());
  EXPECT_GT((*red)[0], 230);
  EXPECT_LT((*red)[1], 30);
  EXPECT_LT((*red)[2], 30);
  // With prescaled true the samples are already on the profile's 0 to 1 scale: L 1.0 is 100, and
  // 128 / 255 is the neutral point of a and b. This is the same white as above.
  const std::optional<Bytes> prescaled = convert(lab, {1.0F, 128.0F / 255, 128.0F / 255}, 3, true);
  ASSERT_TRUE(prescaled.has_value());
  expect_near(*prescaled, rgb({255, 255, 255}), 1);
}

TEST(ColourConversion, IccProfilesConvertBothWays) {
  const Bytes srgb = srgb_profile_bytes();
  const std::shared_ptr<const IccProfile> profile = IccProfile::create(srgb, 3);
  ASSERT_NE(profile, nullptr);
  EXPECT_TRUE(profile->is_srgb);
  const ColorSpace space(IccBasedSpace{profile});
  Bytes copied(6);
  ASSERT_TRUE(space.convert_bytes_to_rgb8(rgb({1, 2, 3, 200, 100, 50}), copied));
  // Equality is exact because no transform runs; one would be allowed a difference of one.
  EXPECT_EQ(copied, rgb({1, 2, 3, 200, 100, 50})) << "an sRGB profile copies bytes";
  const std::optional<Bytes> floats = convert(space, {1.0F, 0.5F, 0.0F}, 3);
  ASSERT_TRUE(floats.has_value());
  expect_near(*floats, rgb({255, 128, 0}), 1);
  // A profile not flagged sRGB runs its byte transform.
  Bytes plain = srgb;
  // One changed byte of the device model is enough to lose the sRGB flag. The colour data stay the
  // same, so the transform must still return nearly the input.
  plain[52] = 'x';
  const std::shared_ptr<const IccProfile> unflagged = IccProfile::create(plain, 3);
  ASSERT_NE(unflagged, nullptr);
  EXPECT_FALSE(unflagged->is_srgb);
  Bytes transformed(3);
  ASSERT_TRUE(ColorSpace(IccBasedSpace{unflagged}).convert_bytes_to_rgb8(rgb({200, 100, 50}), transformed));
  expect_near(transformed, rgb({200, 100, 50}), 1);
  // The byte path is only for the four byte kinds.
  EXPECT_FALSE(ColorSpace(CalGraySpace{}).supports_byte_conversion());
  // One grey sample and three output bytes fit together, so the refusal comes from the kind of
  // space and not from the lengths.
  EXPECT_FALSE(ColorSpace(CalGraySpace{}).convert_bytes_to_rgb8(rgb({1}), transformed));
}

TEST(ColourConversion, IccProfilesOutsideTheLimitsAreRefused) {
  const Bytes srgb = srgb_profile_bytes();
  EXPECT_EQ(IccProfile::create(srgb, 4), nullptr) << "component count not the profile's";
  EXPECT_EQ(IccProfile::create(srgb, 2), nullptr);
  EXPECT_EQ(IccProfile::create(testing::bytes("not a profile"), 3), nullptr);
  Bytes huge = srgb;
  // The padding after the profile is ignored, so the size limit alone decides between these two
  // cases.
  huge.resize(kMaxIccProfileBytes, 0);
  EXPECT_NE(IccProfile::create(huge, 3), nullptr) << "exactly 10 MiB is allowed";
  huge.push_back(0);
  EXPECT_EQ(IccProfile::create(huge, 3), nullptr) << "more than 10 MiB";
  // A lookup table tag that declares 255^4 grid points is refused before the library sees it.
  const Bytes header(builtin_cmyk_profile_bytes().begin(), builtin_cmyk_profile_bytes().end());
  Bytes grid = header;
  const std::size_t a2b0 = 240;  // the generated profile's lookup table
  // Byte 10 of a lookup table tag is the number of grid points per input channel.
  grid[a2b0 + 10] = 255;
  // The unchanged copy is accepted, which shows that the one altered byte causes the refusal
  // below.
  EXPECT_NE(IccProfile::create(header, 4), nullptr);
  EXPECT_EQ(IccProfile::create(grid, 4), nullptr);
}

TEST(ColourConversion, IndexedLooksEntriesUpInItsBase) {
  IndexedSpace indexed;
  indexed.base = ColorSpace::device_rgb();
  indexed.hival = 1;
  indexed.lookup.resize(2);
  for (const float v : {1.0F, 0.0F, 0.0F}) indexed.lookup[0].push_back(v);
  for (const float v : {0.0F, 0.0F, 1.0F}) indexed.lookup[1].push_back(v);
  // Indices round half up and then clamp to 0 to hival: 0.4 gives entry 0, 0.5 gives entry 1, 7
  // gives 1, and -3 and NaN give 0.
  const std::optional<Bytes> got = convert(ColorSpace(indexed), {0, 1, 0.4F, 0.5F, 7, -3, kNaN}, 21);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, rgb({255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0}));
  IndexedSpace short_entry = indexed;
  short_entry.lookup[1] = ColorComponents();
  short_entry.lookup[1].push_back(1.0F);
  // The only index used is 0, whose entry is whole, so the table is checked as a whole and not
  // just where it is read.
  EXPECT_FALSE(convert(ColorSpace(short_entry), {0}, 3).has_value()) << "an entry of the wrong size";
  IndexedSpace missing = indexed;
  missing.lookup.pop_back();
  EXPECT_FALSE(convert(ColorSpace(missing), {0}, 3).has_value()) << "fewer entries than hival + 1";
}

TEST(ColourConversion, SeparationAndDeviceNMapTintsThroughTheirFunctions) {
  // The program computes 1 - x, so a tint of 0.25 gives 0.75 and the byte 191.
  const ColorSpace invert(SeparationSpace{ColorSpace::device_gray(), calculator("{ 1 exch sub }", 1), false});
  const std::optional<Bytes> got = convert(invert, {0.0F, 0.25F}, 6);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, rgb({255, 255, 255, 191, 191, 191}));

  // A transform that always fails: every sample becomes the alternate's initial colour.
  const ColorSpace failing(SeparationSpace{ColorSpace::device_cmyk(), calculator("{ pop pop }", 1), false});
  const std::optional<Bytes> initial = convert(failing, {0.3F, 0.9F}, 6);
  const std::optional<Bytes> black = convert(*ColorSpace::device_cmyk(), {0, 0, 0, 1, 0, 0, 0, 1}, 6);
  ASSERT_TRUE(initial.has_value());
  ASSERT_TRUE(black.has_value());
  EXPECT_EQ(*initial, *black);

  // Two tints go in for each colour and their sum comes out: 0.25 + 0.25 gives 0.5 and the byte
  // 128.
  DeviceNSpace sum{ColorSpace::device_gray(), calculator("{ add }", 2), 2, false};
  EXPECT_EQ(map_devicen_tints(sum, std::vector<float>{0.25F, 0.25F, 0.5F, 0.5F, 0.9F}), (std::vector<float>{0.5F, 1}))
      << "the fifth value is no whole group";
  const std::optional<Bytes> devicen = convert(ColorSpace(sum), {0.25F, 0.25F, 0.5F, 0.5F, 0.9F}, 6);
  ASSERT_TRUE(devicen.has_value());
  EXPECT_EQ(*devicen, rgb({128, 128, 128, 255, 255, 255}));
  // Outputs are concatenated as they come, whatever the alternate expects.
  const SeparationSpace two_outputs{ColorSpace::device_gray(), calculator("{ dup }", 1), false};
  EXPECT_EQ(map_separation_tints(two_outputs, std::vector<float>{0.5F}), (std::vector<float>{0.5F, 0.5F}));
}

TEST(ColourConversion, CmykRampsComeOutTheSameWhicheverThreadConvertsThem) {
  // Threads walk the cyan values from different starting points at once through the one shared
  // transform; every walk must give the same bytes.
  Bytes inks;
  // 52 colours, with black falling as cyan rises.
  for (int c = 0; c < 256; c += 5) inks.insert(inks.end(), {std::uint8_t(c), 40, 200, std::uint8_t(255 - c)});
  const std::size_t colours = inks.size() / 4;
  const SharedColorSpace cmyk = ColorSpace::device_cmyk();
  std::vector<Bytes> results(6, Bytes(colours * 3));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t step = 0; step < colours; ++step) {
        // Each thread starts at its own place, 0, 8, 17, 26, 34 or 43, and wraps round, so it
        // converts every colour once. The result goes to the colour's own index, whatever the
        // order of the walk.
        const std::size_t i = (step + t * colours / results.size()) % colours;
        if (!cmyk->convert_bytes_to_rgb8(std::span(inks).subspan(i * 4, 4), std::span(results[t]).subspan(i * 3, 3))) {
          // Gives up on a refusal, which leaves the remaining bytes at zero for the comparison
          // after the join.
          return;
        }
      }
    });
  }
  // The results may be read only after every thread has ended; no lock guards them.
  for (std::thread& thread : threads) thread.join();
  Bytes whole(colours * 3);
  ASSERT_TRUE(cmyk->convert_bytes_to_rgb8(inks, whole));
  for (const Bytes& r : results) EXPECT_EQ(r, whole);
}

TEST(ColourConversion, ThreadsShareProfilesAndTransforms) {
  // First use of the CMYK profile and of a profile's float transform from many threads at once.
  const std::shared_ptr<const IccProfile> profile = IccProfile::create(srgb_profile_bytes(), 3);
  ASSERT_NE(profile, nullptr);
  const ColorSpace icc(IccBasedSpace{profile});
  const SharedColorSpace cmyk = ColorSpace::device_cmyk();
  std::vector<Bytes> results(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t) {
    threads.emplace_back([&, t] {
      // Each thread works in its own buffer: the CMYK colour goes into the first three bytes and
      // the ICC colour into the last three.
      Bytes out(6);
      for (int i = 0; i < 50; ++i) {
        if (!cmyk->convert_to_rgb8(std::vector<float>{0.2F, 0.4F, 0.6F, 0.1F}, std::span(out).first(3), false)) return;
        if (!icc.convert_to_rgb8(std::vector<float>{0.1F, 0.5F, 0.9F}, std::span(out).last(3), false)) return;
      }
      // Stored only after all 50 rounds succeed, so a thread that met a refusal leaves its result
      // empty.
      results[t] = out;
    });
  }
  for (std::thread& thread : threads) thread.join();
  // If every thread failed, the results would all be empty and equal, so the size has to be
  // checked before they are compared.
  ASSERT_EQ(results[0].size(), 6U);
  for (const Bytes& r : results) EXPECT_EQ(r, results[0]);
}

}  // namespace
}  // namespace quirelet::pdf_interpret
