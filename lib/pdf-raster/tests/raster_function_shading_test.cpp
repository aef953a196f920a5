// Function-based shadings drawn from their lattice against the same shading sampled at every
// pixel: within one or two 8-bit steps where the function is smooth, and the very bytes where
// it can step or where the domain ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../src/function_shading_grid.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-interpret/shading.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_raster {
namespace {

using pdf_interpret::Matrix;

// `n` bytes as hex, from a small generator so that neighbouring samples differ unevenly.
std::string sample_hex(std::size_t n, std::uint32_t seed) {
  std::string hex;
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245U + 12345U;
    char byte[3];
    std::snprintf(byte, sizeof byte, "%02x", (seed >> 16) & 0xFFU);
    hex += byte;
  }
  return hex + ">";
}

std::string sampled(const std::string& size, std::size_t outputs, std::size_t count, const std::string& extra = "") {
  const std::string data = sample_hex(count * outputs, 7);
  std::string range;
  for (std::size_t i = 0; i < outputs; ++i) range += "0 1 ";
  return "<< /FunctionType 0 /Domain [0 1 0 1] /Range [" + range + "] /Size [" + size +
         "] /BitsPerSample 8 /Filter /ASCIIHexDecode " + extra + " /Length " + std::to_string(data.size()) +
         " >>\nstream\n" + data + "\nendstream";
}

struct Drawn {
  std::vector<std::uint32_t> lattice;
  std::vector<std::uint32_t> exact;
  std::vector<std::uint32_t> converted_each;  // the lattice with every colour through colors_to_rgba8
  std::size_t mixed = 0;
};

// The shading of object 1 (its function object 2, `extra` object 6) encoded for a box of
// `width` x `height` device pixels under `to_device`, drawn each way.
Drawn draw(const std::string& shading, const std::string& function, const Matrix& to_device, int width, int height,
           const std::string& extra = "null") {
  testing::PdfBuilder pdf;
  pdf.add(shading);
  pdf.add(function);
  pdf.add("<< /Type /Page /Parent 4 0 R /MediaBox [0 0 10 10] >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Catalog /Pages 4 0 R >>");
  pdf.add(extra);
  auto document =
      pdf_syntax::SyntaxDocument::open(base::SharedBytes(testing::byte_vector(pdf.build("/Root 5 0 R"))), {});
  EXPECT_TRUE(document.has_value());
  if (!document) return {};
  const auto object = document->context().resolve_object(pdf_syntax::SyntaxObjectId{1, 0});
  const auto cache = pdf_interpret::InterpreterCache::create().objects;
  const auto* dict = object ? object->as_dict() : nullptr;
  EXPECT_NE(dict, nullptr);
  if (dict == nullptr) return {};
  auto loaded = pdf_interpret::read_shading_dict(*dict, nullptr, cache);
  EXPECT_TRUE(loaded.has_value());
  if (!loaded) return {};
  pdf_interpret::ShadingPattern pattern;
  pattern.shading = std::make_shared<const pdf_interpret::Shading>(std::move(*loaded));
  pattern.matrix = to_device;
  const pdf_interpret::Rect box{0, 0, double(width), double(height)};
  const auto encoded = pdf_interpret::encode_shading(pattern, {-1, -1, width + 1.0, height + 1.0});
  Drawn out{std::vector<std::uint32_t>(std::size_t(width) * height),
            std::vector<std::uint32_t>(std::size_t(width) * height),
            std::vector<std::uint32_t>(std::size_t(width) * height)};
  out.mixed = fill_function_shading(encoded, box, width, height, reinterpret_cast<unsigned char*>(out.lattice.data()),
                                    std::size_t(width) * 4)
                  .mixed;
  const std::size_t mixed_each =
      fill_function_shading(encoded, box, width, height, reinterpret_cast<unsigned char*>(out.converted_each.data()),
                            std::size_t(width) * 4, false)
          .mixed;
  EXPECT_EQ(mixed_each, out.mixed);
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i)
      out.exact[std::size_t(j) * width + i] = shading_pixel_at(
          encoded, pdf_interpret::transform_point(encoded.to_shading, pdf_interpret::Point{i + 0.5, j + 0.5}));
  return out;
}

int largest_difference(const Drawn& drawn) {
  int largest = 0;
  for (std::size_t p = 0; p < drawn.exact.size(); ++p)
    for (int shift = 0; shift < 32; shift += 8) {
      const int a = int((drawn.lattice[p] >> shift) & 0xFF);
      const int b = int((drawn.exact[p] >> shift) & 0xFF);
      largest = std::max(largest, std::abs(a - b));
    }
  return largest;
}

// How much of the image the lattice's mix draws.
enum class Mixed { None, Under, Most };  // Under: less than a quarter; Most: over half

struct LatticeCase {
  const char* name;
  std::string shading;
  std::string function;
  Matrix to_device;
  int width, height;
  int tolerance;  // largest difference of a channel byte
  Mixed mixed;
};

void PrintTo(const LatticeCase& c, std::ostream* out) {
  *out << c.name;
}

class FunctionShadingLattice : public ::testing::TestWithParam<LatticeCase> {};

TEST_P(FunctionShadingLattice, StaysWithinItsToleranceOfTheExactImage) {
  const LatticeCase& c = GetParam();
  const Drawn drawn = draw(c.shading, c.function, c.to_device, c.width, c.height);
  ASSERT_FALSE(drawn.exact.empty());
  EXPECT_LE(largest_difference(drawn), c.tolerance);
  switch (c.mixed) {
    case Mixed::None: EXPECT_EQ(drawn.mixed, 0U); break;
    case Mixed::Under: EXPECT_LT(drawn.mixed, drawn.exact.size() / 4); break;
    case Mixed::Most: EXPECT_GT(drawn.mixed, drawn.exact.size() / 2); break;
  }
}

const Matrix kStretch{131, 0, 0, 97, 0, 0};
const Matrix kTurned{90, 40, -35, 80, 40, 5};
const std::string kStepProgram = "{ pop 0.5 gt { 1 0 0 } { 0 0 1 } ifelse }";
std::string calculator(const std::string& program) {
  return "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Length " + std::to_string(program.size()) +
         " >>\nstream\n" + program + "\nendstream";
}
const std::string kStep = calculator(kStepProgram);
// A bilinear blend written as arithmetic alone, as drawing packages write their fadings.
const std::string kBlend = calculator("{ 2 copy mul 3 1 roll 2 copy add 0.5 mul 3 1 roll pop }");
// Arithmetic alone too, but the index's count comes from an input: the third output jumps from
// y to x where 1.9 x reaches 1.
const std::string kComputedIndex = calculator("{ 1 index 1.9 mul index }");

INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionShadingLattice,
    ::testing::Values(
        LatticeCase{"smooth rgb", "<< /ShadingType 1 /ColorSpace /DeviceRGB /Function 2 0 R >>", sampled("3 3", 3, 9),
                    kStretch, 131, 97, 1, Mixed::Most},
        LatticeCase{"smooth cmyk", "<< /ShadingType 1 /ColorSpace /DeviceCMYK /Function 2 0 R >>",
                    sampled("4 3", 4, 12), kStretch, 131, 97, 1, Mixed::Most},
        // Turned, the bilinear samples bend along device rows more than the mix allows.
        LatticeCase{"cmyk turned", "<< /ShadingType 1 /ColorSpace /DeviceCMYK /Function 2 0 R >>",
                    sampled("4 3", 4, 12), kTurned, 120, 110, 1, Mixed::Under},
        LatticeCase{"cubic gray", "<< /ShadingType 1 /ColorSpace /DeviceGray /Function 2 0 R >>",
                    sampled("5 5", 1, 25, "/Order 3"), kStretch, 131, 97, 1, Mixed::Most},
        // Samples closer than the lattice: almost every cell fails its check and is exact.
        LatticeCase{"samples denser than the lattice", "<< /ShadingType 1 /ColorSpace /DeviceRGB /Function 2 0 R >>",
                    sampled("60 40", 3, 2400), kStretch, 131, 97, 1, Mixed::Under},
        // The domain's edge and the background beyond it come out exact.
        LatticeCase{"domain inside the box",
                    "<< /ShadingType 1 /ColorSpace /DeviceRGB /Function 2 0 R /Domain [0.2 0.7 0.1 0.9] "
                    "/Background [0 1 0] >>",
                    sampled("3 3", 3, 9), kTurned, 120, 110, 1, Mixed::Under},
        LatticeCase{"a calculator that steps", "<< /ShadingType 1 /ColorSpace /DeviceRGB /Function 2 0 R >>", kStep,
                    kTurned, 120, 110, 0, Mixed::None},
        LatticeCase{"a calculator of arithmetic alone", "<< /ShadingType 1 /ColorSpace /DeviceRGB /Function 2 0 R >>",
                    kBlend, kStretch, 131, 97, 1, Mixed::Most},
        LatticeCase{"a calculator whose stack count is computed",
                    "<< /ShadingType 1 /ColorSpace /DeviceRGB /Function 2 0 R >>", kComputedIndex, kTurned, 120, 110, 0,
                    Mixed::None},
        LatticeCase{"smaller than two cells", "<< /ShadingType 1 /ColorSpace /DeviceRGB /Function 2 0 R >>",
                    sampled("3 3", 3, 9), Matrix{15, 0, 0, 9, 0, 0}, 15, 9, 0, Mixed::None}));

// Grey, RGB, CMYK and ICC colours, and Separation and DeviceN ones in a device alternate, are
// kept as finished pixels by their (alternate) component bytes: the image is the one of
// converting every colour, over mixed cells, exact ones, the background, failed and
// odd-sized evaluations, NaN and values beyond 0..1, a transfer-free alpha and a profile that
// does not load.
struct MemoCase {
  const char* name;
  std::string shading;
  std::string function;
  Matrix to_device;
  int width, height;
  std::string extra = "null";
};

void PrintTo(const MemoCase& c, std::ostream* out) {
  *out << c.name;
}

class FunctionShadingPixelMemo : public ::testing::TestWithParam<MemoCase> {};

TEST_P(FunctionShadingPixelMemo, DrawsTheImageOfConvertingEveryColour) {
  const MemoCase& c = GetParam();
  const Drawn drawn = draw(c.shading, c.function, c.to_device, c.width, c.height, c.extra);
  ASSERT_FALSE(drawn.exact.empty());
  for (std::size_t p = 0; p < drawn.lattice.size(); ++p)
    ASSERT_EQ(drawn.lattice[p], drawn.converted_each[p]) << "pixel " << p;
}

const std::string kCmyk = "<< /ShadingType 1 /ColorSpace /DeviceCMYK /Function 2 0 R >>";
// Four outputs in CMYK: x y, a step at y = 0.4, 3y - 1 beyond both ends of 0..1, and the root
// of 2x - 0.5, NaN left of x = 0.25.
const std::string kWildProgram =
    "{ 2 copy mul 3 1 roll dup 0.4 gt { 1 } { 0 } ifelse 3 1 roll 3 mul 1 sub exch 2 mul 0.5 sub sqrt }";
const std::string kWildCmyk = "<< /FunctionType 4 /Domain [0 1 0 1] /Range [-1 2 -1 2 -1 2 -1 2] /Length " +
                              std::to_string(kWildProgram.size()) + " >>\nstream\n" + kWildProgram + "\nendstream";

INSTANTIATE_TEST_SUITE_P(
    Cases, FunctionShadingPixelMemo,
    ::testing::Values(
        MemoCase{"smooth cmyk", kCmyk, sampled("4 3", 4, 12), kStretch, 131, 97},
        MemoCase{"rgb turned", "<< /ShadingType 1 /ColorSpace /DeviceRGB /Function 2 0 R >>", sampled("4 3", 3, 12),
                 kTurned, 120, 110},
        MemoCase{"grey", "<< /ShadingType 1 /ColorSpace /DeviceGray /Function 2 0 R >>", sampled("5 5", 1, 25),
                 kStretch, 131, 97},
        MemoCase{"rgb from a calculator that steps", "<< /ShadingType 1 /ColorSpace /DeviceRGB /Function 2 0 R >>",
                 kStep, kTurned, 120, 110},
        MemoCase{"cmyk turned", kCmyk, sampled("4 3", 4, 12), kTurned, 120, 110},
        MemoCase{"samples denser than the lattice", kCmyk, sampled("60 40", 4, 2400), kStretch, 131, 97},
        MemoCase{"domain inside the box with a background",
                 "<< /ShadingType 1 /ColorSpace /DeviceCMYK /Function 2 0 R /Domain [0.2 0.7 0.1 0.9] "
                 "/Background [0 1 0 0.5] >>",
                 sampled("3 3", 4, 9), kTurned, 120, 110},
        MemoCase{"three outputs for four components", kCmyk, sampled("3 3", 3, 9), kStretch, 131, 97},
        MemoCase{"NaN, steps and values beyond the range", kCmyk, kWildCmyk, kTurned, 120, 110},
        MemoCase{"smaller than two cells", kCmyk, sampled("3 3", 4, 9), Matrix{15, 0, 0, 9, 0, 0}, 15, 9},
        MemoCase{"separation with a cmyk alternate",
                 "<< /ShadingType 1 /ColorSpace [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                 "/C0 [0 0 0 0] /C1 [0.1 0.8 0.3 0.05] /N 1 >>] /Function 2 0 R >>",
                 sampled("4 3", 1, 12), kTurned, 120, 110},
        MemoCase{"separation of colorant None",
                 "<< /ShadingType 1 /ColorSpace [/Separation /None /DeviceRGB << /FunctionType 2 /Domain [0 1] "
                 "/C0 [1 0 0] /C1 [0 0 1] /N 2 >>] /Function 2 0 R >>",
                 sampled("3 3", 1, 9), kStretch, 131, 97},
        MemoCase{"devicen with a grey alternate from a calculator",
                 "<< /ShadingType 1 /ColorSpace [/DeviceN [/A /B] /DeviceGray 6 0 R] /Function 2 0 R >>",
                 sampled("4 3", 2, 12), kTurned, 120, 110,
                 "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1] /Length 15 >>\nstream\n{ add 0.5 mul }"
                 "\nendstream"},
        // A tint transform that gives too few outputs for some tints: each colour its own fallback.
        MemoCase{"devicen whose transform falls short",
                 "<< /ShadingType 1 /ColorSpace [/DeviceN [/A /B] /DeviceCMYK 6 0 R] /Function 2 0 R >>",
                 sampled("4 3", 2, 12), kTurned, 120, 110,
                 "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] /Length 44 >>\nstream\n"
                 "{ 2 copy gt { } { pop pop 0 0 0 0 } ifelse }\nendstream"},
        MemoCase{"an ICC space whose profile does not load",
                 "<< /ShadingType 1 /ColorSpace [/ICCBased 6 0 R] /Function 2 0 R >>", sampled("4 3", 4, 12), kTurned,
                 120, 110, "<< /N 4 /Alternate /DeviceCMYK /Length 8 >>\nstream\nnotaprof\nendstream"},
        MemoCase{"a one-component ICC space", "<< /ShadingType 1 /ColorSpace [/ICCBased 6 0 R] /Function 2 0 R >>",
                 sampled("5 5", 1, 25), kStretch, 131, 97, "<< /N 1 /Length 8 >>\nstream\nnotaprof\nendstream"}));

// Pixels outside the domain take the exact background, those at its edge are never a mix of
// background and function colours.
TEST(FunctionShadingLattice, TheDomainEdgeIsTheExactOne) {
  const Drawn drawn =
      draw("<< /ShadingType 1 /ColorSpace /DeviceRGB /Function 2 0 R /Domain [0.3 0.6 0 1] /Background [0 1 0] >>",
           sampled("2 2", 3, 4), kStretch, 131, 97);
  ASSERT_FALSE(drawn.exact.empty());
  const std::uint32_t green = 0xFF00FF00U;
  for (std::size_t p = 0; p < drawn.exact.size(); ++p)
    EXPECT_EQ(drawn.lattice[p] == green, drawn.exact[p] == green) << "pixel " << p;
}

}  // namespace
}  // namespace quirelet::pdf_raster
