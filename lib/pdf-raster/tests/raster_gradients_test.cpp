// Axial and radial shadings painted through their colour table: every pixel of the page against
// the colour worked out for its centre, and the table's answers where the function gives none.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "../src/gradient_table.hpp"
#include "quirelet/pdf-syntax/context.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "raster_fixture.hpp"

namespace quirelet::pdf_raster::test {
namespace {

using Rgba = std::array<int, 4>;

int byte_of(double v) {
  return static_cast<int>(std::trunc(std::clamp(v, 0.0, 1.0) * 255 + 0.5));
}

// Red to blue along t; none where the page stays white.
Rgba red_to_blue(double t) {
  return {byte_of(1 - t), 0, byte_of(t), 255};
}

double axial_t(double x, double y, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  return std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
}

struct PageCase {
  const char* name;
  std::string shading;
  // The expected pixel at a pixel centre in user space (y up); none: not checked.
  std::function<std::optional<Rgba>(double x, double y)> expected;
};

constexpr std::string_view kLinear = "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

std::string axial(const char* coords, std::string_view function = kLinear) {
  return "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [" + std::string(coords) + "] " + std::string(function) +
         " /Extend [true true] >>";
}

void PrintTo(const PageCase& c, std::ostream* out) {
  *out << c.name;
}

class GradientPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(GradientPage, EveryPixelHasTheColourOfItsCentre) {
  const PageCase& c = GetParam();
  const auto image = render_test_page({.content = "/Sh0 sh", .resources = "/Shading << /Sh0 " + c.shading + " >>"});
  ASSERT_EQ(image.width, 50U);
  int checked = 0;
  for (std::uint32_t j = 0; j < image.height; ++j) {
    for (std::uint32_t i = 0; i < image.width; ++i) {
      const auto want = c.expected(i + 0.5, 50 - (j + 0.5));
      if (!want) continue;
      ++checked;
      const Rgba got = image.at(i, j);
      for (std::size_t k = 0; k < 4; ++k) ASSERT_NEAR(got[k], (*want)[k], 1) << c.name << " at " << i << "," << j;
    }
  }
  EXPECT_GT(checked, 2000) << c.name;
}

const PageCase kPageCases[] = {
    // Rows repeat: the position does not change down a column.
    {"horizontal", axial("10 0 40 0"), [](double x, double y) { return red_to_blue(axial_t(x, y, 10, 0, 40, 0)); }},
    // Rows of one colour: the position does not change along a row.
    {"vertical", axial("0 5 0 45"), [](double x, double y) { return red_to_blue(axial_t(x, y, 0, 5, 0, 45)); }},
    {"diagonal", axial("0 0 50 50"), [](double x, double y) { return red_to_blue(axial_t(x, y, 0, 0, 50, 50)); }},
    {"cubic", axial("0 50 50 0", "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 3 >>"),
     [](double x, double y) { return red_to_blue(std::pow(axial_t(x, y, 0, 50, 50, 0), 3)); }},
    // A sharp step stays sharp: only pixels within one table entry of it may be mixed.
    {"step",
     axial("0 0 50 50",
           "/Function << /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [<< /FunctionType 2 "
           "/Domain [0 1] /C0 [1 0 0] /C1 [1 0 0] /N 1 >> << /FunctionType 2 /Domain [0 1] /C0 [0 0 1] /C1 [0 0 1] "
           "/N 1 >>] >>"),
     [](double x, double y) -> std::optional<Rgba> {
       const double t = axial_t(x, y, 0, 0, 50, 50);
       if (std::abs(t - 0.5) < 1.0 / 255) return std::nullopt;
       return red_to_blue(t < 0.5 ? 0 : 1);
     }},
    {"radial",
     "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [25 25 0 25 25 20] " + std::string(kLinear) +
         " /Extend [false false] >>",
     [](double x, double y) -> std::optional<Rgba> {
       const double d = std::hypot(x - 25, y - 25) / 20;
       if (std::abs(d - 1) < 0.05) return std::nullopt;  // the rim, where float rounding decides
       if (d > 1) return kWhite;
       return red_to_blue(d);
     }},
};

INSTANTIATE_TEST_SUITE_P(Shadings, GradientPage, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A shading painted under a small clip is worked out for the clip's pixels alone: they must be the
// pixels the whole page gets there, and everything outside stays white.
TEST(GradientPage, UnderASmallClipMatchesTheWholePage) {
  const std::string shading = "/Shading << /Sh0 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [20 30 2 25 25 24] " +
                              std::string(kLinear) + " /Extend [true true] >> >>";
  const auto whole = render_test_page({.content = "/Sh0 sh", .resources = shading});
  const auto clipped = render_test_page({.content = "13.5 17.25 11 9.5 re W n /Sh0 sh", .resources = shading});
  ASSERT_EQ(whole.width, clipped.width);
  int inside = 0;
  for (std::uint32_t j = 0; j < whole.height; ++j) {
    for (std::uint32_t i = 0; i < whole.width; ++i) {
      const double y = 50 - (j + 1.0);  // the pixel's bottom edge in user space
      const bool covered = i >= 14 && i + 1 <= 24 && y >= 17.25 && y + 1 <= 26.75;
      const bool outside = i + 1 <= 13 || i >= 25 || y + 1 <= 17.25 || y >= 26.75;
      if (covered) {
        ++inside;
        // Within one level: the colour table's size follows the painted box.
        for (std::size_t k = 0; k < 4; ++k) ASSERT_NEAR(clipped.at(i, j)[k], whole.at(i, j)[k], 1) << i << "," << j;
      } else if (outside) {
        EXPECT_EQ(clipped.at(i, j), kWhite) << i << "," << j;
      }
    }
  }
  EXPECT_GT(inside, 60);
}

// `text` must outlive the object.
pdf_syntax::SyntaxObject object_of(std::string_view text) {
  pdf_syntax::SyntaxReader reader(testing::bytes(text));
  return reader.read_object(pdf_syntax::SyntaxContext::detached(false)).value_or(pdf_syntax::SyntaxObject());
}

// Gray = t up to 0.5; beyond, the program pops more than it has and gives no colour.
const std::string& half_defined() {
  static const std::string program = "{ dup 0.5 gt { pop pop } if }";
  static const std::string text = "<< /FunctionType 4 /Domain [0 1] /Range [0 1] /Length " +
                                  std::to_string(program.size()) + " >>\nstream\n" + program + "\nendstream";
  return text;
}

// The premultiplied pixel of gray v at opacity 0.5.
std::uint32_t half_gray(double v) {
  const auto c = static_cast<std::uint32_t>(byte_of(v * 0.5));
  return (std::uint32_t{128} << 24) | (c << 16) | (c << 8) | c;
}

pdf_interpret::EncodedShading half_defined_gradient() {
  const auto function = pdf_interpret::PdfFunction::from_object(object_of(half_defined()));
  EXPECT_TRUE(function);
  pdf_interpret::EncodedShading shading;
  shading.kind = pdf_interpret::encoded::Gradient{
      std::make_shared<const pdf_interpret::ShadingFunction>(pdf_interpret::ShadingFunction{function})};
  shading.color_space = pdf_interpret::ColorSpace::device_gray();
  shading.alpha = 0.5F;
  return shading;
}

TEST(GradientTable, MixesEntriesAndLeavesWhatHasNoColourTransparent) {
  const auto shading = half_defined_gradient();
  const auto table = GradientTable::make(shading, 0, 1, 300);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->size(), 300U);
  struct Case {
    float s;
    std::optional<std::uint32_t> pixel;
  };
  for (const Case& c :
       {Case{0, half_gray(0)}, Case{0.25F, half_gray(0.25)}, Case{0.4F, half_gray(0.4)}, Case{0.75F, 0}, Case{1, 0},
        Case{std::nanf(""), std::nullopt}, Case{-0.1F, std::nullopt}, Case{1.5F, std::nullopt}}) {
    const auto got = table->pixel(c.s);
    ASSERT_EQ(got.has_value(), c.pixel.has_value()) << c.s;
    if (!got) continue;
    // Colour bytes may differ by one where two entries are mixed.
    for (int shift : {0, 8, 16, 24})
      EXPECT_NEAR(int((*got >> shift) & 0xFF), int((*c.pixel >> shift) & 0xFF), 1) << c.s << " byte " << shift;
  }
}

TEST(GradientTable, SpansOnlyThePositionsAsked) {
  const auto shading = half_defined_gradient();
  const auto narrow = GradientTable::make(shading, 0.2F, 0.3F, 10);
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->size(), GradientTable::kMinEntries);
  EXPECT_FALSE(narrow->pixel(0.1F));
  EXPECT_TRUE(narrow->pixel(0.25F));
  // One position: one entry, the colour there.
  const auto single = GradientTable::make(shading, 0.4F, 0.4F, 1000);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->size(), 1U);
  EXPECT_EQ(single->pixel(0.4F), half_gray(0.4));
  EXPECT_FALSE(single->pixel(0.41F));
  EXPECT_FALSE(GradientTable::make(shading, 0.5F, 0.4F, 10));
  EXPECT_FALSE(GradientTable::make(pdf_interpret::EncodedShading{}, 0, 1, 10));
}

TEST(GradientTable, PacksChannelsRoundedAndClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    std::uint32_t byte;
  };
  const Case cases[] = {{nan, 0},
                        {-inf, 0},
                        {-1, 0},
                        {0, 0},
                        {0.5F / 255.0F - 1e-6F, 0},
                        {0.5F, 128},
                        {127.4F / 255, 127},
                        {254.6F / 255, 255},
                        {1, 255},
                        {7, 255},
                        {inf, 255}};
  for (const Case& c : cases) {
    // Each channel lands in its own byte, whatever the other three hold.
    EXPECT_EQ(pack_premultiplied({c.value, 0, 0, 0}), c.byte << 16) << c.value;
    EXPECT_EQ(pack_premultiplied({1, 1, 1, c.value}), (c.byte << 24) | 0xFFFFFFU) << c.value;
    EXPECT_EQ(pack_premultiplied({0, c.value, 1, 0}), (c.byte << 8) | 0xFFU) << c.value;
  }
}

}  // namespace
}  // namespace quirelet::pdf_raster::test
