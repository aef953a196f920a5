// Separation and DeviceN images converted once per distinct colour give the bytes that
// converting every pixel on its own gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../src/image_unpack.hpp"
#include "../src/tinted_image.hpp"
#include "quirelet/pdf-interpret/calculator_function.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_raster {
namespace {

using pdf_interpret::ColorSpace;
using Bytes = std::vector<std::uint8_t>;

pdf_interpret::SharedFunction calculator(std::string_view program, std::size_t inputs) {
  pdf_interpret::NumberPairList domain;
  for (std::size_t i = 0; i < inputs; ++i) domain.push_back({0, 1});
  auto f = pdf_interpret::PostScriptFunction::from_text(testing::bytes(program), domain, std::nullopt);
  EXPECT_TRUE(f.has_value()) << program;
  pdf_interpret::IntervalList function_domain = domain;
  return std::make_shared<const pdf_interpret::PdfFunction>(
      function_domain, std::nullopt,
      pdf_interpret::PostScript{std::make_shared<const pdf_interpret::PostScriptFunction>(std::move(*f))});
}

ColorSpace tinted(std::string_view program, std::uint8_t colorants, pdf_interpret::SharedColorSpace alternate) {
  if (colorants == 1)
    return ColorSpace(pdf_interpret::SeparationSpace{std::move(alternate), calculator(program, 1), false});
  return ColorSpace(
      pdf_interpret::DeviceNSpace{std::move(alternate), calculator(program, colorants), colorants, false});
}

// Packed samples of `bits` each, spread to bytes as image decoding does. `repeat` copies each
// pixel that many times along the row, so the image has runs.
Bytes image_samples(std::uint32_t width, std::uint32_t height, std::uint32_t components, std::uint8_t bits,
                    std::uint32_t repeat, std::uint32_t seed) {
  const std::size_t row_bytes = (std::size_t{width} * components * bits + 7) / 8;
  Bytes packed(row_bytes * height);
  std::uint32_t state = seed;
  for (auto& byte : packed) {
    state = state * 1664525u + 1013904223u;
    byte = std::uint8_t(state >> 24);
  }
  const Bytes spread = unpack_samples(packed, width, height, components, bits);
  Bytes out;
  for (std::size_t p = 0; p < spread.size(); p += components) {
    for (std::uint32_t r = 0; r < repeat; ++r)
      out.insert(out.end(), spread.begin() + long(p), spread.begin() + long(p + components));
  }
  return out;
}

// Every pixel converted by itself, the way a single fill colour is.
Bytes per_pixel(const ColorSpace& space, const Bytes& samples, std::size_t n) {
  Bytes out(samples.size() / n * 3);
  for (std::size_t p = 0; p * n < samples.size(); ++p) {
    std::vector<float> values;
    for (std::size_t c = 0; c < n; ++c) values.push_back(samples[p * n + c] / 255.0F);
    EXPECT_TRUE(space.convert_to_rgb8(values, std::span(out).subspan(p * 3, 3), false));
  }
  return out;
}

TEST(RasterTintedImage, DistinctColourConversionMatchesEveryPixelConvertedAlone) {
  struct Case {
    const char* name;
    std::string_view program;
    std::uint8_t colorants;
    pdf_interpret::SharedColorSpace alternate;
    std::uint8_t bits;
    std::uint32_t repeat;
  };
  const auto cmyk = ColorSpace::device_cmyk();
  const auto rgb = ColorSpace::device_rgb();
  constexpr std::string_view kSpot = "{ dup 0.9 mul exch dup 0.4 mul exch 0.1 mul 0 }";
  constexpr std::string_view kTwoInks = "{ 2 copy add 0.5 mul 0 }";
  const std::vector<Case> cases = {
      {"separation 1 bit", kSpot, 1, cmyk, 1, 1},
      {"separation 2 bits", kSpot, 1, cmyk, 2, 1},
      {"separation 4 bits", kSpot, 1, cmyk, 4, 1},
      {"separation 8 bits", kSpot, 1, cmyk, 8, 1},
      {"separation 16 bits", kSpot, 1, cmyk, 16, 1},
      {"separation to rgb", "{ dup 1 exch sub dup }", 1, rgb, 8, 1},
      {"two inks 1 bit", kTwoInks, 2, cmyk, 1, 1},
      {"two inks 8 bits, a full table", kTwoInks, 2, cmyk, 8, 1},
      {"four inks 4 bits, a full table", "{ 4 copy add add add 0.25 mul 5 1 roll pop }", 4, cmyk, 4, 1},
      // More colours than a table holds: runs of equal pixels share a conversion.
      {"three inks 8 bits, noise", "{ 0 }", 3, cmyk, 8, 1},
      {"three inks 8 bits, runs", "{ 0 }", 3, cmyk, 8, 5},
      {"five inks 8 bits, runs", "{ pop }", 5, cmyk, 8, 3},
      // A transform that fails paints the alternate's initial colour.
      {"failing transform", "{ pop pop }", 1, cmyk, 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ColorSpace space = tinted(c.program, c.colorants, c.alternate);
    const Bytes samples = image_samples(61, 37, c.colorants, c.bits, c.repeat, 11u + c.bits);
    const auto cached = tinted_image_to_rgb(space, samples);
    ASSERT_TRUE(cached.has_value());
    EXPECT_TRUE(*cached == per_pixel(space, samples, c.colorants));
    Bytes whole(samples.size() / c.colorants * 3);
    std::vector<float> values(samples.begin(), samples.end());
    for (float& v : values) v /= 255.0F;
    ASSERT_TRUE(space.convert_to_rgb8(values, whole, false));
    EXPECT_TRUE(*cached == whole);
  }
}

TEST(RasterTintedImage, OtherSpacesAndMisfitTransformsAreLeftToTheWholeRun) {
  const Bytes samples = image_samples(8, 2, 1, 8, 1, 3);
  EXPECT_FALSE(tinted_image_to_rgb(*ColorSpace::device_gray(), samples));
  // Two outputs for a four-component alternate: the colours would not line up one per pixel.
  EXPECT_FALSE(tinted_image_to_rgb(tinted("{ dup }", 1, ColorSpace::device_cmyk()), samples));
  // A sample count that is no whole number of pixels.
  EXPECT_FALSE(tinted_image_to_rgb(tinted("{ 2 copy add 0.5 mul 0 }", 2, ColorSpace::device_cmyk()), Bytes(5, 0)));
  // No alternate space to convert in.
  EXPECT_FALSE(tinted_image_to_rgb(tinted("{ dup }", 1, nullptr), samples));
}

}  // namespace
}  // namespace quirelet::pdf_raster
