// Every encoder's file read back by the format's own library.
#include "quirelet/engine/page_image_encoding.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <tiffio.h>

namespace quirelet::engine {
namespace {

using Pixels = std::vector<std::uint8_t>;

struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Pixels pixels;  // RGBA for PNG, RGB for JPEG and TIFF
};

Decoded read_png(const Pixels& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
  image.format = PNG_FORMAT_RGBA;
  Decoded out{image.width, image.height, Pixels(PNG_IMAGE_SIZE(image))};
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) << image.message;
  return out;
}

Decoded read_jpeg(const Pixels& file) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), file.size());
  jpeg_read_header(&cinfo, TRUE);
  EXPECT_EQ(cinfo.density_unit, 0);
  EXPECT_EQ(cinfo.X_density, 1);
  EXPECT_FALSE(cinfo.progressive_mode);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  Decoded out{cinfo.output_width, cinfo.output_height, Pixels(std::size_t{cinfo.output_width} * cinfo.output_height * 3)};
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.pixels.data() + std::size_t{cinfo.output_scanline} * cinfo.output_width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

struct TiffFacts {
  Decoded image;
  std::uint32_t rows_per_strip = 0;
  std::uint16_t compression = 0;
  bool little_endian = false;
};

TiffFacts read_tiff(const Pixels& file) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("page-image-" + std::to_string(::getpid()) + ".tif");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  TiffFacts facts;
  facts.little_endian = file.size() > 2 && file[0] == 'I' && file[1] == 'I';
  // "c": no strip chopping, so RowsPerStrip reads back as written.
  TIFF* tiff = TIFFOpen(path.c_str(), "rc");
  EXPECT_NE(tiff, nullptr);
  if (tiff != nullptr) {
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &facts.image.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &facts.image.height);
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &facts.rows_per_strip);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &facts.compression);
    facts.image.pixels.resize(std::size_t{facts.image.width} * facts.image.height * 3);
    for (std::uint32_t row = 0; row < facts.image.height; ++row) {
      TIFFReadScanline(tiff, facts.image.pixels.data() + std::size_t{row} * facts.image.width * 3, row);
    }
    TIFFClose(tiff);
  }
  std::filesystem::remove(path);
  return facts;
}

// A 4 × 2 page: the cases that show premultiplication and flattening.
const Pixels kPage = {
    255, 255, 255, 255,  // opaque white
    64,  32,  0,   128,  // half cover: (128, 64, 0) straight
    200, 200, 200, 100,  // saturates when divided
    0,   0,   0,   0,    // fully transparent
    10,  20,  30,  255,  // opaque colour
    0,   0,   0,   255,  // opaque black
    1,   1,   1,   1,    // barely there
    255, 0,   0,   255,  // opaque red
};

TEST(PageImageEncoding, PngKeepsStraightAlpha) {
  const auto png = encode_page_png(4, 2, kPage);
  ASSERT_TRUE(png) << png.error();
  const Decoded got = read_png(*png);
  EXPECT_EQ(got.width, 4u);
  EXPECT_EQ(got.height, 2u);
  const Pixels want = {255, 255, 255, 255, 128, 64, 0, 128, 255, 255, 255, 100, 0, 0, 0, 0,
                       10,  20,  30,  255, 0,   0,  0, 255, 255, 255, 255, 1,   255, 0, 0, 255};
  EXPECT_EQ(got.pixels, want);
  // No chunk but IHDR, IDAT and IEND: nothing that carries a resolution.
  const std::string bytes(png->begin(), png->end());
  EXPECT_EQ(bytes.find("pHYs"), std::string::npos);
  EXPECT_EQ(bytes.find("gAMA"), std::string::npos);
}

TEST(PageImageEncoding, TiffIsFlattenedOntoWhite) {
  // (64, 32, 0, 128) over white: 64 + 127, 32 + 127, 0 + 127; (200, 200, 200, 100) saturates.
  const Pixels flattened = {255, 255, 255, 191, 159, 127, 255, 255, 255, 255, 255, 255,
                            10,  20,  30,  0,   0,   0,   255, 255, 255, 255, 0,   0};
  EXPECT_EQ(flatten_onto_white(kPage), flattened);

  const auto tiff = encode_page_tiff(4, 2, kPage);
  ASSERT_TRUE(tiff) << tiff.error();
  const TiffFacts facts = read_tiff(*tiff);
  EXPECT_TRUE(facts.little_endian);
  EXPECT_EQ(facts.compression, COMPRESSION_NONE);
  EXPECT_EQ(facts.image.pixels, flattened);

}

TEST(PageImageEncoding, JpegOfAWhiteOrTransparentPageIsWhite) {
  for (const std::uint8_t fill : {std::uint8_t{255}, std::uint8_t{0}}) {
    SCOPED_TRACE(int(fill));
    const Pixels page(16 * 8 * 4, fill);
    const auto jpeg = encode_page_jpeg(16, 8, page, 90);
    ASSERT_TRUE(jpeg) << jpeg.error();
    const Decoded got = read_jpeg(*jpeg);
    EXPECT_EQ(got.width, 16u);
    EXPECT_EQ(got.height, 8u);
    for (const std::uint8_t value : got.pixels) ASSERT_GE(value, 254);
  }
}

TEST(PageImageEncoding, TiffStripsHoldAboutAMillionBytes) {
  struct Case {
    std::uint32_t width;
    std::uint32_t rows_per_strip;
  };
  for (const Case c : {Case{400, 834}, Case{400'000, 1}}) {
    SCOPED_TRACE(c.width);
    const Pixels white(std::size_t{c.width} * 2 * 4, 255);
    const auto tiff = encode_page_tiff(c.width, 2, white);
    ASSERT_TRUE(tiff) << tiff.error();
    EXPECT_EQ(read_tiff(*tiff).rows_per_strip, c.rows_per_strip);
  }
}

TEST(PageImageEncoding, JpegQualityIsClampedAndSizesAreChecked) {
  const Pixels white(16 * 16 * 4, 255);
  const auto lowest = encode_page_jpeg(16, 16, white, 0);
  const auto one = encode_page_jpeg(16, 16, white, 1);
  const auto highest = encode_page_jpeg(16, 16, white, 250);
  const auto hundred = encode_page_jpeg(16, 16, white, 100);
  ASSERT_TRUE(lowest && one && highest && hundred);
  EXPECT_EQ(*lowest, *one);
  EXPECT_EQ(*highest, *hundred);
  EXPECT_NE(*one, *hundred);

  const Pixels wide(std::size_t{70'000} * 4, 255);
  const auto refused = encode_page_jpeg(70'000, 1, wide, 90);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "Invalid image size (70000 x 1) to encode as JPEG: width and height must be >= 1 and <= 65535");
  EXPECT_TRUE(encode_page_png(70'000, 1, wide));
  EXPECT_TRUE(encode_page_tiff(70'000, 1, wide));
  const auto empty = encode_page_jpeg(0, 5, {}, 90);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "Invalid image size (0 x 5) to encode as JPEG: width and height must be >= 1 and <= 65535");
  const auto empty_png = encode_page_png(0, 5, {});
  ASSERT_FALSE(empty_png);
  EXPECT_FALSE(empty_png.error().empty());
}

}  // namespace
}  // namespace quirelet::engine
