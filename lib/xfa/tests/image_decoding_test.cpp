// Pictures of XFA forms read for image XObjects: JPEG frame headers, and PNG and GIF data
// decoded to 8-bit samples with their transparency split off.
#include "quirelet/xfa/image_decoding.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>

#include "quirelet/xfa/value.hpp"
#include "xfa_images.hpp"

namespace quirelet::xfa {
namespace {

// The CRC-32 a PNG chunk ends with, over its type and data.
std::uint32_t chunk_crc(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const std::uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

// A PNG that ends after its header chunk, whose CRC is zero; with `crc` the CRC is right and an
// empty data chunk follows, which is as far as a decoder reads before it sizes its frame.
std::vector<std::uint8_t> png_header(std::uint32_t width, std::uint32_t height, std::uint8_t colour_type = 2,
                                     bool crc = false) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (const std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  out.insert(out.end(), {8, colour_type, 0, 0, 0});
  const std::uint32_t sum = crc ? chunk_crc(std::span(out).subspan(12)) : 0;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(sum >> shift));
  if (!crc) return out;
  const std::array<std::uint8_t, 4> idat{'I', 'D', 'A', 'T'};
  out.insert(out.end(), {0, 0, 0, 0});
  out.insert(out.end(), idat.begin(), idat.end());
  const std::uint32_t empty = chunk_crc(idat);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(empty >> shift));
  return out;
}

// A PNG written here byte by byte, so that bit depths and chunks the encoder of the tests does not
// write can be given: `rows` are the unfiltered scanlines, `before_data` a chunk put before them.
std::vector<std::uint8_t> raw_png(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                                  std::uint8_t colour_type, const std::vector<std::uint8_t>& rows,
                                  const std::vector<std::uint8_t>& before_data = {}) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto be32 = [](std::vector<std::uint8_t>& to, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typed = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    be32(out, chunk_crc(std::span(out).subspan(typed)));
  };
  std::vector<std::uint8_t> header;
  be32(header, width);
  be32(header, height);
  header.insert(header.end(), {depth, colour_type, 0, 0, 0});
  chunk("IHDR", header);
  if (!before_data.empty()) out.insert(out.end(), before_data.begin(), before_data.end());
  // One stored deflate block in a zlib stream, then its Adler-32.
  const auto length = static_cast<std::uint16_t>(rows.size());
  std::vector<std::uint8_t> zlib{0x78,
                                 0x01,
                                 0x01,
                                 static_cast<std::uint8_t>(length & 0xFF),
                                 static_cast<std::uint8_t>(length >> 8),
                                 static_cast<std::uint8_t>(~length & 0xFF),
                                 static_cast<std::uint8_t>((~length >> 8) & 0xFF)};
  zlib.insert(zlib.end(), rows.begin(), rows.end());
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : rows) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  be32(zlib, (b << 16) | a);
  chunk("IDAT", zlib);
  chunk("IEND", {});
  return out;
}

// A gamma chunk of gamma 1.0, whose decoder would lighten every sample it converted to sRGB.
std::vector<std::uint8_t> linear_gamma_chunk() {
  std::vector<std::uint8_t> data{0, 1, 0x86, 0xA0};  // 100000: gamma 1.0
  std::vector<std::uint8_t> out{0, 0, 0, 4, 'g', 'A', 'M', 'A'};
  out.insert(out.end(), data.begin(), data.end());
  const std::uint32_t sum = chunk_crc(std::span(out).subspan(4));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(sum >> shift));
  return out;
}

std::string decode_error(const std::vector<std::uint8_t>& bytes) {
  auto decoded = decode_image_samples(bytes);
  return decoded ? std::string("decoded") : decoded.error();
}

TEST(ReadJpegHeader, WalksMarkersToTheFrame) {
  EXPECT_EQ(read_jpeg_header(testing::jpeg_header_bytes(640, 480, 3, false)), (JpegHeader{640, 480, 3, false}));
  EXPECT_EQ(read_jpeg_header(testing::jpeg_header_bytes(1, 2, 4, true)), (JpegHeader{1, 2, 4, true}));
  // Fill bytes and markers without a segment are stepped over.
  std::vector<std::uint8_t> padded = testing::jpeg_header_bytes(5, 6, 1, false);
  padded.insert(padded.begin() + 2, {0xFF, 0xFF, 0xFF, 0xD0, 0x00});
  EXPECT_EQ(read_jpeg_header(padded), (JpegHeader{5, 6, 1, false}));
  // A huffman table segment (C4) is no frame.
  std::vector<std::uint8_t> dht{0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x04, 0x00, 0x00};
  const std::vector<std::uint8_t> frame = testing::jpeg_header_bytes(7, 8, 3, false);
  dht.insert(dht.end(), frame.begin() + 2, frame.end());
  EXPECT_EQ(read_jpeg_header(dht), (JpegHeader{7, 8, 3, false}));
  EXPECT_FALSE(read_jpeg_header(testing::jpeg_header_bytes(0, 8, 3, false)));
  EXPECT_FALSE(read_jpeg_header(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xC0, 0x00}));
  EXPECT_FALSE(read_jpeg_header(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0, 0, 0, 0}));
  std::vector<std::uint8_t> cut = testing::jpeg_header_bytes(5, 6, 1, false);
  cut.resize(8);
  EXPECT_FALSE(read_jpeg_header(cut));
  // Endless fill bytes end the walk.
  std::vector<std::uint8_t> fill{0xFF, 0xD8};
  fill.insert(fill.end(), 20000, 0x00);
  EXPECT_FALSE(read_jpeg_header(fill));
}

TEST(DecodeXfaImage, PngColourTypesBecomeGreyOrRgbWithAlpha) {
  const auto grey = decode_image_samples(testing::png_file(2, 1, 1, {0, 255}));
  ASSERT_TRUE(grey) << grey.error();
  EXPECT_EQ(grey->colour_space, "DeviceGray");
  EXPECT_EQ(grey->samples, (std::vector<std::uint8_t>{0, 255}));
  EXPECT_FALSE(grey->alpha);

  const auto opaque = decode_image_samples(testing::png_file(1, 1, 4, {1, 2, 3, 255}));
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->colour_space, "DeviceRGB");
  EXPECT_EQ(opaque->samples, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(opaque->alpha);

  const auto grey_alpha = decode_image_samples(testing::png_file(2, 1, 2, {9, 0, 8, 255}));
  ASSERT_TRUE(grey_alpha);
  EXPECT_EQ(grey_alpha->colour_space, "DeviceGray");
  EXPECT_EQ(grey_alpha->samples, (std::vector<std::uint8_t>{9, 8}));
  ASSERT_TRUE(grey_alpha->alpha);
  EXPECT_EQ(*grey_alpha->alpha, (std::vector<std::uint8_t>{0, 255}));
  EXPECT_EQ(grey_alpha->width, 2u);
  EXPECT_EQ(grey_alpha->height, 1u);
}

// The samples are kept as stored: 16-bit samples give their high byte and a gamma chunk is not
// applied, where a conversion to sRGB would lighten both.
TEST(DecodeXfaImage, PngSamplesAreKeptAsStored) {
  const auto deep = decode_image_samples(raw_png(2, 1, 16, 0, {0, 0x80, 0x00, 0x40, 0xFF}));
  ASSERT_TRUE(deep) << deep.error();
  EXPECT_EQ(deep->colour_space, "DeviceGray");
  EXPECT_EQ(deep->samples, (std::vector<std::uint8_t>{0x80, 0x40}));
  const auto tagged = decode_image_samples(raw_png(2, 1, 8, 0, {0, 64, 128}, linear_gamma_chunk()));
  ASSERT_TRUE(tagged) << tagged.error();
  EXPECT_EQ(tagged->samples, (std::vector<std::uint8_t>{64, 128}));
  const auto deep_colour = decode_image_samples(raw_png(1, 1, 16, 2, {0, 0x10, 0x01, 0x80, 0xFF, 0xFE, 0x00}));
  ASSERT_TRUE(deep_colour) << deep_colour.error();
  EXPECT_EQ(deep_colour->samples, (std::vector<std::uint8_t>{0x10, 0x80, 0xFE}));
}

TEST(DecodeXfaImage, GifGreyOrColour) {
  const auto grey = decode_image_samples(testing::gif_file(128, 128, 128));
  ASSERT_TRUE(grey) << grey.error();
  EXPECT_EQ(grey->colour_space, "DeviceGray");
  EXPECT_EQ(grey->samples, (std::vector<std::uint8_t>{0, 128}));
  EXPECT_FALSE(grey->alpha);
  const auto colour = decode_image_samples(testing::gif_file(255, 0, 0));
  ASSERT_TRUE(colour) << colour.error();
  EXPECT_EQ(colour->colour_space, "DeviceRGB");
  EXPECT_EQ(colour->samples, (std::vector<std::uint8_t>{0, 0, 0, 255, 0, 0}));
}

TEST(DecodeXfaImage, RefusalsAreNotes) {
  const std::string limit = "an image has more than 20 million pixels and is left out";
  const std::string failure = "an image could not be decoded and is left out: ";
  EXPECT_EQ(decode_error({}), failure + "unreadable header");
  EXPECT_EQ(decode_error(png_header(0, 10)), failure + "unreadable header");
  EXPECT_EQ(decode_error(png_header(5000, 4001)), limit);
  EXPECT_EQ(decode_error(png_header(65536, 1)), limit);
  EXPECT_EQ(decode_error(testing::jpeg_header_bytes(10, 10, 3, false)), failure + "not a PNG or GIF");
  // 5000 x 4000 passes the limits and fails only on its missing data.
  const std::string large = decode_error(png_header(5000, 4000));
  EXPECT_NE(large, limit);
  EXPECT_EQ(large.rfind(failure, 0), 0u) << large;
  EXPECT_NE(large, failure + "unreadable header");
  // The decoder may use 64 MiB: 4200 x 4200 RGBA pixels (70,560,000 bytes) are within the pixel
  // limit but not within that; the same picture in RGB (52,920,000 bytes) is.
  EXPECT_EQ(decode_error(png_header(4200, 4200, 6, true)),
            failure + "the picture needs more than the decoder's 64 MiB of memory");
  EXPECT_NE(decode_error(png_header(4200, 4200, 2, true)),
            failure + "the picture needs more than the decoder's 64 MiB of memory");
  EXPECT_EQ(image_error_note("IDAT: CRC error"), failure + "IDAT: CRC error");
  std::vector<std::uint8_t> gif = testing::gif_file(1, 2, 3);
  gif.resize(13);
  EXPECT_EQ(decode_error(gif).rfind(failure, 0), 0u);
  // 4000 x 4000 pixels, within the limit, from two bytes of compressed data: the decoder would
  // fill sixteen million pixels the file does not hold.
  std::vector<std::uint8_t> wide = testing::gif_file(1, 2, 3);
  for (const std::size_t at : {std::size_t{6}, std::size_t{8}}) {
    wide[at] = 4000 & 0xFF;
    wide[at + 1] = 4000 >> 8;
  }
  EXPECT_EQ(decode_error(wide), failure + "short image data");
}

}  // namespace
}  // namespace quirelet::xfa
