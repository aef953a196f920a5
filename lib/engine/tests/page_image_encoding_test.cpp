// Every encoder's file read back by the format's own library.
#include "quirelet/engine/page_image_encoding.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <tiffio.h>
#include <zlib.h>

#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Pixels = std::vector<std::uint8_t>;

// The common result of the three readers, with rows stored top to bottom without padding. A pixel
// takes 4 bytes from read_png and 3 from read_jpeg and read_tiff, so a comparison needs expected
// data in the same layout.
struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Pixels pixels;  // RGBA for PNG, RGB for JPEG and TIFF
};

// Uses libpng's simplified API, which works in two steps: the first call parses the header and
// fills in the size, and the second decodes into the caller's buffer. The checks are EXPECT
// because gtest's ASSERT macros need a function returning void.
Decoded read_png(const Pixels& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
  // The format has to be set between the two calls, since PNG_IMAGE_SIZE and the decoding both
  // depend on it. RGBA gives four bytes a pixel whatever the file's own colour type.
  image.format = PNG_FORMAT_RGBA;
  Decoded out{image.width, image.height, Pixels(PNG_IMAGE_SIZE(image))};
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) << image.message;
  return out;
}

Decoded read_jpeg(const Pixels& file) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  // The error handler must be in place before jpeg_create_decompress, which may already report
  // through it.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), file.size());
  jpeg_read_header(&cinfo, TRUE);
  // Density unit 0 makes the density numbers a mere pixel aspect ratio, so the file claims no
  // resolution in dots per inch.
  EXPECT_EQ(cinfo.density_unit, 0);
  EXPECT_EQ(cinfo.X_density, 1);
  EXPECT_FALSE(cinfo.progressive_mode);
  // jpeg_read_header picks a default output colour space, so the choice of RGB comes after it, and
  // before jpeg_start_decompress, which fixes the output layout.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  Decoded out{cinfo.output_width, cinfo.output_height,
              Pixels(std::size_t{cinfo.output_width} * cinfo.output_height * 3)};
  // jpeg_read_scanlines advances output_scanline, so the row pointer is worked out afresh on each
  // pass. jpeg_finish_decompress expects every row to have been read.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.pixels.data() + std::size_t{cinfo.output_scanline} * cinfo.output_width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

// The decoded picture together with the file properties that the pixels alone cannot show. The
// zeros remain if the file cannot be opened.
struct TiffFacts {
  Decoded image;
  std::uint32_t rows_per_strip = 0;
  std::uint16_t compression = 0;
  bool little_endian = false;
};

// TIFFOpen takes a path, so the bytes go through a temporary file. The process id in its name
// keeps test programs running at the same time from overwriting each other's file.
TiffFacts read_tiff(const Pixels& file) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("page-image-" + std::to_string(::getpid()) + ".tif");
  // The stream is a temporary object, destroyed at the end of this statement, so the file is
  // flushed and closed before libtiff opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  TiffFacts facts;
  facts.little_endian = file.size() > 2 && file[0] == 'I' && file[1] == 'I';
  // "c": no strip chopping, so RowsPerStrip reads back as written.
  TIFF* tiff = TIFFOpen(path.c_str(), "rc");
  EXPECT_NE(tiff, nullptr);
  if (tiff != nullptr) {
    // TIFFGetField writes through untyped variadic pointers, so each field's width must match its
    // tag: 32 bits for the sizes and the rows per strip, 16 for the compression.
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &facts.image.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &facts.image.height);
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &facts.rows_per_strip);
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &facts.compression);
    facts.image.pixels.resize(std::size_t{facts.image.width} * facts.image.height * 3);
    // The row stride of width * 3 assumes 8-bit RGB samples stored together, which is what the
    // tests expect of the encoder.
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

// The straight-alpha pixels the PNG must hold, by the rule written out plainly.
Pixels straight_alpha(const Pixels& premultiplied) {
  Pixels out = premultiplied;
  for (std::size_t i = 0; i + 4 <= out.size(); i += 4) {
    const unsigned a = out[i + 3];
    // Opaque pixels are the same in both forms, and alpha 0 has to be skipped to avoid dividing by
    // zero.
    if (a == 0 || a == 255) continue;
    // Adding a / 2 rounds to nearest. For colour 64 at alpha 128, (16320 + 64) / 128 = 128; for
    // 200 at alpha 100, (51000 + 50) / 100 = 510, which is capped at 255.
    for (std::size_t c = 0; c < 3; ++c) out[i + c] = std::uint8_t(std::min(255u, (out[i + c] * 255u + a / 2) / a));
  }
  return out;
}

// One PNG chunk without its length and CRC, which png_chunks checks and drops.
struct Chunk {
  std::string type;
  Pixels data;
};

// Walks the chunks after the signature, checking each CRC with zlib's own.
std::vector<Chunk> png_chunks(const Pixels& file) {
  const Pixels signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(file.size() >= 8 && std::equal(signature.begin(), signature.end(), file.begin()));
  // PNG stores its integers with the most significant byte first.
  const auto u32 = [&](std::size_t at) {
    return std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 | std::uint32_t(file[at + 2]) << 8 |
           file[at + 3];
  };
  std::vector<Chunk> chunks;
  // A chunk costs 12 bytes besides its data: 4 of length, 4 of type and 4 of CRC. An empty chunk
  // such as IEND is therefore exactly 12 bytes long and still passes this condition.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::size_t length = u32(at);
    // The length comes from the file, so it is checked before any slice or CRC read uses it. The
    // chunks collected so far are still returned.
    if (at + 12 + length > file.size()) {
      ADD_FAILURE() << "chunk runs past the end";
      break;
    }
    chunks.push_back({std::string(file.begin() + long(at) + 4, file.begin() + long(at) + 8),
                      Pixels(file.begin() + long(at) + 8, file.begin() + long(at + 8 + length))});
    // The CRC covers the type and the data but not the length field, hence the start at + 4 and
    // the count length + 4.
    EXPECT_EQ(u32(at + 8 + length), ::crc32(0, file.data() + at + 4, uInt(length + 4))) << chunks.back().type;
    at += 12 + length;
  }
  return chunks;
}

// The zlib stream inflated; empty unless it holds exactly `length` bytes.
Pixels inflated(const Pixels& zlib_stream, std::size_t length) {
  // The spare byte lets a stream that is one byte too long decode and then fail the length
  // comparison. A longer one makes uncompress itself return an error.
  Pixels out(length + 1);
  uLongf out_length = uLongf(out.size());
  if (::uncompress(out.data(), &out_length, zlib_stream.data(), uLong(zlib_stream.size())) != Z_OK ||
      out_length != length) {
    return {};
  }
  out.resize(length);
  return out;
}

// Runs pngcheck on the file when it is installed; an independent reader of the format.
void expect_pngcheck_accepts(const Pixels& file) {
  // A machine without pngcheck passes silently, so this check only adds to those made with libpng
  // and zlib.
  if (std::system("command -v pngcheck >/dev/null 2>&1") != 0) return;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("page-image-" + std::to_string(::getpid()) + ".png");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  EXPECT_EQ(std::system(("pngcheck -q " + path.string() + " >/dev/null").c_str()), 0);
  std::filesystem::remove(path);
}

// Fills the page from a linear congruential sequence that wraps at 32 bits, so the same seed gives
// the same pixels on every run. Alpha is the top byte of the state, and alpha + 1u is computed as
// unsigned, so the divisor runs from 1 to 256 and is never zero.
Pixels patterned(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  Pixels out(std::size_t{width} * height * 4);
  std::uint32_t state = seed;
  for (std::size_t i = 0; i < out.size(); i += 4) {
    state = state * 1664525u + 1013904223u;
    const std::uint8_t alpha = std::uint8_t(state >> 24);
    // Premultiplied input never has a colour above its alpha.
    for (std::size_t c = 0; c < 3; ++c) out[i + c] = std::uint8_t((state >> (8 * c)) % (alpha + 1u));
    out[i + 3] = alpha;
  }
  return out;
}

// Every pixel keeps the alpha of 255 from the initial fill, so straight_alpha leaves the page as
// it is. The colours wrap at 256: at x = 299, y = 199 red is 1096 mod 256 = 72.
Pixels gradient(std::uint32_t width, std::uint32_t height) {
  Pixels out(std::size_t{width} * height * 4, 255);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = out.data() + (std::size_t{y} * width + x) * 4;
      p[0] = std::uint8_t(x * 3 + y);
      p[1] = std::uint8_t(y * 5);
      p[2] = std::uint8_t((x ^ y) & 0xf0);
    }
  }
  return out;
}

// Each case is checked at two levels: the pixels as libpng decodes them, then the raw chunks and
// filter bytes, which a decoder would hide.
TEST(PageImageEncoding, PngHoldsStraightAlphaInIhdrIdatIend) {
  struct Case {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    Pixels pixels;
  };
  const std::vector<Case> cases = {
      {"edge values", 4, 2, kPage},
      {"opaque white", 37, 23, Pixels(37 * 23 * 4, 255)},
      {"fully transparent", 16, 3, Pixels(16 * 3 * 4, 0)},
      {"one pixel", 1, 1, {64, 32, 0, 128}},
      {"one column", 1, 40, gradient(1, 40)},
      {"opaque gradient", 300, 200, gradient(300, 200)},
      // Noise does not compress, so its data spans more than one IDAT chunk.
      {"noise", 700, 500, patterned(700, 500, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = encode_page_png(c.width, c.height, c.pixels);
    ASSERT_TRUE(png) << png.error();
    const Pixels want = straight_alpha(c.pixels);
    const Decoded got = read_png(*png);
    EXPECT_EQ(got.width, c.width);
    EXPECT_EQ(got.height, c.height);
    EXPECT_TRUE(got.pixels == want);

    // IHDR, then IDAT chunks only, then IEND: nothing that carries a resolution or a profile.
    const std::vector<Chunk> chunks = png_chunks(*png);
    // At least three chunks are needed before front, back and the range between them can be
    // examined as header, data and end.
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    const auto big_endian = [](std::uint32_t v) {
      return Pixels{std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    };
    Pixels ihdr = big_endian(c.width);
    const Pixels height = big_endian(c.height);
    ihdr.insert(ihdr.end(), height.begin(), height.end());
    // 8 bits, RGBA (also for an opaque page), deflate, adaptive filters, no interlace
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    EXPECT_EQ(chunks.front().data, ihdr);
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());
    Pixels zlib_stream;
    // The IDAT chunks are pieces of a single zlib stream, so they are joined in file order before
    // inflating. The bounds leave out the first and last chunk.
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
      EXPECT_EQ(chunks[i].type, "IDAT");
      zlib_stream.insert(zlib_stream.end(), chunks[i].data.begin(), chunks[i].data.end());
    }
    // More than three chunks means at least two IDATs, so this case proves that the data is split
    // and joins up again.
    if (std::string(c.name) == "noise") {
      EXPECT_GT(chunks.size(), 3u);
    }

    // Every row is filtered with Sub, Up, Average or Paeth, never left unfiltered.
    const std::size_t row_length = std::size_t{c.width} * 4;
    // Each row is stored as one filter byte followed by its pixels. A 300-pixel row takes 1 + 1200
    // bytes, so 200 rows inflate to 240200.
    const Pixels filtered = inflated(zlib_stream, (row_length + 1) * c.height);
    // inflated returns an empty vector on any mismatch, so this must stop the test before the loop
    // indexes into it.
    ASSERT_EQ(filtered.size(), (row_length + 1) * c.height);
    for (std::size_t y = 0; y < c.height; ++y) {
      const int type = filtered[y * (row_length + 1)];
      ASSERT_TRUE(type >= 1 && type <= 4) << "row " << y << " filter " << type;
    }
    expect_pngcheck_accepts(*png);
  }
}

// Each row takes the filter whose bytes sum smallest: rows repeating the row above take Up;
// blank rows, where Sub and Up both leave zeros, take Sub, the first of the four.
TEST(PageImageEncoding, PngChoosesTheFilterOfEachRow) {
  constexpr std::uint32_t width = 32, height = 8;
  Pixels pixels(std::size_t{width} * height * 4, 0);
  const Pixels noise = patterned(width, 1, 11);
  // Rows 0 to 3 receive the same noise and rows 4 to 7 stay zero. Row 4 differs from the noise
  // above it, so there Sub leaves zeros while Up does not.
  for (std::size_t y = 0; y < 4; ++y) std::copy(noise.begin(), noise.end(), pixels.begin() + long(y * width * 4));
  const auto png = encode_page_png(width, height, pixels);
  ASSERT_TRUE(png) << png.error();
  EXPECT_TRUE(read_png(*png).pixels == straight_alpha(pixels));
  Pixels zlib_stream;
  for (const Chunk& chunk : png_chunks(*png)) {
    if (chunk.type == "IDAT") zlib_stream.insert(zlib_stream.end(), chunk.data.begin(), chunk.data.end());
  }
  const std::size_t row_length = std::size_t{width} * 4;
  const Pixels filtered = inflated(zlib_stream, (row_length + 1) * height);
  ASSERT_EQ(filtered.size(), (row_length + 1) * height);
  // The first entry is a filler that is never compared, because the loop starts at row 1: the
  // filter of the first noise row depends on the noise itself.
  const std::array<int, height> want = {0, 2, 2, 2, 1, 1, 1, 1};
  for (std::size_t y = 1; y < height; ++y) EXPECT_EQ(filtered[y * (row_length + 1)], want[y]) << "row " << y;
}

// The cases cover a zero side, a side above PNG's limit of 2^31 - 1, two sides at that limit whose
// pixels would need almost 2^64 bytes, and a 4 x 4 page whose buffer is one byte short of 64. The
// huge sizes come with tiny buffers, so the refusal has to come from the arithmetic.
TEST(PageImageEncoding, PngRefusesSizesItCannotHold) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    std::size_t buffer;
  };
  for (const Case c : {Case{0, 5, 0}, Case{5, 0, 0}, Case{0x8000'0000u, 1, 0}, Case{1, 0x8000'0000u, 0},
                       Case{0x7fff'ffffu, 0x7fff'ffffu, 16}, Case{4, 4, 4 * 4 * 4 - 1}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const auto png = encode_page_png(c.width, c.height, Pixels(c.buffer, 255));
    ASSERT_FALSE(png);
    // Only the part naming the size is compared, which leaves the reason after the colon free to
    // differ between cases.
    EXPECT_TRUE(png.error().starts_with("Invalid image size (" + std::to_string(c.width) + " x " +
                                        std::to_string(c.height) + ") to encode as PNG: "))
        << png.error();
  }
}

// Flattening adds 255 - alpha to each premultiplied colour and caps the sum at 255. A fully
// transparent pixel gives 0 + 255 and the faint (1, 1, 1, 1) gives 1 + 254, so both become white.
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
  // With no compression the samples come back exactly, so equality is the right test here, unlike
  // for JPEG.
  EXPECT_EQ(facts.image.pixels, flattened);
}

// Fill 255 is opaque white and fill 0 is fully transparent, whose colour bytes are black. Without
// flattening, the second page would come out black.
TEST(PageImageEncoding, JpegOfAWhiteOrTransparentPageIsWhite) {
  for (const std::uint8_t fill : {std::uint8_t{255}, std::uint8_t{0}}) {
    SCOPED_TRACE(int(fill));
    const Pixels page(16 * 8 * 4, fill);
    const auto jpeg = encode_page_jpeg(16, 8, page, 90);
    ASSERT_TRUE(jpeg) << jpeg.error();
    const Decoded got = read_jpeg(*jpeg);
    EXPECT_EQ(got.width, 16u);
    EXPECT_EQ(got.height, 8u);
    // JPEG is lossy, so a value one below full white is accepted.
    for (const std::uint8_t value : got.pixels) ASSERT_GE(value, 254);
  }
}

// At 400 pixels a row takes 1200 bytes, and 1000000 / 1200 rounds up to 834 rows. At 400000 pixels
// one row is already 1200000 bytes, so a strip holds the minimum of one. The page has only two
// rows, so 834 also shows that the value is not cut down to the page height.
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

// Quality 0 must act as 1 and 250 as 100. The last comparison shows that quality has an effect at
// all: even on a plain white page the two files differ, since each stores its own quantisation
// tables.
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

  // JPEG keeps each side in 16 bits, so 70000 pixels are too many for it, while the same buffer is
  // accepted as PNG and TIFF, whose size fields are wider.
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
}

}  // namespace
}  // namespace quirelet::engine
