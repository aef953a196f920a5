// The image codec filters through the chain: CCITT parameters and output forms, the JPEG
// frame-header guard, colour handling and scan limit, JPEG 2000 components and alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "image_codec_fixtures.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/testing/hex.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using fixtures::Bytes;
using Kind = ImageColorSpace::Kind;

// Wraps the entries in a dictionary, parses them with the real reader and runs the data through
// the whole filter chain, so that each test exercises filter names and /DecodeParms as a stream
// would give them. For example, "/Filter /CCF" becomes "<< /Filter /CCF >>". Leaving out the image
// argument passes default parameters, which the JPEG 2000 tests use to let the codestream decide.
std::expected<FilterResult, FilterError> decode(std::string_view entries, std::span<const std::uint8_t> data,
                                                const ImageDecodeParams& image = {}) {
  const std::string dict = "<< " + std::string(entries) + " >>";
  const std::optional<SyntaxDict> parsed = SyntaxReader(testing::bytes(dict)).read_dict(SyntaxContext());
  // A mistyped dictionary is reported as a test failure here and returned as Data, not Image, so
  // it cannot satisfy a test that expects the codec to refuse its input.
  if (!parsed) {
    ADD_FAILURE() << "not a dictionary: " << dict;
    return std::unexpected(FilterError::Data);
  }
  return decode_filter_chain(SyntaxStream{*parsed, data}, image, kNoDecodeLimit);
}

// Fields not named here, such as target_size, keep their defaults, and tests that need them set
// them afterwards. The two trailing flags both select one-bit CCITT output, by different routes:
// an Indexed image, or a caller asking for packed bits.
ImageDecodeParams image_of(std::uint32_t width, std::uint32_t height, std::uint8_t bits, std::uint8_t components,
                           bool indexed = false, bool packed_bits = false) {
  ImageDecodeParams p;
  p.width = width;
  p.height = height;
  p.bits_per_component = bits;
  p.components = components;
  p.is_indexed = indexed;
  p.packed_bits = packed_bits;
  return p;
}

// Two white rows of 1728 columns in one-dimensional coding: white 1728 (010011011) and white 0
// (00110101), 17 bits a row.
const Bytes kTwoWhiteRows = testing::from_hex("4d9aa6cd40");

TEST(CcittFilter, DefaultsToOneDimensionalRowsOfTheImageHeight) {
  // With no /DecodeParms the width comes from the format's default of 1728 columns and the coding
  // from its default K of 0. The data holds 34 coded bits and 6 bits of padding, and the image
  // height of 2 supplies the row count.
  const auto gray = decode("/Filter /CCITTFaxDecode", kTwoWhiteRows, image_of(1728, 2, 1, 1));
  ASSERT_TRUE(gray.has_value());
  ASSERT_TRUE(gray->image.has_value());
  EXPECT_EQ(gray->image->width, 1728u);
  EXPECT_EQ(gray->image->height, 2u);
  EXPECT_EQ(gray->image->bits_per_component, 8);
  EXPECT_EQ(gray->image->color_space, (ImageColorSpace{Kind::Gray, 0}));
  // Gray output spends one byte on each pixel, so a fax row of 1728 columns takes 1728 bytes.
  EXPECT_EQ(gray->data.bytes().size(), 2u * 1728);
  EXPECT_TRUE(std::ranges::all_of(gray->data.bytes(), [](std::uint8_t b) { return b == 255; }));

  // The same stream for an Indexed image: packed bits, white is 1.
  const auto packed = decode("/Filter /CCF", kTwoWhiteRows, image_of(1728, 2, 1, 1, true));
  ASSERT_TRUE(packed.has_value());
  EXPECT_EQ(packed->image->bits_per_component, 1);
  // Packed output holds eight pixels a byte: 1728 / 8 = 216 bytes a row, an eighth of the gray
  // form.
  EXPECT_EQ(packed->data.bytes().size(), 2u * 216);
  EXPECT_TRUE(std::ranges::all_of(packed->data.bytes(), [](std::uint8_t b) { return b == 0xFF; }));
}

// The six cases cross BlackIs1 with the three output forms. The bits are 001 (H), 00110101 (white
// 0), 000101 (black 8), then 1 and 1 for the second row, followed by five bits of padding. Since
// every pixel is black, the polarity alone decides whether the output is all zeros or all ones.
TEST(CcittFilter, BlackIs1AndOutputForms) {
  // Group 4, 8 columns: H white 0 black 8 (a black row), then V0 V0 (the same again).
  const Bytes data = testing::from_hex("26a2e0");
  struct Case {
    const char* name;
    std::string entries;
    bool indexed;
    bool packed_bits;
    std::string want;
  };
  // The expected length shows the form: 16 gray pixels are 16 bytes, or 32 hex digits, while two
  // packed rows of 8 pixels are 2 bytes, or 4 digits.
  const Case cases[] = {
      {"black is 0", "/DecodeParms << /K -1 /Columns 8 >>", false, false, std::string(32, '0')},
      {"black is 1", "/DecodeParms << /K -1 /Columns 8 /BlackIs1 true >>", false, false, std::string(32, 'f')},
      {"indexed, black is 0", "/DecodeParms << /K -1 /Columns 8 >>", true, false, "0000"},
      {"indexed, black is 1", "/DecodeParms << /K -1 /Columns 8 /BlackIs1 true >>", true, false, "ffff"},
      {"packed, black is 0", "/DecodeParms << /K -1 /Columns 8 >>", false, true, "0000"},
      {"packed, black is 1", "/DecodeParms << /K -1 /Columns 8 /BlackIs1 true >>", false, true, "ffff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result =
        decode("/Filter /CCITTFaxDecode " + c.entries, data, image_of(8, 2, 1, 1, c.indexed, c.packed_bits));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(testing::to_hex(result->data.bytes()), c.want);
    EXPECT_EQ(result->image->bits_per_component, c.indexed || c.packed_bits ? 1 : 8);
  }
}

TEST(CcittFilter, RefusesUnusableSizesAndKeepsRowsBeforeAnError) {
  // The first two entries lie just outside the accepted widths, 1 to 1,048,576. The third has a
  // width inside that range, but with 300 rows it comes to 300 million pixels.
  const std::string refused[] = {
      "/DecodeParms << /Columns 0 >>",
      "/DecodeParms << /Columns 1048577 >>",
      "/DecodeParms << /Columns 1000000 /Rows 300 >>",
  };
  for (const std::string& entries : refused) {
    SCOPED_TRACE(entries);
    // The image parameters are those that decode this same data in the first CCITT test, so the
    // refusal comes from /DecodeParms alone.
    const auto result = decode("/Filter /CCITTFaxDecode " + entries, kTwoWhiteRows, image_of(1728, 2, 1, 1));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), FilterError::Image);
  }
  // A black row, then a vertical code left of the row: the first row stands.
  const auto partial = decode("/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 8 >>",
                              testing::from_hex("26a2a0"), image_of(8, 4, 1, 1));
  ASSERT_TRUE(partial.has_value());
  // One row of 8 gray pixels is 8 bytes. The bits after the first row start with 010, one column
  // left of the reference change at column 0, which would put the change at column -1. The three
  // rows that were not decoded are not filled in, so the data is shorter than the reported height
  // of 4 implies.
  EXPECT_EQ(testing::to_hex(partial->data.bytes()), "0000000000000000");
  EXPECT_EQ(partial->image->height, 4u);  // the caller's height, whatever was decoded
  // An error in the first row leaves nothing to show.
  const auto none = decode("/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 8 >>", testing::from_hex("03ff"),
                           image_of(8, 4, 1, 1));
  // These bits start with 0000001, the prefix of the extension codes, before any pixel is coded.
  // With no finished row the result is an error, not an empty image.
  EXPECT_FALSE(none.has_value());
}

// Guards both ends of the row logic: without a known height the data must end the image, and a
// very wide row must not be refused merely for its width.
TEST(CcittFilter, RowsAreBoundedByTheData) {
  // Under two-dimensional coding a blank row is a single bit (V0 onto the blank row above):
  // four bytes of them give 32 rows of the widest image drawn, then the data ends the image.
  const auto result = decode("/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 65535 >>",
                             testing::from_hex("ffffffff"), image_of(65535, 0, 1, 1));
  // The image height is 0 and there is no /Rows, so nothing but the 32 one-bits of data limits the
  // number of rows.
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->data.bytes().size(), std::size_t{32} * 65535);
  EXPECT_TRUE(std::ranges::all_of(result->data.bytes(), [](std::uint8_t b) { return b == 255; }));

  // Rows wider than any page image are still fax rows: up to 1,048,576 columns decode.
  for (const std::uint32_t columns : {70000u, 1048576u}) {
    SCOPED_TRACE(columns);
    // One byte of eight V0 codes supplies exactly the eight rows that /Rows asks for. Packed
    // output keeps the widest case small: 1,048,576 columns are 131,072 bytes a row, 1 MiB in all.
    const auto wide =
        decode("/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " + std::to_string(columns) + " /Rows 8 >>",
               testing::from_hex("ff"), image_of(columns, 8, 1, 1, false, true));
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->image->width, columns);
    EXPECT_EQ(wide->data.bytes().size(), std::size_t{8} * ((columns + 7) / 8));
  }
}

// The in space describes the samples handed to the encoder, and the file space is what the JPEG
// stores. When they differ, as with RGB into YCbCr, the decoder has a conversion to undo. Quality,
// progressive mode and scan script stay at their defaults until a test changes them.
fixtures::JpegSpec jpeg_spec(std::uint32_t width, std::uint32_t height, int components, J_COLOR_SPACE in,
                             J_COLOR_SPACE file) {
  fixtures::JpegSpec spec;
  spec.width = width;
  spec.height = height;
  spec.components = components;
  spec.in_space = in;
  spec.file_space = file;
  return spec;
}

TEST(DctFilter, DecodesBaselineAndProgressive) {
  struct Case {
    const char* name;
    int components;
    J_COLOR_SPACE space;
    bool progressive;
    Kind kind;
  };
  const Case cases[] = {
      {"baseline RGB", 3, JCS_RGB, false, Kind::RGB},
      {"progressive RGB", 3, JCS_RGB, true, Kind::RGB},
      {"baseline gray", 1, JCS_GRAYSCALE, false, Kind::Gray},
      {"progressive gray", 1, JCS_GRAYSCALE, true, Kind::Gray},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither 61 nor 45 is a multiple of the 8-sample block, so the last column and row of blocks
    // are partly padding that must not reach the output.
    const Bytes samples = fixtures::gradient_samples(61, 45, c.components);
    fixtures::JpegSpec spec = jpeg_spec(61, 45, c.components, c.space, c.components == 3 ? JCS_YCbCr : c.space);
    spec.progressive = c.progressive;
    const Bytes jpeg = fixtures::encode_jpeg(samples, spec);
    const auto result =
        decode("/Filter /DCTDecode", jpeg, image_of(61, 45, 8, static_cast<std::uint8_t>(c.components)));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->image->width, 61u);
    EXPECT_EQ(result->image->height, 45u);
    EXPECT_EQ(result->image->bits_per_component, 8);
    EXPECT_EQ(result->image->color_space, (ImageColorSpace{c.kind, 0}));
    // JPEG is lossy, so the comparison is a signal-to-noise floor in decibels rather than
    // equality. Swapped channels or a skipped colour conversion would fall far below it.
    EXPECT_GE(fixtures::psnr(result->data.bytes(), samples), 35.0);
  }
}

// A uniform image, so that the decoded pixels are known exactly.
Bytes uniform(std::uint32_t pixels, std::initializer_list<std::uint8_t> pixel) {
  Bytes out;
  // Appends the whole pixel on each pass, so the result holds pixels times the channel count in
  // bytes.
  for (std::uint32_t i = 0; i < pixels; ++i) out.insert(out.end(), pixel);
  return out;
}

TEST(DctFilter, ColorTransformZeroDeliversTheStoredChannels) {
  fixtures::JpegSpec spec = jpeg_spec(16, 16, 3, JCS_RGB, JCS_YCbCr);
  // At the highest quality, and with flat blocks, the coding error stays within the tolerance of 2
  // used below, which leaves the colour transform as the only large difference between the two
  // results.
  spec.quality = 100;
  const Bytes jpeg = fixtures::encode_jpeg(uniform(256, {255, 0, 0}), spec);
  const auto converted = decode("/Filter /DCTDecode", jpeg, image_of(16, 16, 8, 3));
  const auto stored = decode("/Filter /DCTDecode /DecodeParms << /ColorTransform 0 >>", jpeg, image_of(16, 16, 8, 3));
  ASSERT_TRUE(converted.has_value());
  ASSERT_TRUE(stored.has_value());
  // The reported space is still RGB although the channels hold YCbCr values: /ColorTransform 0
  // turns the conversion off and does not relabel the result.
  EXPECT_EQ(stored->image->color_space, (ImageColorSpace{Kind::RGB, 0}));
  EXPECT_NEAR(converted->data.bytes()[0], 255, 2);
  EXPECT_NEAR(converted->data.bytes()[1], 0, 2);
  // Red as YCbCr: Y 76, Cb 85, Cr 255.
  EXPECT_NEAR(stored->data.bytes()[0], 76, 2);
  // Cb is 128 - 0.1687 * 255, about 85. Cr is 128 + 0.5 * 255 = 255.5, which ends up at the top of
  // the byte range.
  EXPECT_NEAR(stored->data.bytes()[1], 85, 2);
  EXPECT_NEAR(stored->data.bytes()[2], 255, 2);
}

// The converted inks are the complement of the RGB that YCC stands for, while K passes through as
// stored.
TEST(DctFilter, AdobeYcckBecomesCmyk) {
  fixtures::JpegSpec spec = jpeg_spec(8, 8, 4, JCS_YCCK, JCS_YCCK);
  spec.quality = 100;
  struct Case {
    std::initializer_list<std::uint8_t> ycck;
    std::vector<std::uint8_t> cmyk;
  };
  // Neutral chroma of 128 makes the sums easy to follow. With Y 255 every ink comes to 0, give or
  // take a fraction that is clamped. With Y 0, magenta is 128 * 0.344 + 119.541 + 128 * 0.714 =
  // 254.965, which is cut to 254 and not rounded to 255, hence the uneven middle value. K stays at
  // 40.
  const Case cases[] = {{{255, 128, 128, 0}, {0, 0, 0, 0}}, {{0, 128, 128, 40}, {255, 254, 255, 40}}};
  for (const Case& c : cases) {
    const Bytes jpeg = fixtures::encode_jpeg(uniform(64, c.ycck), spec);
    const auto result = decode("/Filter /DCTDecode", jpeg, image_of(8, 8, 8, 4));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->image->color_space, (ImageColorSpace{Kind::CMYK, 0}));
    const auto first = result->data.bytes().first(4);
    EXPECT_EQ(std::vector<std::uint8_t>(first.begin(), first.end()), c.cmyk);
  }
}

// The file's own YCCK samples as libjpeg hands them out, unconverted.
Bytes stored_ycck(const Bytes& jpeg) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  // The error manager must be in place before the decompressor is created, since creation can
  // already report errors. The standard handler ends the process on a fatal error, so this helper
  // suits only well-formed files such as those encode_jpeg makes.
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Must stand between the two calls around it: jpeg_read_header sets the default output space and
  // would overwrite an earlier choice, and jpeg_start_decompress fixes it. Asking for the space
  // already in the file makes libjpeg skip conversion.
  cinfo.out_color_space = JCS_YCCK;
  jpeg_start_decompress(&cinfo);
  // The output dimensions are valid only once decompression has started. Four is the number of
  // YCCK channels.
  const std::size_t stride = std::size_t{cinfo.output_width} * 4;
  Bytes out(stride * cinfo.output_height);
  // jpeg_read_scanlines advances output_scanline itself, so the loop needs no counter. Every row
  // has to be read before jpeg_finish_decompress, which treats missing rows as an error.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.data() + cinfo.output_scanline * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

// Checks the YCCK conversion for exact bytes. Both sides start from the same decoded samples, so
// JPEG loss cancels out and any difference lies in the conversion, such as a result carried over
// from the previous pixel when the pixel has changed.
TEST(DctFilter, YcckRunsAndChangesConvertPixelByPixel) {
  // A flat left half (long runs of one pixel) beside a gradient (a new pixel nearly every time).
  constexpr std::uint32_t kSide = 32;
  Bytes samples = fixtures::gradient_samples(kSide, kSide, 4);
  const std::uint8_t flat[] = {200, 90, 160, 30};
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide / 2; ++x) {
      // The flat part covers columns 0 to 15, which is a whole number of 8-sample blocks, so the
      // gradient does not share a block with it at full resolution.
      std::copy_n(flat, 4, samples.begin() + (y * kSide + x) * 4);
    }
  }
  const Bytes jpeg = fixtures::encode_jpeg(samples, jpeg_spec(kSide, kSide, 4, JCS_YCCK, JCS_YCCK));
  // Expected values are built from the decoded samples and not from the array above, because lossy
  // coding has already altered those. The fourth byte of each pixel, K, is left as it is.
  Bytes want = stored_ycck(jpeg);
  // The cast drops the fraction after clamping, so 254.965 becomes 254. Rounding here would break
  // the exact comparison.
  const auto to_byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); };
  for (std::size_t i = 0; i < want.size(); i += 4) {
    const float y = want[i];
    const float cb = want[i + 1];
    const float cr = want[i + 2];
    // Each line is 255 minus the usual YCbCr to RGB formula with the constants gathered: 434.456
    // is 255 + 1.402 * 128, and 481.816 is 255 + 1.772 * 128. The grouping of the float operations
    // matters as well, since another order can change the last bit and so the truncated byte.
    want[i] = to_byte(cr * -1.402f + (434.456f - y));
    want[i + 1] = to_byte((cb * 0.344f + (119.541f - y)) + cr * 0.714f);
    want[i + 2] = to_byte(cb * -1.772f + (481.816f - y));
  }
  const auto result = decode("/Filter /DCTDecode", jpeg, image_of(kSide, kSide, 8, 4));
  ASSERT_TRUE(result.has_value());
  const auto got = result->data.bytes();
  EXPECT_EQ(Bytes(got.begin(), got.end()), want);
}

TEST(DctFilter, TwoChannelsAsTheCallerSaysWithoutColourSpace) {
  const Bytes samples = fixtures::gradient_samples(16, 16, 2);
  const Bytes jpeg = fixtures::encode_jpeg(samples, jpeg_spec(16, 16, 2, JCS_UNKNOWN, JCS_UNKNOWN));
  const auto result = decode("/Filter /DCTDecode", jpeg, image_of(16, 16, 8, 2));
  ASSERT_TRUE(result.has_value());
  // Two channels match no device colour space, so the result leaves the space empty and the caller
  // has to interpret the samples.
  EXPECT_FALSE(result->image->color_space.has_value());
  EXPECT_EQ(result->data.bytes().size(), 16u * 16 * 2);
  // The same file fails when the caller gives a component count of 0, so the count from the image
  // takes part in the decision.
  const auto zero = decode("/Filter /DCTDecode", jpeg, image_of(16, 16, 8, 0));
  EXPECT_FALSE(zero.has_value());
}

// The offset of the SOF0 marker of a libjpeg baseline file.
std::size_t sof_offset(const Bytes& jpeg) {
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i;
  }
  // Zero can stand for "not found" because a JPEG begins with its SOI marker, so a frame header is
  // never at offset 0. A progressive file has a different frame marker, FF C2, and also ends here.
  return 0;
}

TEST(DctFilter, FrameHeaderCannotClaimMoreThanTheImage) {
  Bytes jpeg = fixtures::encode_jpeg(fixtures::gradient_samples(100, 100, 1),
                                     jpeg_spec(100, 100, 1, JCS_GRAYSCALE, JCS_GRAYSCALE));
  const std::size_t sof = sof_offset(jpeg);
  ASSERT_NE(sof, 0u);
  // From the start of the marker come two bytes of marker, two of length and one of precision, so
  // the height is at +5 and the width at +7, each with its high byte first.
  for (std::size_t at : {sof + 5, sof + 7}) {  // 60000 = 0xEA60
    jpeg[at] = 0xEA;
    jpeg[at + 1] = 0x60;
  }
  const auto result = decode("/Filter /DCTDecode", jpeg, image_of(100, 100, 8, 1));
  // The header now claims 60000 by 60000, or 3.6 billion pixels. The decoder is expected to take
  // the image's 100 by 100 instead and still deliver a picture, not an error.
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->image->width, 100u);
  EXPECT_EQ(result->image->height, 100u);
  EXPECT_EQ(result->data.bytes().size(), 100u * 100);
}

// DC first, then every AC coefficient of every component in a scan of its own.
std::vector<jpeg_scan_info> one_coefficient_scans(int components) {
  std::vector<jpeg_scan_info> scans;
  jpeg_scan_info dc{};
  // The zeroed fields make this a DC scan at full precision. A progressive DC scan may interleave
  // all components, whereas an AC scan may hold only one, which is why the loop below gives each
  // component its own scans.
  dc.comps_in_scan = components;
  for (int c = 0; c < components; ++c) dc.component_index[c] = c;
  scans.push_back(dc);
  for (int c = 0; c < components; ++c) {
    // Coefficients 1 to 63 are the AC part of a block, so the script has 1 + 63 * components
    // scans: 64 for one component and 190 for three.
    for (int k = 1; k < 64; ++k) {
      jpeg_scan_info ac{};
      ac.comps_in_scan = 1;
      ac.component_index[0] = c;
      ac.Ss = k;
      ac.Se = k;
      scans.push_back(ac);
    }
  }
  return scans;
}

TEST(DctFilter, StopsAfterAHundredScans) {
  const Bytes gray = fixtures::gradient_samples(24, 24, 1);
  fixtures::JpegSpec spec = jpeg_spec(24, 24, 1, JCS_GRAYSCALE, JCS_GRAYSCALE);
  spec.scans = one_coefficient_scans(1);  // 64 scans
  // A legitimate file with many scans still has to decode; 64 stays under the limit. The
  // three-component file below is equally valid and is refused purely for its number of scans.
  EXPECT_TRUE(decode("/Filter /DCTDecode", fixtures::encode_jpeg(gray, spec), image_of(24, 24, 8, 1)).has_value());

  const Bytes rgb = fixtures::gradient_samples(24, 24, 3);
  spec = jpeg_spec(24, 24, 3, JCS_RGB, JCS_YCbCr);
  spec.scans = one_coefficient_scans(3);  // 190 scans
  const auto result = decode("/Filter /DCTDecode", fixtures::encode_jpeg(rgb, spec), image_of(24, 24, 8, 3));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), FilterError::Image);
}

// A frame declaring far more pixels than its data could code (a complete Huffman-coded image
// spends a bit or more on every block) is decoded at 1/2, 1/4 or 1/8 of its size, to a few
// million pixels; a complete image keeps its size.
TEST(DctFilter, DeclaredSizeBeyondTheDataIsDecodedSmaller) {
  struct Case {
    const char* what;
    std::uint16_t width;
    std::uint16_t height;
    int components;
    std::uint32_t want_width;
    std::uint32_t want_height;
  };
  // The first case has 256 million pixels: a quarter scale would leave 16 million, an eighth
  // leaves 4 million. The second has 24 million: half would leave 6 million, a quarter leaves 1.5
  // million. The third declares 4 million and is kept whole, though its data codes just 16 by 16
  // pixels.
  const Case cases[] = {
      {"grey, an eighth", 16000, 16000, 1, 2000, 2000},
      {"colour, a quarter", 6000, 4000, 3, 1500, 1000},
      {"within the pixels always allowed", 2000, 2000, 3, 2000, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool grey = c.components == 1;
    Bytes jpeg = fixtures::encode_jpeg(
        fixtures::gradient_samples(16, 16, c.components),
        jpeg_spec(16, 16, c.components, grey ? JCS_GRAYSCALE : JCS_RGB, grey ? JCS_GRAYSCALE : JCS_YCbCr));
    const std::size_t sof = sof_offset(jpeg);
    ASSERT_NE(sof, 0u);
    // Only the declared size is patched, and the coded data still covers 16 by 16 pixels. The high
    // byte comes first, so 16000 = 0x3E80 is written as 3E 80.
    jpeg[sof + 5] = static_cast<std::uint8_t>(c.height >> 8);
    jpeg[sof + 6] = static_cast<std::uint8_t>(c.height);
    jpeg[sof + 7] = static_cast<std::uint8_t>(c.width >> 8);
    jpeg[sof + 8] = static_cast<std::uint8_t>(c.width);
    const auto components = static_cast<std::uint8_t>(c.components);
    // The image parameters repeat the patched size, so the limit tested by
    // FrameHeaderCannotClaimMoreThanTheImage does not come into play and the reduction must follow
    // from the amount of data.
    const auto result = decode("/Filter /DCTDecode", jpeg, image_of(c.width, c.height, 8, components));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->image->width, c.want_width);
    EXPECT_EQ(result->image->height, c.want_height);
    EXPECT_EQ(result->data.bytes().size(), std::size_t{c.want_width} * c.want_height * components);
  }
}

TEST(DctFilter, DamagedOrOversizedInputFails) {
  const Bytes jpeg =
      fixtures::encode_jpeg(fixtures::gradient_samples(32, 32, 3), jpeg_spec(32, 32, 3, JCS_RGB, JCS_YCbCr));
  // Keeps the marker, the length, the precision and the first of the two height bytes, so the cut
  // falls in the middle of the frame dimensions.
  const Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(sof_offset(jpeg) + 6));
  struct Case {
    const char* name;
    Bytes data;
    ImageDecodeParams image;
  };
  // The width of 65536 is paired with an intact JPEG: it is one more than a 16-bit JPEG dimension
  // can express, so the image parameters alone cause that failure.
  const Case cases[] = {
      {"one byte", Bytes{0xFF}, image_of(32, 32, 8, 3)},
      {"no frame header", testing::from_hex("ffd8ffe000104a464946ffd9"), image_of(32, 32, 8, 3)},
      {"frame header cut short", cut, image_of(32, 32, 8, 3)},
      {"segment length past the end", testing::from_hex("ffd8ffe0ffff00"), image_of(32, 32, 8, 3)},
      {"image wider than 65535", jpeg, image_of(65536, 32, 8, 3)},
      {"not JPEG at all", testing::byte_vector("GIF89a............."), image_of(32, 32, 8, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = decode("/Filter /DCTDecode", c.data, c.image);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), FilterError::Image);
  }
}

TEST(JpxFilter, DecodesComponentsAndSplitsAlpha) {
  const Bytes rgb = fixtures::gradient_samples(23, 17, 3);
  const auto plain = decode("/Filter /JPXDecode", fixtures::encode_jpx(rgb, 23, 17, 3, 8, true, false));
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->image->color_space, (ImageColorSpace{Kind::RGB, 0}));
  EXPECT_EQ(plain->image->width, 23u);
  EXPECT_EQ(plain->image->height, 17u);
  EXPECT_FALSE(plain->image->alpha.has_value());
  EXPECT_TRUE(std::ranges::equal(plain->data.bytes(), rgb));  // lossless coding

  const Bytes rgba = fixtures::gradient_samples(23, 17, 4);
  const auto with_alpha = decode("/Filter /JPXDecode", fixtures::encode_jpx(rgba, 23, 17, 4, 8, true, true));
  ASSERT_TRUE(with_alpha.has_value());
  // Checked with ASSERT because the alpha plane is dereferenced at the end of the test.
  ASSERT_TRUE(with_alpha->image->alpha.has_value());
  Bytes colour;
  Bytes alpha;
  // Splits the interleaved source the way the filter must: of every four bytes the first three go
  // to the colour data and the fourth to the alpha plane. For 391 pixels that makes 1173 colour
  // bytes and 391 alpha bytes.
  for (std::size_t p = 0; p < 23 * 17; ++p) {
    colour.insert(colour.end(), rgba.begin() + static_cast<std::ptrdiff_t>(p * 4),
                  rgba.begin() + static_cast<std::ptrdiff_t>(p * 4 + 3));
    alpha.push_back(rgba[p * 4 + 3]);
  }
  EXPECT_TRUE(std::ranges::equal(with_alpha->data.bytes(), colour));
  EXPECT_EQ(*with_alpha->image->alpha, alpha);
}

TEST(JpxFilter, PacksToTheImageDepthAndReportsRawCodestreams) {
  // A 4-bit gray codestream without a JP2 wrapper: no colour box, so no known colour space.
  Bytes gray(9 * 5);
  // Values run from 0 to 15 and start again, which fills the 4-bit range and makes the packed
  // bytes easy to predict: samples 0, 1, 2, 3 pack to 01 23.
  for (std::size_t i = 0; i < gray.size(); ++i) gray[i] = static_cast<std::uint8_t>(i % 16);
  const auto result = decode("/Filter /JPXDecode", fixtures::encode_jpx(gray, 9, 5, 1, 4, false, false));
  ASSERT_TRUE(result.has_value());
  // No image parameters are given, so the depth is taken from the codestream.
  EXPECT_EQ(result->image->bits_per_component, 4);
  EXPECT_EQ(result->image->color_space, (ImageColorSpace{Kind::Other, 1}));
  ASSERT_EQ(result->data.bytes().size(), 5u * 5);  // 9 pixels of 4 bits: 5 bytes a row
  EXPECT_EQ(result->data.bytes()[0], 0x01);
  EXPECT_EQ(result->data.bytes()[1], 0x23);
  EXPECT_EQ(result->data.bytes()[4] & 0x0F, 0);  // the unused half of the last byte

  // The caller's depth wins over the codestream's.
  const auto eight =
      decode("/Filter /JPXDecode", fixtures::encode_jpx(gray, 9, 5, 1, 4, false, false), image_of(9, 5, 8, 1));
  ASSERT_TRUE(eight.has_value());
  EXPECT_EQ(eight->image->bits_per_component, 8);
  // At 8 bits each pixel has its own byte, so index 1 is now the second pixel, whereas above it
  // held the third and fourth. Its value is 1 * 255 / 15 = 17.
  EXPECT_EQ(eight->data.bytes()[1], 17);  // 1 of 15 scaled to 255
}

// A target size picks the smallest of libjpeg's scales 1/2, 1/4 and 1/8 that still gives at
// least that many samples each way; the delivered size says which.
TEST(DctFilter, TargetSizeDecodesAReducedScale) {
  const Bytes samples = fixtures::gradient_samples(203, 120, 3);
  const Bytes jpeg = fixtures::encode_jpeg(samples, jpeg_spec(203, 120, 3, JCS_RGB, JCS_YCbCr));
  struct Case {
    const char* name;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> target;
    std::uint32_t width, height;
  };
  // Reduced sizes round up: 203 by 120 gives 102 by 60, 51 by 30 and 26 by 15. A target width of
  // 103 is one more than half can give, so full size is kept. For 10 by 30 the width would allow
  // an eighth, but 15 rows are too few, so a quarter is used. A zero side switches the reduction
  // off.
  const Case cases[] = {
      {"no target", std::nullopt, 203, 120},
      {"larger than the image", std::pair{400U, 400U}, 203, 120},
      {"just over half", std::pair{103U, 60U}, 203, 120},
      {"half", std::pair{102U, 60U}, 102, 60},
      {"a quarter, held by the height", std::pair{10U, 30U}, 51, 30},
      {"an eighth at most", std::pair{1U, 1U}, 26, 15},
      {"an unknown side", std::pair{0U, 10U}, 203, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageDecodeParams image = image_of(203, 120, 8, 3);
    image.target_size = c.target;
    const auto result = decode("/Filter /DCTDecode", jpeg, image);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->image->width, c.width);
    EXPECT_EQ(result->image->height, c.height);
    EXPECT_EQ(result->data.bytes().size(), std::size_t{c.width} * c.height * 3);
  }
}

TEST(JpxFilter, TargetSizeDecodesAReducedResolution) {
  const Bytes rgb = fixtures::gradient_samples(64, 64, 3);
  ImageDecodeParams image;
  // Each resolution level halves both sides, so 64 goes to 32 and then to 16, which meets the
  // target exactly.
  image.target_size = std::pair<std::uint32_t, std::uint32_t>{16, 16};
  const auto result = decode("/Filter /JPXDecode", fixtures::encode_jpx(rgb, 64, 64, 3, 8, true, false), image);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->image->width, 16u);  // the smallest resolution still at least 16 by 16
  EXPECT_EQ(result->image->height, 16u);
  EXPECT_EQ(result->data.bytes().size(), 16u * 16 * 3);
}

TEST(JpxFilter, TilePartLongerThanTheDataReadsToTheEnd) {
  // A tile part whose header claims about 3 GB: read as running to the end of the data
  // instead of being allocated at its word.
  const Bytes rgb = fixtures::gradient_samples(16, 16, 3);
  Bytes j2k = fixtures::encode_jpx(rgb, 16, 16, 3, 8, false, false);
  std::size_t sot = 0;
  while (sot + 1 < j2k.size() && !(j2k[sot] == 0xFF && j2k[sot + 1] == 0x90)) ++sot;
  // The four length bytes sit at +6 to +9 from the SOT marker, after the marker, the segment
  // length and the tile index. This check ensures that the marker was found and that the overwrite
  // stays inside the buffer.
  ASSERT_LT(sot + 10, j2k.size());
  const std::uint8_t claim[] = {0xB5, 0xFF, 0x00, 0x00};
  std::copy(std::begin(claim), std::end(claim), j2k.begin() + static_cast<std::ptrdiff_t>(sot + 6));
  const auto result = decode("/Filter /JPXDecode", j2k);
  ASSERT_TRUE(result.has_value());
  // The coding is lossless, so equality proves that the whole tile was read and that the false
  // length cost no data.
  EXPECT_TRUE(std::ranges::equal(result->data.bytes(), rgb));
}

// A codestream declaring far more samples than its data could fill is decoded at the
// resolution its data allows (a million samples, and 4,096 per byte of data beyond that), or
// refused when it has no lower resolution; never worked through at the size it claims.
TEST(JpxFilter, DeclaredSizeBeyondTheDataIsReducedOrRefused) {
  struct Case {
    const char* what;
    Bytes data;
    std::uint32_t width = 0;  // 0: refused
    std::uint32_t height = 0;
    std::size_t components = 1;
  };
  // Sizes round up at each level. 6000 by 7000 with 3 components is 126 million samples: three
  // levels leave 750 by 875, almost 2 million, and four leave 375 by 438, about 493,000. For 1100
  // by 1000, 300 bytes of data add 1,228,800 samples to the base million, enough for full size. In
  // the last case the single lower level still has 900 million samples, against an allowance of
  // about 247 million.
  const Case cases[] = {
      {"small enough as declared", fixtures::empty_j2k(500, 400, 3, 2), 500, 400, 3},
      {"colour scan of nothing, reduced four levels", fixtures::empty_j2k(6000, 7000, 3, 5), 375, 438, 3},
      {"no lower resolution", fixtures::empty_j2k(6000, 7000, 3, 0)},
      {"one level short of the data", fixtures::empty_j2k(1100, 1000, 1, 2), 550, 500},
      {"data enough for the full size", fixtures::empty_j2k(1100, 1000, 1, 2, 300), 1100, 1000},
      {"beyond the image area even reduced", fixtures::empty_j2k(60000, 60000, 1, 1, 60000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without image parameters no target size or caller's dimensions can cause a reduction, so the
    // outcome depends on the codestream alone.
    const auto result = decode("/Filter /JPXDecode", c.data);
    if (c.width == 0) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), FilterError::Image);
      continue;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->image->width, c.width);
    EXPECT_EQ(result->image->height, c.height);
    EXPECT_EQ(result->data.bytes().size(), std::size_t{c.width} * c.height * c.components);
  }
}

TEST(JpxFilter, DamagedInputFails) {
  const Bytes jp2 = fixtures::encode_jpx(fixtures::gradient_samples(16, 16, 3), 16, 16, 3, 8, true, false);
  // The first 60 bytes of a JP2 file end among its header boxes, before the codestream, so the
  // signature is right but there is nothing to decode.
  const Bytes cut(jp2.begin(), jp2.begin() + 60);
  for (const Bytes& data : {Bytes{}, testing::byte_vector("not a JPEG 2000 file"), cut}) {
    const auto result = decode("/Filter /JPXDecode", data);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), FilterError::Image);
  }
}

}  // namespace
}  // namespace quirelet::pdf_syntax
