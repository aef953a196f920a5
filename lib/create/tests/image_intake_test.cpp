/*
 * Checks how input files are recognised and turned into images ready for a PDF. Each test builds a
 * file in memory, from the fixtures or from the small JPEG and JPEG 2000 builders below, and
 * passes it with a name to classify_input_file, read_jpeg_header or images_to_pdf. The result is
 * either a kind or image data with its dictionary and resolution, or an error that carries the
 * file name. JPEG and JPEG 2000 data must come back byte for byte, while the other formats are
 * compared as decoded samples. Damaged and oversized files must be refused, in many cases with an
 * exact message.
 */
#include "quirelet/create/image_intake.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "image_fixtures.hpp"

namespace quirelet::create {
namespace {

using fixtures::Bytes;
using fixtures::tiff_page;
using namespace std::string_literals;

// Content with zero bytes has to be passed as a std::string (the `s` suffix), because a view made
// from a plain literal ends at the first zero.
Bytes text_bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

Bytes gradient(std::uint32_t width, std::uint32_t height, int components) {
  return pdf_syntax::fixtures::gradient_samples(width, height, components);
}

// A missing entry becomes "-", so a comparison fails with readable text instead of reading an
// empty optional.
std::string colour_space(const PreparedImage& image) {
  return std::string(image.dict.get_name("ColorSpace").value_or("-"));
}

// The signature decides first and the extension counts only when no signature matches: "x.txt"
// holding a PDF header is a PDF. Extensions match in either case, and only the last one counts, so
// "notes.txt.bak" has no kind.
TEST(ClassifyInput, BySignatureThenByName) {
  struct Case {
    std::string name;
    Bytes bytes;
    std::optional<InputKind> kind;
  };
  // The five characters "%PDF-" may end no later than byte 1024: after 1019 spaces they end
  // exactly there, after 1020 they end one byte too late.
  Bytes late_pdf(1019, ' ');
  for (char c : std::string("%PDF-1.7")) late_pdf.push_back(static_cast<std::uint8_t>(c));
  Bytes too_late(1020, ' ');
  for (char c : std::string("%PDF-1.7")) too_late.push_back(static_cast<std::uint8_t>(c));
  // "BM" alone is weak evidence, so the header size at offset 14 is needed too: 40 is accepted and
  // 41 is not. These 18 bytes reach just to the end of that field.
  Bytes bmp(18, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[14] = 40;
  Bytes odd_bmp = bmp;
  odd_bmp[14] = 41;
  const std::vector<Case> cases = {
      {"a.bin", text_bytes("%PDF-1.4\n"), InputKind::Pdf},
      {"a.bin", late_pdf, InputKind::Pdf},
      {"a.bin", too_late, std::nullopt},
      {"a", {0xFF, 0xD8}, InputKind::Image},
      {"a", text_bytes("\x89PNG\r\n\x1a\n"), InputKind::Image},
      {"a", text_bytes("II*\0"s), InputKind::Image},
      {"a", text_bytes("MM\0*"s), InputKind::Image},
      {"a", text_bytes("GIF8"), InputKind::Image},
      {"a", text_bytes("\0\0\0\x0cjP  \r\n\x87\n"s), InputKind::Image},
      {"a", {0xFF, 0x4F, 0xFF, 0x51}, InputKind::Image},
      {"a", bmp, InputKind::Image},
      {"a", odd_bmp, std::nullopt},
      {"NOTES.TXT", text_bytes("hello"), InputKind::Text},
      {"notes.text", text_bytes("hello"), InputKind::Text},
      {"notes.txt.bak", text_bytes("hello"), std::nullopt},
      {"x.txt", text_bytes("%PDF-1.4"), InputKind::Pdf},
  };
  // Several cases share a name, so the message adds the size: 1027 bytes for the late PDF header,
  // 1028 for the one too late.
  for (const Case& c : cases)
    EXPECT_EQ(classify_input_file(c.name, c.bytes), c.kind) << c.name << " " << c.bytes.size();
}

// "GIF8xx" shows that intake is stricter than classification, which takes the four characters
// "GIF8" as an image.
TEST(ImageIntake, RefusesWhatIsNoImageWithTheFileName) {
  for (const Bytes& bytes :
       {Bytes{}, Bytes{0x42}, text_bytes("%PDF-1.7\n"), text_bytes("GIF8xx"), text_bytes("hello world")}) {
    auto images = images_to_pdf("in.dat", bytes);
    ASSERT_FALSE(images);
    EXPECT_EQ(images.error().describe(), "in.dat: use a PNG, JPEG, JPEG 2000, TIFF, GIF or BMP image");
  }
  // "BM" alone goes to the general decoder, whose own message refuses it.
  auto bmp = images_to_pdf("b.bmp", text_bytes("BM\n"));
  ASSERT_FALSE(bmp);
  EXPECT_EQ(bmp.error().file, "b.bmp");
}

// A JPEG is embedded without decoding: `encoded` is set, the data equals the input file and the
// DCTDecode filter leaves the decompression to the PDF reader. Three-component data needs no
// Decode array.
TEST(JpegHeader, KeepsTheFileAndReadsSizeSpaceAndResolution) {
  fixtures::JpegSpec spec;
  spec.width = 40;
  spec.height = 24;
  const Bytes jpeg = fixtures::encode_jpeg(gradient(40, 24, 3), spec);
  auto images = images_to_pdf("p.jpg", jpeg);
  ASSERT_TRUE(images);
  ASSERT_EQ(images->size(), 1u);
  const PreparedImage& image = images->front();
  EXPECT_TRUE(image.encoded);
  EXPECT_EQ(image.data, jpeg);
  EXPECT_EQ(image.width, 40u);
  EXPECT_EQ(image.height, 24u);
  EXPECT_EQ(colour_space(image), "DeviceRGB");
  EXPECT_EQ(image.dict.get_name("Filter"), "DCTDecode");
  EXPECT_FALSE(image.dict.contains("Decode"));
}

// A JPEG made only of markers: SOI, the given segments and a frame header.
Bytes jpeg_of(const std::vector<Bytes>& segments) {
  // Only the start marker is added here. The caller supplies the frame header through sof, and no
  // scan or end marker follows, so these files suit a header reader but no decoder.
  Bytes out = {0xFF, 0xD8};
  for (const Bytes& s : segments) out.insert(out.end(), s.begin(), s.end());
  return out;
}
// The segment length of 16 counts its own two bytes but not the marker. Unit 1 means dots per
// inch, 2 dots per centimetre, and 0 says that h and v give only the pixel aspect ratio.
Bytes jfif(std::uint8_t unit, std::uint16_t h, std::uint16_t v) {
  return {0xFF,
          0xE0,
          0,
          16,
          'J',
          'F',
          'I',
          'F',
          0,
          1,
          2,
          unit,
          static_cast<std::uint8_t>(h >> 8),
          static_cast<std::uint8_t>(h),
          static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v),
          0,
          0};
}
// A frame header stores the height before the width, the reverse of the parameters. Its length is
// 8 fixed bytes plus 3 per component, so 17 for three components.
Bytes sof(std::uint8_t marker, std::uint16_t width, std::uint16_t height, std::uint8_t components) {
  Bytes s = {0xFF,
             marker,
             0,
             static_cast<std::uint8_t>(8 + 3 * components),
             8,
             static_cast<std::uint8_t>(height >> 8),
             static_cast<std::uint8_t>(height),
             static_cast<std::uint8_t>(width >> 8),
             static_cast<std::uint8_t>(width),
             components};
  for (int i = 0; i < components; ++i) s.insert(s.end(), {static_cast<std::uint8_t>(i + 1), 0x11, 0});
  return s;
}
// An Adobe application segment, whose last byte is the colour transform. Ahead of a four-component
// frame it must lead to a Decode array, which the same frame without it does not get.
const Bytes kAdobe = {0xFF, 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 2};
// A start-of-scan segment with no content: the length of 2 covers only the length field.
const Bytes kScan = {0xFF, 0xDA, 0, 2};

TEST(JpegHeader, HeaderCases) {
  struct Case {
    std::string what;
    Bytes bytes;
    std::string error;  // empty: accepted
    double dpi = 72;
    std::string space = "DeviceRGB";
    bool decode = false;
  };
  // 118 dots per centimetre give 118 × 2.54 = 299.72 dpi, and unit 0 falls back to 72. Marker 0xC4
  // lies among the frame markers but defines Huffman tables, so the reader must pass over it. A
  // frame after a scan is not looked for. Segment length 1 is below the minimum of 2, and 40 runs
  // past the end; the short frame fits its 6 declared bytes but lacks a component count, hence its
  // different message.
  const std::vector<Case> cases = {
      {"jfif unit 2", jpeg_of({jfif(2, 118, 118), sof(0xC0, 10, 10, 3)}), "", 299.72},
      {"jfif unit 1", jpeg_of({jfif(1, 300, 300), sof(0xC0, 10, 10, 3)}), "", 300},
      {"jfif unit 0", jpeg_of({jfif(0, 118, 118), sof(0xC0, 10, 10, 3)}), "", 72},
      {"progressive", jpeg_of({sof(0xC2, 10, 10, 1)}), "", 72, "DeviceGray"},
      {"DHT is no frame", jpeg_of({{0xFF, 0xC4, 0, 2}, sof(0xC1, 10, 10, 1)}), "", 72, "DeviceGray"},
      {"adobe cmyk", jpeg_of({kAdobe, sof(0xC0, 10, 10, 4)}), "", 72, "DeviceCMYK", true},
      {"plain cmyk", jpeg_of({sof(0xC0, 10, 10, 4)}), "", 72, "DeviceCMYK", false},
      {"two components", jpeg_of({sof(0xC0, 10, 10, 2)}), "2 colour components are not supported"},
      {"scan first", jpeg_of({kScan, sof(0xC0, 10, 10, 3)}), "no image size"},
      {"two bytes", {0xFF, 0xD8}, "not a JPEG file"},
      {"five bytes", {0xFF, 0xD8, 0xFF, 0xE0, 0}, "no image size"},
      {"zero width", jpeg_of({sof(0xC0, 0, 10, 3)}), "no image size"},
      {"short segment", jpeg_of({{0xFF, 0xE1, 0, 1, 0, 0}}), "truncated"},
      {"long segment", jpeg_of({{0xFF, 0xE1, 0, 40, 0, 0}}), "truncated"},
      {"short frame", jpeg_of({{0xFF, 0xC0, 0, 6, 8, 0, 1, 0}}), "bad frame header"},
      {"no frame", jpeg_of({{0xFF, 0xE1, 0, 2}}), "no image size"},
  };
  for (const Case& c : cases) {
    auto image = read_jpeg_header("x.jpg", c.bytes);
    if (!c.error.empty()) {
      ASSERT_FALSE(image) << c.what;
      EXPECT_EQ(image.error().describe(), "x.jpg: " + c.error) << c.what;
      continue;
    }
    ASSERT_TRUE(image) << c.what << ": " << image.error().describe();
    EXPECT_NEAR(image->x_dpi, c.dpi, 1e-9) << c.what;
    EXPECT_NEAR(image->y_dpi, c.dpi, 1e-9) << c.what;
    EXPECT_EQ(colour_space(*image), c.space) << c.what;
    EXPECT_EQ(image->dict.contains("Decode"), c.decode) << c.what;
    // The order of the keys is checked as well: Decode has to be the first entry of the
    // dictionary, not merely present.
    if (c.decode) {
      EXPECT_EQ(image->dict.entries().front().key, "Decode");
    }
    EXPECT_EQ(image->dict.get_integer("BitsPerComponent"), 8);
  }
}

Bytes be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}
// The length field counts the 8 bytes of length and type, so an empty payload gives 8. `type` must
// have exactly four characters, as in "res " with its trailing space.
Bytes box(std::string_view type, const Bytes& payload) {
  Bytes out = be32(static_cast<std::uint32_t>(payload.size() + 8));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}
Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The signature box: its length of 12 covers the length, the type "jP  " and four check bytes.
const Bytes kSignature = text_bytes("\0\0\0\x0cjP  \r\n\x87\n"s);
// Height comes before width in this box. The rest stands for 3 components, a depth of 8 bits
// stored as 7, compression type 7 and two zero flags.
Bytes ihdr(std::uint32_t width, std::uint32_t height) {
  return box("ihdr", concat({be32(height), be32(width), {0, 3, 7, 7, 0, 0}}));
}
// The start of a bare codestream: two markers, the segment length (38 + 3 × 3 = 47 for three
// components) and a zero capability field, then the grid size and the image offset. It stops after
// the offsets, which is enough to work out the size.
Bytes codestream(std::uint32_t xsiz, std::uint32_t ysiz, std::uint32_t xo, std::uint32_t yo) {
  return concat({{0xFF, 0x4F, 0xFF, 0x51, 0, 47, 0, 0}, be32(xsiz), be32(ysiz), be32(xo), be32(yo)});
}
// Both directions get the same resolution, num / den × 10^exp points per metre. The two fractions
// come first and the two exponents follow together at the end.
Bytes resd(std::uint16_t num, std::uint16_t den, std::int8_t exp) {
  const auto n = static_cast<std::uint8_t>(num >> 8), m = static_cast<std::uint8_t>(num);
  const auto d = static_cast<std::uint8_t>(den >> 8), e = static_cast<std::uint8_t>(den);
  return box("res ",
             box("resd", {n, m, d, e, n, m, d, e, static_cast<std::uint8_t>(exp), static_cast<std::uint8_t>(exp)}));
}

TEST(Jpeg2000Header, BoxesAndCodestreams) {
  struct Case {
    std::string what;
    Bytes bytes;
    std::string error;
    std::uint32_t width = 0, height = 0;
    double dpi = 72;
  };
  // Image width is the grid size less the offset, so 1000 - 1000 leaves nothing and the file
  // counts as damaged. 3780 points per metre give 3780 × 0.0254 = 96.012 dpi, while 1 per metre is
  // below one dpi and falls back to 72. A width of 100001 is refused as unusual. In the last case
  // a box length of 0 means that the box runs to the end of the file.
  const std::vector<Case> cases = {
      {"codestream", codestream(1000, 500, 0, 0), "", 1000, 500},
      {"offset codestream", codestream(1000, 500, 1000, 0), "a damaged JPEG 2000 codestream"},
      {"short codestream", {0xFF, 0x4F, 0xFF, 0x51, 0, 0}, "a damaged JPEG 2000 codestream"},
      {"jp2", concat({kSignature, box("jp2h", ihdr(30, 20))}), "", 30, 20},
      {"jp2 resd", concat({kSignature, box("jp2h", concat({ihdr(30, 20), resd(3780, 1, 0)}))}), "", 30, 20, 96.012},
      {"jp2 tiny resd", concat({kSignature, box("jp2h", concat({ihdr(30, 20), resd(1, 1, 0)}))}), "", 30, 20, 72},
      {"jp2 wide", concat({kSignature, box("jp2h", ihdr(100001, 20))}), "unusual JPEG 2000 image size"},
      {"jp2 no header", concat({kSignature, box("jp2c", {1, 2})}), "a JPEG 2000 file without a header"},
      {"jp2 no ihdr", concat({kSignature, box("jp2h", box("colr", {1}))}), "a JPEG 2000 file without image size"},
      {"jp2 short ihdr", concat({kSignature, box("jp2h", box("ihdr", {0, 0, 0, 1}))}), "bad image header"},
      {"jp2 last box to end", concat({kSignature, be32(0), text_bytes("jp2h"), ihdr(7, 9)}), "", 7, 9},
  };
  for (const Case& c : cases) {
    auto images = images_to_pdf("x.jp2", c.bytes);
    if (!c.error.empty()) {
      ASSERT_FALSE(images) << c.what;
      EXPECT_EQ(images.error().describe(), "x.jp2: " + c.error) << c.what;
      continue;
    }
    ASSERT_TRUE(images) << c.what << ": " << images.error().describe();
    const PreparedImage& image = images->front();
    EXPECT_EQ(image.width, c.width) << c.what;
    EXPECT_EQ(image.height, c.height) << c.what;
    EXPECT_NEAR(image.x_dpi, c.dpi, 1e-9) << c.what;
    EXPECT_EQ(image.data, c.bytes);
    EXPECT_TRUE(image.encoded);
    // Filter is the only entry the dictionary may hold. Colour space and bit depth are left to the
    // JPEG 2000 data, and the size is read from the image's own fields.
    EXPECT_EQ(image.dict.size(), 1u);
    EXPECT_EQ(image.dict.get_name("Filter"), "JPXDecode");
  }
}

TEST(Jpeg2000Header, RealEncoderOutputIsKeptAsItIs) {
  // Covers both the boxed form and the bare codestream. The name "x" has no extension, so the
  // format must be found from the bytes, and unequal sides would reveal a swapped width and
  // height.
  for (const bool jp2 : {true, false}) {
    const Bytes file = fixtures::encode_jpx(gradient(33, 17, 3), 33, 17, 3, 8, jp2, false);
    ASSERT_FALSE(file.empty());
    auto images = images_to_pdf("x", file);
    ASSERT_TRUE(images) << images.error().describe();
    EXPECT_EQ(images->front().width, 33u);
    EXPECT_EQ(images->front().height, 17u);
    EXPECT_EQ(images->front().data, file);
  }
}

TEST(PngIntake, ColourTypesAlphaAndResolution) {
  Bytes rgba = gradient(5, 4, 4);
  // Every fourth byte is alpha. With all of them at 255 the mask would hide nothing, so none may
  // be made and the data must equal the colour bytes alone.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  {
    auto opaque = images_to_pdf("o.png", fixtures::encode_png(rgba, 5, 4, PNG_FORMAT_RGBA));
    ASSERT_TRUE(opaque) << opaque.error().describe();
    EXPECT_FALSE(opaque->front().soft_mask.has_value());
    EXPECT_EQ(colour_space(opaque->front()), "DeviceRGB");
    Bytes rgb;
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), rgba.begin() + i, rgba.begin() + i + 3);
    EXPECT_EQ(opaque->front().data, rgb);
  }
  // Byte 3 is the alpha of the first pixel. One value below 255 is enough for a mask of the full
  // image size, in which the other pixels keep 255.
  rgba[3] = 7;
  auto translucent = images_to_pdf("t.png", fixtures::encode_png(rgba, 5, 4, PNG_FORMAT_RGBA));
  ASSERT_TRUE(translucent);
  ASSERT_TRUE(translucent->front().soft_mask.has_value());
  EXPECT_EQ(translucent->front().soft_mask->alpha[0], 7);
  EXPECT_EQ(translucent->front().soft_mask->alpha[1], 255);
  EXPECT_EQ(translucent->front().soft_mask->dict.get_integer("Width"), 5);

  const Bytes gray = gradient(6, 3, 1);
  const Bytes gray_png = fixtures::encode_png(gray, 6, 3, PNG_FORMAT_GRAY);
  auto g = images_to_pdf("g.png", gray_png);
  ASSERT_TRUE(g);
  EXPECT_EQ(colour_space(g->front()), "DeviceGray");
  EXPECT_EQ(g->front().data, gray);
  EXPECT_EQ(g->front().x_dpi, 72);

  // Unit 1 is the metre: 3780 × 0.0254 = 96.012 dpi. With unit 0 the same numbers state only a
  // ratio, so the resolution stays at 72, as it does without the chunk.
  auto metre = images_to_pdf("m.png", fixtures::with_phys(gray_png, 3780, 3780, 1));
  ASSERT_TRUE(metre) << metre.error().describe();
  EXPECT_NEAR(metre->front().x_dpi, 96.012, 1e-9);
  auto unknown = images_to_pdf("u.png", fixtures::with_phys(gray_png, 3780, 3780, 0));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->front().x_dpi, 72);

  Bytes broken = gray_png;
  // The closing chunk takes 12 bytes, so cutting 20 also removes the last 8 bytes of the chunk
  // before it.
  broken.resize(broken.size() - 20);
  auto cut = images_to_pdf("c.png", broken);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().file, "c.png");
}

TEST(PngIntake, AHugeDeclaredSizeIsRefusedBeforeDecoding) {
  Bytes png = fixtures::encode_png(gradient(2, 2, 1), 2, 2, PNG_FORMAT_GRAY);
  // 60000 × 60000 in the header, with its checksum made right.
  for (int at : {16, 20}) {
    png[at] = 0;
    png[at + 1] = 0;
    png[at + 2] = 0xEA;
    png[at + 3] = 0x60;
  }
  // The checksum runs over the type and the 13 header bytes, 17 from offset 12, and is stored at
  // 29. Left stale, it could get the file refused as corrupt before its size is looked at.
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  auto images = images_to_pdf("h.png", png);
  ASSERT_FALSE(images);
  EXPECT_EQ(images.error().describe(), "h.png: image too large");
}

TEST(TiffIntake, PagesModelsAndResolution) {
  // 16-bit samples are reduced to their high byte without rounding: 0x1234 becomes 0x12 and 0x00FF
  // becomes 0x00. The loop stores the low byte first, which is machine order only on a
  // little-endian host, so the test relies on one.
  fixtures::TiffPage rgb16 = tiff_page(2, 1, PHOTOMETRIC_RGB, 3, 16, {});
  for (std::uint16_t v : {0x1234, 0xABCD, 0x00FF, 0xFF00, 0x8000, 0x7FFF}) {
    rgb16.data.push_back(static_cast<std::uint8_t>(v));
    rgb16.data.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  fixtures::TiffPage gray = tiff_page(3, 2, PHOTOMETRIC_MINISBLACK, 1, 8, {0, 50, 100, 150, 200, 250});
  // 118.11 per centimetre × 2.54 is 299.9994 dpi, hence the tolerance of 0.01 below. The two
  // directions are judged separately, so the fallback for y leaves x alone.
  gray.unit = RESUNIT_CENTIMETER;
  gray.x_resolution = 118.11f;
  gray.y_resolution = 0.3f;
  // Nine one-bit pixels need two bytes per row, with the last 7 bits unused. The packed rows must
  // come back unchanged at 1 bit per component.
  const fixtures::TiffPage bilevel = tiff_page(9, 2, PHOTOMETRIC_MINISBLACK, 1, 1, {0xA5, 0x80, 0x0F, 0x00});
  const fixtures::TiffPage cmyk = tiff_page(1, 1, PHOTOMETRIC_SEPARATED, 4, 8, {1, 2, 3, 4});
  // Gray and alpha alternate, and intake has to split them: the alpha bytes 255 and 128 end up in
  // the soft mask.
  const fixtures::TiffPage graya = tiff_page(2, 1, PHOTOMETRIC_MINISBLACK, 2, 8, {10, 255, 20, 128});
  auto pages = images_to_pdf("scan.tif", fixtures::encode_tiff({rgb16, gray, bilevel, cmyk, graya}));
  // Each TIFF page becomes one image, in file order, so the indexes below follow the list above.
  ASSERT_TRUE(pages) << pages.error().describe();
  ASSERT_EQ(pages->size(), 5u);
  EXPECT_EQ((*pages)[0].data, (Bytes{0x12, 0xAB, 0x00, 0xFF, 0x80, 0x7F}));
  EXPECT_EQ(colour_space((*pages)[0]), "DeviceRGB");
  EXPECT_EQ((*pages)[1].data, gray.data);
  EXPECT_NEAR((*pages)[1].x_dpi, 300, 0.01);
  EXPECT_EQ((*pages)[1].y_dpi, 72);  // 0.3 per centimetre is below one per inch
  EXPECT_EQ((*pages)[2].dict.get_integer("BitsPerComponent"), 1);
  EXPECT_EQ((*pages)[2].data, bilevel.data);
  EXPECT_EQ(colour_space((*pages)[3]), "DeviceCMYK");
  EXPECT_FALSE((*pages)[3].dict.contains("Decode"));
  EXPECT_EQ(colour_space((*pages)[4]), "DeviceGray");
  ASSERT_TRUE((*pages)[4].soft_mask.has_value());
  EXPECT_EQ((*pages)[4].soft_mask->alpha, (Bytes{255, 128}));
}

// The unsupported page comes third in the first case: two good pages before it must not give a
// partial result. The messages name the model and the bits per sample.
TEST(TiffIntake, UnsupportedPagesRefuseTheWholeFile) {
  const fixtures::TiffPage rgb = tiff_page(1, 1, PHOTOMETRIC_RGB, 3, 8, {1, 2, 3});
  fixtures::TiffPage palette = tiff_page(1, 1, PHOTOMETRIC_PALETTE, 1, 8, {0});
  palette.palette.assign(3 * 256, 0);
  const fixtures::TiffPage gray4 = tiff_page(2, 1, PHOTOMETRIC_MINISBLACK, 1, 4, {0x12});
  struct Case {
    std::vector<fixtures::TiffPage> pages;
    std::string error;
  };
  for (const Case& c : {Case{{rgb, rgb, palette}, "Palette(8) TIFF images aren't supported yet"},
                        Case{{gray4}, "Gray(4) TIFF images aren't supported yet"}}) {
    auto images = images_to_pdf("p.tif", fixtures::encode_tiff(c.pages));
    ASSERT_FALSE(images);
    EXPECT_EQ(images.error().describe(), "p.tif: " + c.error);
  }
  Bytes cut = fixtures::encode_tiff({rgb});
  // Leaves the 8-byte TIFF header and 4 more bytes, too few for any page directory.
  cut.resize(12);
  auto images = images_to_pdf("c.tif", cut);
  ASSERT_FALSE(images);
  EXPECT_EQ(images.error().file, "c.tif");
}

// A BMP whose rows are missing is refused before it is decoded; one that lacks only the last
// row's padding, as some writers leave it, is read.
TEST(GeneralIntake, ABmpCutShortIsRefused) {
  const Bytes rgb(3 * 2 * 3, 200);
  const Bytes whole = fixtures::encode_bmp(rgb, 3, 2);  // rows of 9 bytes and 3 of padding
  Bytes unpadded = whole;
  // The file has 54 + 2 × 12 = 78 bytes. Without the 3 padding bytes of the last stored row it
  // still contains every pixel.
  unpadded.resize(whole.size() - 3);
  auto read = images_to_pdf("u.bmp", unpadded);
  ASSERT_TRUE(read) << read.error().describe();
  // The channels of each pixel are equal, so six pixels come back as six gray bytes.
  EXPECT_EQ(read->front().data, (Bytes(6, 200)));

  Bytes cut = whole;
  // One byte more than the padding is gone, so the last stored pixel is incomplete.
  cut.resize(whole.size() - 4);
  // A few dozen bytes that name a picture of 2050 x 63,232 pixels.
  Bytes huge = whole;
  // 70 bytes leave 16 for pixels, while 2050 pixels per row need 6152 bytes and 63,232 rows make
  // about 389 million. The check has to work from the header alone.
  huge.resize(70);
  for (const auto& [at, value] : {std::pair{18, 2050u}, std::pair{22, 63232u}}) {
    for (int i = 0; i < 4; ++i) huge[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  // The same header ended after its bit depth: 30 bytes, read as if zeros followed.
  Bytes headless = huge;
  headless.resize(30);
  // A compression number with its top bit set, which the decoder takes for raw rows.
  Bytes odd_method = huge;
  // The compression field is little-endian at offsets 30 to 33, so offset 33 holds its top byte.
  odd_method[33] = 0x9e;
  for (const Bytes& file : {cut, huge, headless, odd_method}) {
    auto images = images_to_pdf("c.bmp", file);
    ASSERT_FALSE(images);
    EXPECT_EQ(images.error().describe(), "c.bmp: not a readable BMP image (its pixel data is cut short)");
  }
}

// A GIF whose frame or screen names far more pixels than its few bytes of compressed data can
// hold is refused before the decoder allocates the picture.
TEST(GeneralIntake, AGifFrameLargerThanItsDataIsRefused) {
  Bytes huge = fixtures::one_pixel_gif(10, 20, 30);
  // 7000 x 7000 pixels, for the screen (bytes 6 to 9) and the frame (24 to 27).
  for (const int at : {6, 8, 24, 26}) {
    // 7000 is 0x1B58, stored low byte first as 0x58, 0x1B.
    huge[at] = 7000 & 0xFF;
    huge[at + 1] = 7000 >> 8;
  }
  // The one-pixel frame on a screen of 7000 x 7000, and a frame of no pixels on it: the decoder
  // fills the whole screen, which the frame's data could not hold.
  Bytes wide_empty_screen = fixtures::one_pixel_gif(10, 20, 30);
  for (const int at : {6, 8}) {
    wide_empty_screen[at] = 7000 & 0xFF;
    wide_empty_screen[at + 1] = 7000 >> 8;
  }
  Bytes empty_frame = wide_empty_screen;
  // Sets the frame width to 0 and leaves its height at 1, so the frame itself asks for no pixels
  // and only the screen size can give the file away.
  empty_frame[24] = 0;
  // The file ends inside the frame's header: the decoder would read zeros for the rest.
  Bytes header_cut = wide_empty_screen;
  // Keeps bytes 0 to 26, which drops the high byte of the frame height and everything after it.
  header_cut.resize(27);
  for (const Bytes& file : {huge, wide_empty_screen, empty_frame, header_cut}) {
    auto images = images_to_pdf("h.gif", file);
    ASSERT_FALSE(images);
    EXPECT_EQ(images.error().describe(), "h.gif: not a readable GIF image (its pixel data is cut short)");
  }
  // A screen larger than the one-pixel frame, within what its data can stand for, is no reason
  // to refuse.
  Bytes wide_screen = fixtures::one_pixel_gif(10, 20, 30);
  // The screen becomes 200 × 1 while the frame stays at one pixel. The resulting image takes the
  // width of the screen, not of the frame.
  wide_screen[6] = 200;
  auto read = images_to_pdf("w.gif", wide_screen);
  ASSERT_TRUE(read) << read.error().describe();
  EXPECT_EQ(read->front().width, 200u);
}

TEST(GeneralIntake, GrayPixelsGiveGrayImagesAndOneColourMakesRgb) {
  Bytes gray_rgb;
  // Three equal channels per pixel make the picture gray, so one byte per pixel is expected. The
  // values differ from each other, so a mistake in row order would show as well.
  for (std::uint8_t v : {0, 60, 120, 180, 240, 255}) gray_rgb.insert(gray_rgb.end(), {v, v, v});
  auto gray = images_to_pdf("g.bmp", fixtures::encode_bmp(gray_rgb, 3, 2));
  ASSERT_TRUE(gray) << gray.error().describe();
  EXPECT_EQ(colour_space(gray->front()), "DeviceGray");
  EXPECT_EQ(gray->front().data, (Bytes{0, 60, 120, 180, 240, 255}));
  Bytes colour = gray_rgb;
  // Index 4 is the green of the second pixel, now (60, 61, 60). A difference of one step in one
  // pixel is enough to keep the whole image RGB.
  colour[4] = 61;
  auto rgb = images_to_pdf("c.bmp", fixtures::encode_bmp(colour, 3, 2));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(colour_space(rgb->front()), "DeviceRGB");
  EXPECT_EQ(rgb->front().data, colour);
  EXPECT_FALSE(rgb->front().soft_mask.has_value());

  // The same rule applies to GIF palettes: pure red gives three bytes, while the equal channels
  // (9, 9, 9) shrink to one.
  auto red = images_to_pdf("r.gif", fixtures::one_pixel_gif(255, 0, 0));
  ASSERT_TRUE(red) << red.error().describe();
  EXPECT_EQ(red->front().data, (Bytes{255, 0, 0}));
  auto grey = images_to_pdf("g.gif", fixtures::one_pixel_gif(9, 9, 9));
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->front().data, (Bytes{9}));
}

}  // namespace
}  // namespace quirelet::create
