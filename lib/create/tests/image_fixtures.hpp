/*
 * Turns raw samples into complete image files held as byte vectors, so that a test can hand them
 * to a reader and compare the pixels that come back. PNG is encoded in memory and can then be
 * patched with a resolution chunk; TIFF takes a list of page descriptions and passes through a
 * temporary file; BMP and GIF are laid out at fixed offsets, which a test may overwrite
 * afterwards. An empty vector means that the PNG encoding failed or that no temporary file could
 * be made.
 */
#pragma once
// Image files for the intake tests, written by libpng and libtiff themselves (JPEG and JPEG 2000
// come from the codec fixtures of the syntax layer), and small BMP and GIF files laid out by hand.
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "image_codec_fixtures.hpp"

namespace quirelet::create::fixtures {

using Bytes = std::vector<std::uint8_t>;
using pdf_syntax::fixtures::encode_jpeg;
using pdf_syntax::fixtures::encode_jpx;
using pdf_syntax::fixtures::JpegSpec;

// `format` is a PNG_FORMAT_* value; `pixels_per_metre` 0 writes no physical-dimensions chunk.
inline Bytes encode_png(std::span<const std::uint8_t> samples, std::uint32_t width, std::uint32_t height,
                        png_uint_32 format) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  // With a null buffer libpng only reports the space needed. The second call does the writing and
  // sets `size` to the bytes used, hence the resize after it. A row stride of 0 means rows without
  // gaps.
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, samples.data(), 0, nullptr) == 0) return {};
  Bytes out(size);
  if (png_image_write_to_memory(&image, out.data(), &size, 0, samples.data(), 0, nullptr) == 0) return {};
  out.resize(size);
  return out;
}

// The PNG with a pHYs chunk inserted after its header chunk.
inline Bytes with_phys(Bytes png, std::uint32_t x, std::uint32_t y, std::uint8_t unit) {
  Bytes chunk = {0, 0, 0, 9, 'p', 'H', 'Y', 's'};
  for (std::uint32_t v : {x, y}) {
    for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  chunk.push_back(unit);
  // The checksum covers the chunk type and data but not the length field: 4 + 9 = 13 bytes,
  // starting at offset 4.
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, 13));
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
  // The PNG signature takes 8 bytes and the header chunk 4 + 4 + 13 + 4 = 25, so the next chunk
  // starts at 33. `png` must hold at least that much.
  png.insert(png.begin() + 33, chunk.begin(), chunk.end());
  return png;
}

// One page for encode_tiff. `data` must fill the page that the sizes, samples and bits describe,
// because it is written as a single strip.
struct TiffPage {
  std::uint32_t width = 4;
  std::uint32_t height = 3;
  std::uint16_t photometric = PHOTOMETRIC_RGB;
  std::uint16_t samples = 3;
  std::uint16_t bits = 8;
  Bytes data;  // rows as stored (16-bit samples in machine order)
  std::uint16_t unit = RESUNIT_INCH;
  float x_resolution = 72;
  float y_resolution = 72;
  std::vector<std::uint16_t> palette;  // 3 × 2^bits entries for a palette page
};

inline TiffPage tiff_page(std::uint32_t width, std::uint32_t height, std::uint16_t photometric, std::uint16_t samples,
                          std::uint16_t bits, Bytes data) {
  TiffPage page;
  page.width = width;
  page.height = height;
  page.photometric = photometric;
  page.samples = samples;
  page.bits = bits;
  page.data = std::move(data);
  return page;
}

inline Bytes encode_tiff(const std::vector<TiffPage>& pages) {
  std::string path = (std::filesystem::temp_directory_path() / "quirelet-tiff-XXXXXX").string();
  // mkstemp replaces the X's in `path` itself and creates the file, which reserves a unique name.
  // The descriptor is closed because libtiff opens the file again by name.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return {};
  ::close(fd);
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  for (const TiffPage& page : pages) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // As many rows per strip as the page has, so strip 0 holds the whole page.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.height);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, page.unit);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, page.x_resolution);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, page.y_resolution);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // A sample beyond those of the colour model has to be declared; here it is unassociated alpha.
    if ((page.photometric == PHOTOMETRIC_RGB && page.samples == 4) ||
        (page.photometric == PHOTOMETRIC_MINISBLACK && page.samples == 2)) {
      const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (page.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    if (!page.palette.empty()) {
      // The palette holds all reds, then all greens, then all blues: 768 entries give n = 256,
      // with green starting at 256 and blue at 512.
      const std::size_t n = page.palette.size() / 3;
      TIFFSetField(tiff, TIFFTAG_COLORMAP, page.palette.data(), page.palette.data() + n, page.palette.data() + 2 * n);
    }
    TIFFWriteEncodedStrip(tiff, 0, const_cast<std::uint8_t*>(page.data.data()),
                          static_cast<tmsize_t>(page.data.size()));
    // Ends the current page, so the next round of the loop sets its fields on a new directory.
    TIFFWriteDirectory(tiff);
  }
  // Closing comes before reading, since it flushes what libtiff still holds.
  TIFFClose(tiff);
  std::ifstream in(path, std::ios::binary);
  Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return out;
}

// A bottom-up 24-bit BMP of `rgb` rows (top row first).
inline Bytes encode_bmp(std::span<const std::uint8_t> rgb, std::uint32_t width, std::uint32_t height) {
  // Rows are padded to a multiple of 4 bytes: a width of 3 gives 9 bytes, rounded up to 12.
  const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t size = 54 + stride * height;
  Bytes out(size, 0);
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  out[26] = 1;
  out[28] = 24;
  put32(34, stride * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = rgb.data() + (std::size_t{y} * width + x) * 3;
      // Row 0 of the input goes last in the file, and each pixel is stored as blue, green, red.
      std::uint8_t* q = out.data() + 54 + std::size_t{height - 1 - y} * stride + x * 3;
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
    }
  }
  return out;
}

// A 1 × 1 GIF of one pixel of the colour (r, g, b): a two-entry palette, an LZW stream of a
// clear code, index 0 and the end code.
inline Bytes one_pixel_gif(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // The codes are 3 bits wide and packed from the low bit up: 4 (clear), 0, 5 (end) make 4 + (0 <<
  // 3) + (5 << 6) = 0x144, stored as 0x44, 0x01. The screen size sits at bytes 6 to 9 and the
  // frame size at 24 to 27, which tests overwrite in place.
  return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, r,    g,    b, 0,  0,
          0,   ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 0x01, 0, ';'};
}

}  // namespace quirelet::create::fixtures
