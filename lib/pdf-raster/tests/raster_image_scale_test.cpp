// JPEG images shown much smaller than they are decode at one of libjpeg's reduced scales, and
// look like the full image box-averaged down; masks and images whose Matte needs the colour on
// the mask's grid keep the full scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../src/image_decode.hpp"
#include "../src/image_unpack.hpp"
#include "image_codec_fixtures.hpp"
#include "quirelet/pdf-interpret/image_header.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "raster_fixture.hpp"

namespace quirelet::pdf_raster::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kWide = 512, kHigh = 384;

// Smooth over the tens of samples each device pixel of the drawn page averages, as photographs
// shown small are.
const Bytes& samples() {
  static const Bytes rgb = [] {
    Bytes out;
    for (std::uint32_t y = 0; y < kHigh; ++y)
      for (std::uint32_t x = 0; x < kWide; ++x) {
        out.push_back(static_cast<std::uint8_t>(x / 2));
        out.push_back(static_cast<std::uint8_t>(y * 2 / 3));
        out.push_back(static_cast<std::uint8_t>(128 + 90 * std::sin(x / 60.0) * std::cos(y / 45.0)));
      }
    return out;
  }();
  return rgb;
}

std::string jpeg() {
  pdf_syntax::fixtures::JpegSpec spec;
  spec.width = kWide;
  spec.height = kHigh;
  spec.quality = 98;
  const Bytes coded = pdf_syntax::fixtures::encode_jpeg(samples(), spec);
  return std::string(coded.begin(), coded.end());
}

std::string image_entries(const std::string& filter, const std::string& extra = "") {
  return "/Type /XObject /Subtype /Image /Width " + std::to_string(kWide) + " /Height " + std::to_string(kHigh) +
         " /ColorSpace /DeviceRGB /BitsPerComponent 8 " + filter + " " + extra;
}

// A 50 x 50 point page drawing object 5 over 48 x 36 points at (1, 7); object 6 may be its mask.
std::string page_of(const std::string& entries, const std::string& data, const std::string& second = {},
                    const std::string& second_data = {}) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 50] /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R "
      ">> >> >>");
  pdf.add_stream("", "q 48 0 0 36 1 7 cm /Im0 Do Q");
  pdf.add_stream(entries, data);
  if (!second.empty()) pdf.add_stream(second, second_data);
  return pdf.build("/Root 1 0 R");
}

// The image of object 5 of `file` decoded for a device size of `hint`.
struct Loaded {
  std::uint32_t color_width = 0;
  float color_scale = 0;
  std::uint32_t alpha_width = 0;
};
Loaded load(const std::string& file, DecodeHint hint) {
  auto document = pdf_syntax::SyntaxDocument::open(base::SharedBytes(testing::byte_vector(file)), {});
  EXPECT_TRUE(document.has_value());
  if (!document) return {};
  const auto object = document->context().resolve_object(pdf_syntax::SyntaxObjectId{5, 0});
  const auto* stream = object ? object->as_stream() : nullptr;
  EXPECT_NE(stream, nullptr);
  if (stream == nullptr) return {};
  const auto cache = pdf_interpret::InterpreterCache::create().objects;
  const auto image = pdf_interpret::load_image_header(*stream, {}, cache, {}, nullptr);
  EXPECT_TRUE(image.has_value());
  if (!image) return {};
  const auto decoded = load_image_xobject(*image, hint);
  EXPECT_TRUE(decoded.has_value());
  if (!decoded) return {};
  return {decoded->color.width, decoded->color.scale_x, decoded->alpha ? decoded->alpha->width : 0};
}

// What unpacking alone delivers of a `side` grid shown over `shown` pixels.
std::uint32_t unpacked(std::uint32_t side, std::uint32_t shown) {
  return reduced_side(side, reduction_factor(side, shown));
}

TEST(ReducedScaleDecode, IsChosenOnlyWhereTheImageIsShownSmallAndNotForMasks) {
  const std::string dct = jpeg();
  const std::string gray_mask =
      "/Type /XObject /Subtype /Image /Width 512 /Height 384 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 /Filter /DCTDecode";
  pdf_syntax::fixtures::JpegSpec gray_spec;
  gray_spec.width = kWide;
  gray_spec.height = kHigh;
  gray_spec.components = 1;
  gray_spec.in_space = gray_spec.file_space = JCS_GRAYSCALE;
  const Bytes gray =
      pdf_syntax::fixtures::encode_jpeg(pdf_syntax::fixtures::gradient_samples(kWide, kHigh, 1), gray_spec);
  const std::string gray_jpeg(gray.begin(), gray.end());

  // Shown at 48 x 36 pixels: at least that is wanted, which 1/8 (64 x 48) gives; the delivered
  // grid still spans the whole image. One pixel more across and 1/8 is too small.
  const Loaded small = load(page_of(image_entries("/Filter /DCTDecode"), dct), {48, 36});
  EXPECT_EQ(small.color_width, 64U);
  EXPECT_FLOAT_EQ(small.color_scale, 8.0F);
  EXPECT_EQ(load(page_of(image_entries("/Filter /DCTDecode"), dct), {65, 36}).color_width, 128U);

  // Shown at more than a half of its size the image decodes at full scale.
  EXPECT_EQ(load(page_of(image_entries("/Filter /DCTDecode"), dct), {200, 150}).color_width, 256U);
  EXPECT_EQ(load(page_of(image_entries("/Filter /DCTDecode"), dct), {300, 150}).color_width, kWide);
  EXPECT_EQ(load(page_of(image_entries("/Filter /DCTDecode"), dct), {}).color_width, kWide);

  // A JPEG soft mask is only averaged while unpacking, never decoded at a reduced scale.
  const Loaded masked =
      load(page_of(image_entries("/Filter /DCTDecode", "/SMask 6 0 R"), dct, gray_mask, gray_jpeg), {48, 36});
  EXPECT_EQ(masked.color_width, 64U);
  EXPECT_EQ(masked.alpha_width, unpacked(kWide, 48));

  // A Matte keeps the colour on the mask's grid.
  const Loaded matte =
      load(page_of(image_entries("/Filter /DCTDecode", "/SMask 6 0 R"), dct, gray_mask + " /Matte [0 0 0]", gray_jpeg),
           {48, 36});
  EXPECT_EQ(matte.color_width, unpacked(kWide, 48));
  EXPECT_EQ(matte.alpha_width, matte.color_width);
}

// The page drawn from the reduced-scale decode against the page drawn from the full samples,
// which unpacking box-averages: within what JPEG coding and the two averagings leave apart.
TEST(ReducedScaleDecode, LooksLikeTheFullImageAveragedDown) {
  RasterSettings raster;
  raster.scale_x = raster.scale_y = 1;
  const Rendered reduced = render_document(page_of(image_entries("/Filter /DCTDecode"), jpeg()), raster);
  const Rendered full =
      render_document(page_of(image_entries(""), std::string(samples().begin(), samples().end())), raster);
  ASSERT_EQ(reduced.pixels.size(), full.pixels.size());
  ASSERT_FALSE(full.pixels.empty());
  int largest = 0;
  long total = 0;
  for (std::size_t i = 0; i < full.pixels.size(); ++i) {
    const int d = std::abs(int(reduced.pixels[i]) - int(full.pixels[i]));
    largest = std::max(largest, d);
    total += d;
  }
  EXPECT_LE(largest, 8);
  EXPECT_LE(double(total) / double(full.pixels.size()), 1.5);
}

}  // namespace
}  // namespace quirelet::pdf_raster::test
