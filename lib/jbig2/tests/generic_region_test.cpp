// The generic region decoder against a plain reference that gathers every pixel's context from
// the template as T.88 6.2.5 draws it, over arbitrary coded data, for the four templates, with
// nominal and displaced AT pixels, typical prediction and odd sizes; and the segment header.
#include "quirelet/jbig2/generic_region.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "jbig2_test_coding.hpp"
#include "quirelet/jbig2/mq_decoder.hpp"

namespace quirelet::jbig2 {
namespace {

struct Offset {
  int dx;
  int dy;
};

// The template pixels from context bit 0 upward; AT pixels are marked with their index + 100.
std::vector<Offset> template_pixels(std::uint8_t t) {
  // The position in the list is the bit number in the context, so the order matters as much as the
  // set: swapping two entries would pick other adaptive states and the decoded pixels would drift
  // apart. The lists hold 16, 13, 10 and 10 entries, hence 65536, 8192, 1024 and 1024 contexts.
  switch (t) {
    case 0:
      // With the nominal AT pixels the bits run from right to left along each row: bit 4 becomes
      // (3, -1), just before (2, -1) at bit 5, and bit 10 becomes (-3, -1), just after (-2, -1) at
      // bit 9.
      return {{-1, 0},  {-2, 0},  {-3, 0},  {-4, 0},  {100, 0}, {2, -1}, {1, -1},  {0, -1},
              {-1, -1}, {-2, -1}, {101, 0}, {102, 0}, {1, -2},  {0, -2}, {-1, -2}, {103, 0}};
    case 1:
      return {{-1, 0},  {-2, 0},  {-3, 0}, {100, 0}, {2, -1}, {1, -1}, {0, -1},
              {-1, -1}, {-2, -1}, {2, -2}, {1, -2},  {0, -2}, {-1, -2}};
    case 2: return {{-1, 0}, {-2, 0}, {100, 0}, {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {1, -2}, {0, -2}, {-1, -2}};
    default: return {{-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {100, 0}, {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {-3, -1}};
  }
}

// T.88 6.2.5.7 pixel by pixel; no row is begun that the decoder cannot afford past the end of
// its data, from an allowance of `past_end` decisions.
Jbig2Bitmap reference_decode(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> data,
                             std::uint8_t t, bool tpgdon, const AtPixels& at,
                             std::uint64_t past_end = kMqDecisionsPastEnd) {
  Jbig2Bitmap bitmap = *Jbig2Bitmap::create(width, height);
  MqDecoder decoder(data, past_end);
  std::vector<std::uint8_t> states(generic_context_count(t), 0);
  // The context in which the SLTP bit of a row is coded, by template. It indexes the same state
  // array as the pixels do, so an SLTP decision also adapts the state that pixels with this
  // context use.
  const std::uint32_t sltp_context[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};
  const std::vector<Offset> pixels = template_pixels(t);
  // LTP lives across rows: a decoded SLTP of 1 flips it and 0 keeps it, so one flip turns copying
  // on for every following row until the next flip.
  bool ltp = false;
  for (std::uint32_t y = 0; y < height; ++y) {
    // A row is charged as one decision per pixel plus one for SLTP, also when TPGDON is off. The
    // rule must match the decoder's exactly, or the two would stop at different rows. Breaking
    // leaves the remaining rows white.
    if (!decoder.afford(std::uint64_t{width} + 1)) break;
    if (tpgdon) {
      ltp = ltp != (decoder.decode(states[sltp_context[t]]) != 0);
      if (ltp) {
        for (std::uint32_t x = 0; x < width; ++x) {
          // Widening y before subtracting gives -1 in row 0, which reads as white; in 32-bit
          // unsigned arithmetic it would wrap to 4294967295.
          if (bitmap.pixel(x, std::int64_t{y} - 1)) bitmap.set_pixel(x, y);
        }
        continue;
      }
    }
    for (std::uint32_t x = 0; x < width; ++x) {
      // Example for template 3: if only the left neighbour (bit 0) and the pixel straight above
      // (bit 6) are black, the context is 1 + 64 = 65. Positions outside the bitmap add no bit.
      std::uint32_t context = 0;
      for (std::size_t bit = 0; bit < pixels.size(); ++bit) {
        Offset o = pixels[bit];
        // Swaps the marker for the real displacement: a dx of 102 takes at[2]. Working on the copy
        // `o` keeps the marker in the list for the next pixel.
        if (o.dx >= 100) o = {at[static_cast<std::size_t>(o.dx - 100)].x, at[static_cast<std::size_t>(o.dx - 100)].y};
        if (bitmap.pixel(std::int64_t{x} + o.dx, std::int64_t{y} + o.dy)) context |= 1U << bit;
      }
      // The pixel has to be stored before x advances, since it is bit 0 of the next pixel's
      // context. The decision also updates the state it was given.
      if (decoder.decode(states[context]) != 0) bitmap.set_pixel(x, y);
    }
  }
  return bitmap;
}

// A fixed seed makes the bytes repeatable, so a failing case can be run again with the same data.
// Only the low eight bits of each generator output are kept.
std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> data(size);
  for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
  return data;
}

// One decoding set-up for the comparison with the reference. Templates 1 to 3 have a single AT
// pixel, so their cases fill at most the first entry of `at` with meaning.
struct TemplateCase {
  const char* name;
  std::uint8_t gb_template;
  bool tpgdon;
  AtPixels at;
  std::uint32_t width;
  std::uint32_t height;
};

TEST(GenericTemplate, MatchesThePixelByPixelProcedure) {
  // The widths end on a word boundary (32, 64, 96), one pixel to either side of it (31, 33) or
  // well inside a word. A1 at (-1, -1) repeats a fixed template pixel, so context bits 4 and 8 are
  // equal. The AT pixel (127, -128) lies above a region of 9 rows for every pixel and contributes
  // 0, while (-40, 0) looks back into an earlier word of the row still being decoded.
  const TemplateCase cases[] = {
      {"template 0 nominal", 0, false, nominal_at_pixels(0), 77, 23},
      {"template 0 nominal, TPGDON", 0, true, nominal_at_pixels(0), 64, 31},
      {"template 0, A1 at (-1, -1)",
       0,
       false,
       {AtPixel{-1, -1}, AtPixel{-3, -1}, AtPixel{2, -2}, AtPixel{-2, -2}},
       45,
       17},
      {"template 0, far AT pixels",
       0,
       true,
       {AtPixel{-128, -1}, AtPixel{127, -128}, AtPixel{5, -3}, AtPixel{-7, 0}},
       150,
       9},
      {"template 0, pattern-style AT",
       0,
       false,
       {AtPixel{-40, 0}, AtPixel{-3, -1}, AtPixel{2, -2}, AtPixel{-2, -2}},
       120,
       12},
      {"template 1 nominal", 1, false, nominal_at_pixels(1), 33, 20},
      {"template 1, TPGDON and AT", 1, true, {AtPixel{-2, -2}}, 96, 14},
      {"template 2 nominal, TPGDON", 2, true, nominal_at_pixels(2), 31, 25},
      {"template 2, AT on the row", 2, false, {AtPixel{-5, 0}}, 70, 11},
      {"template 3 nominal", 3, false, nominal_at_pixels(3), 32, 19},
      {"template 3, AT above", 3, true, {AtPixel{3, -2}}, 100, 16},
      {"one column", 0, true, nominal_at_pixels(0), 1, 40},
  };
  std::uint32_t seed = 1;
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Several data sets: random bytes, and data that runs out early (then 0xFF is fed).
    for (const std::size_t size : {std::size_t{400}, std::size_t{7}, std::size_t{0}}) {
      // The seed moves on with every data set, so no two comparisons use the same random sequence.
      const std::vector<std::uint8_t> data = noise(size, seed++);
      const Jbig2Bitmap want = reference_decode(c.width, c.height, data, c.gb_template, c.tpgdon, c.at);
      Jbig2Bitmap got = *Jbig2Bitmap::create(c.width, c.height);
      MqDecoder decoder(data);
      // The states start from zero as in the reference; leftovers from an earlier case would
      // change the decisions.
      std::vector<std::uint8_t> states(generic_context_count(c.gb_template), 0);
      decode_generic_arith(got, decoder, states, c.gb_template, c.tpgdon, c.at);
      // Whole words are compared, so a stray bit in the padding to the right of the last column
      // fails the test too.
      EXPECT_EQ(got.words, want.words) << "data of " << size << " bytes";
    }
  }
}

// Tests whole words, padding included; a row counts as white only if its padding bits are clear as
// well.
bool row_white(const Jbig2Bitmap& bitmap, std::uint32_t y) {
  for (std::uint32_t w = 0; w < bitmap.stride; ++w) {
    if (bitmap.row(y)[w] != 0) return false;
  }
  return true;
}

// Data that runs out long before its region: rows are decoded past its end until the allowance
// of decisions is spent, the rest stay white, though decoding on would have drawn in them.
TEST(GenericTemplate, StopsWhenItCannotAffordARowPastTheEndOfItsData) {
  for (const bool tpgdon : {false, true}) {
    SCOPED_TRACE(tpgdon ? "TPGDON" : "no TPGDON");
    const std::vector<std::uint8_t> data = noise(9, 17);
    constexpr std::uint32_t kWidth = 48;
    constexpr std::uint32_t kHeight = 400;
    // 49 is what a row of 48 pixels asks for (48 + 1 for SLTP), so the allowance of 7350 decisions
    // is a whole number of such rows, well short of the 400 in the region.
    constexpr std::uint64_t kAllowance = 49 * 150;
    // The same data with a practically unlimited allowance: it shows what the rows after the stop
    // would have held.
    const Jbig2Bitmap on = reference_decode(kWidth, kHeight, data, 0, tpgdon, nominal_at_pixels(0), UINT64_MAX);
    Jbig2Bitmap got = *Jbig2Bitmap::create(kWidth, kHeight);
    MqDecoder decoder(data, kAllowance);
    std::vector<std::uint8_t> states(65536, 0);
    decode_generic_arith(got, decoder, states, 0, tpgdon, nominal_at_pixels(0));
    EXPECT_EQ(got.words, reference_decode(kWidth, kHeight, data, 0, tpgdon, nominal_at_pixels(0), kAllowance).words);
    // What is left of the allowance must not cover even a single decision.
    EXPECT_FALSE(decoder.afford(1));
    std::uint32_t decoded = 0;
    // Counts the leading rows that agree with the unlimited decoding. A row after the stop that is
    // white in both is counted too, so this may run past the real stopping row, but never past the
    // first row where stopping made a difference. The height test comes first so that no row
    // beyond the last is read.
    while (decoded < kHeight && std::equal(got.row(decoded), got.row(decoded) + got.stride, on.row(decoded))) {
      ++decoded;
    }
    ASSERT_GT(decoded, 0u);
    // If every row agreed, the stop would have had no visible effect and the loop below would
    // check nothing.
    ASSERT_LT(decoded, kHeight);
    bool drawn_after = false;
    for (std::uint32_t y = decoded; y < kHeight; ++y) {
      EXPECT_TRUE(row_white(got, y)) << "row " << y;
      drawn_after = drawn_after || !row_white(on, y);
    }
    EXPECT_TRUE(drawn_after) << "decoding on would have left the same rows white";
  }
}

// An encoder codes a page that is white but for a few pixels in a few dozen bytes: a million
// pixels, decoded to the last row (its decoder reads past the end only at the final marker).
TEST(GenericTemplate, DecodesAWellCompressedRegionToItsLastRow) {
  Jbig2Bitmap page = *Jbig2Bitmap::create(1024, 1024);
  // One black pixel each in the first, a middle and the last row; the one in row 1023 is lost if
  // decoding ends early.
  page.set_pixel(5, 0);
  page.set_pixel(512, 600);
  page.set_pixel(1000, 1023);
  testing::MqEncoder mq;
  std::vector<std::uint8_t> states(65536, 0);
  // Coded without typical prediction, so the decoding call below has to pass false for TPGDON and
  // use the same template and AT pixels.
  testing::encode_generic(mq, states, page, 0, nominal_at_pixels(0));
  const std::vector<std::uint8_t> data = mq.finish();
  // Guards the premise of the test: 1024 × 1024 = 1,048,576 decisions come from fewer than 100
  // bytes.
  EXPECT_LT(data.size(), 100u);
  Jbig2Bitmap got = *Jbig2Bitmap::create(1024, 1024);
  MqDecoder decoder(data);
  // Decoding needs its own zeroed states, because those used by the encoder have already adapted.
  std::vector<std::uint8_t> decoding(65536, 0);
  decode_generic_arith(got, decoder, decoding, 0, false, nominal_at_pixels(0));
  EXPECT_EQ(got.words, page.words);
}

TEST(GenericTemplate, TypicalPredictionCopiesTheRowAbove) {
  // With TPGDON every row starts with an SLTP bit; wherever LTP is 1 the row equals the one
  // above (row 0 stays white), whatever the data holds.
  const std::vector<std::uint8_t> data = noise(200, 99);
  Jbig2Bitmap bitmap = *Jbig2Bitmap::create(50, 60);
  MqDecoder decoder(data);
  std::vector<std::uint8_t> states(65536, 0);
  decode_generic_arith(bitmap, decoder, states, 0, true, nominal_at_pixels(0));
  // The copying is checked through the reference, which carries it out pixel by pixel when LTP is
  // 1.
  const Jbig2Bitmap want = reference_decode(50, 60, data, 0, true, nominal_at_pixels(0));
  EXPECT_EQ(bitmap.words, want.words);
}

TEST(GenericTemplate, LeavesPaddingBitsClear) {
  const std::vector<std::uint8_t> data = noise(300, 5);
  for (const std::uint8_t t : {0, 1, 2, 3}) {
    Jbig2Bitmap bitmap = *Jbig2Bitmap::create(37, 20);
    MqDecoder decoder(data);
    std::vector<std::uint8_t> states(generic_context_count(t), 0);
    decode_generic_arith(bitmap, decoder, states, t, false, nominal_at_pixels(t));
    // A row of 37 pixels takes two words, and the second holds 37 - 32 = 5 pixels in its top bits.
    // The mask 0x07FFFFFF covers the other 27 bits.
    for (std::uint32_t y = 0; y < bitmap.height; ++y) EXPECT_EQ(bitmap.row(y)[1] & 0x07FFFFFFU, 0U) << "row " << y;
  }
}

TEST(GenericTemplate, HeightZeroLeavesTheDecoderUntouched) {
  const std::vector<std::uint8_t> data = noise(10, 3);
  Jbig2Bitmap bitmap = *Jbig2Bitmap::create(10, 0);
  MqDecoder decoder(data);
  // A copy of the decoder's state to compare with. With no rows, not even an SLTP bit may be read
  // although TPGDON is on.
  const MqDecoder before = decoder;
  std::vector<std::uint8_t> states(65536, 0);
  decode_generic_arith(bitmap, decoder, states, 0, true, nominal_at_pixels(0));
  EXPECT_EQ(decoder.c(), before.c());
  EXPECT_EQ(decoder.bp(), before.bp());
  EXPECT_EQ(decoder.a(), before.a());
}

// Region information (17 bytes), then flags and AT bytes.
std::vector<std::uint8_t> header_bytes(std::uint32_t width, std::uint32_t height, std::uint8_t region_flags,
                                       std::uint8_t flags, std::vector<std::uint8_t> rest) {
  std::vector<std::uint8_t> out;
  // Width, height and the location (5, 6), each as four bytes with the most significant first: 10
  // becomes 00 00 00 0A.
  for (const std::uint32_t v : {width, height, 5U, 6U}) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  out.push_back(region_flags);
  out.push_back(flags);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

TEST(GenericRegionHeader, ReadsOrRefusesTheFields) {
  // A case with `error` empty must parse, and then `height` and `coded`, the number of coded data
  // bytes left, are compared. In refused cases these two are not looked at.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    bool length_unknown;
    std::optional<Jbig2Error> error;
    std::uint32_t height;
    std::size_t coded;
  };
  // The nominal AT pixels of template 0 as signed bytes, x before y: (3, -1), (-3, -1), (2, -2),
  // (-2, -2).
  const auto at0 = std::vector<std::uint8_t>{3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE};
  // Data of unknown length: four coded bytes followed by a four-byte row count. The count is not
  // part of the coded data, so the expected size stays 4.
  auto with_rows = [&](std::uint32_t rows) {
    std::vector<std::uint8_t> rest = at0;
    rest.insert(rest.end(), {0xAA, 0xBB, 0xFF, 0xAC});
    for (int shift = 24; shift >= 0; shift -= 8) rest.push_back(static_cast<std::uint8_t>(rows >> shift));
    return header_bytes(8, 10, 0, 0, rest);
  };
  // In the flags byte, bit 0 selects MMR and bits 1 and 2 hold the template, so 2, 4 and 6 mean
  // templates 1, 2 and 3. An AT pixel must come before the current pixel in decoding order: (-1,
  // 0) passes, while (0, 0), (1, 0) and (0, 1) do not.
  const Case cases[] = {
      {"template 0 with data", header_bytes(8, 10, 0, 0, {3, 0xFF, 0xFD, 0xFF, 2, 0xFE, 0xFE, 0xFE, 1, 2}), false,
       std::nullopt, 10, 2},
      {"MMR reads no AT bytes", header_bytes(8, 10, 4, 1, {1, 2, 3}), false, std::nullopt, 10, 3},
      {"EXTTEMPLATE bit ignored", header_bytes(8, 10, 0, 0x10, at0), false, std::nullopt, 10, 0},
      {"operator 5", header_bytes(8, 10, 5, 1, {}), false, Jbig2Error{Jbig2ErrorKind::RegionError, 0}, 0, 0},
      {"flags byte 16", header_bytes(8, 10, 16, 1, {}), false, Jbig2Error{Jbig2ErrorKind::RegionError, 0}, 0, 0},
      {"AT pixel (0, 0)", header_bytes(8, 10, 0, 2, {0, 0}), false, Jbig2Error{Jbig2ErrorKind::TemplateError, 1}, 0, 0},
      {"AT pixel (1, 0)", header_bytes(8, 10, 0, 4, {1, 0}), false, Jbig2Error{Jbig2ErrorKind::TemplateError, 1}, 0, 0},
      {"AT pixel (0, 1)", header_bytes(8, 10, 0, 6, {0, 1}), false, Jbig2Error{Jbig2ErrorKind::TemplateError, 1}, 0, 0},
      {"AT pixel (-1, 0)", header_bytes(8, 10, 0, 6, {0xFF, 0}), false, std::nullopt, 10, 0},
      {"short AT bytes", header_bytes(8, 10, 0, 0, {3, 0xFF}), false, Jbig2Error{Jbig2ErrorKind::UnexpectedEof, 0}, 0,
       0},
      {"row count shrinks the region", with_rows(7), true, std::nullopt, 7, 4},
      {"row count above the height", with_rows(11), true, Jbig2Error{Jbig2ErrorKind::RegionError, 1}, 0, 0},
      {"no room for the row count", header_bytes(8, 10, 0, 1, {1, 2, 3}), true,
       Jbig2Error{Jbig2ErrorKind::UnexpectedEof, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto header = parse_generic_region_header(c.data, c.length_unknown);
    // Has to be an ASSERT: the branches below read either the error or the value, and only one of
    // them exists.
    ASSERT_EQ(header.has_value(), !c.error.has_value());
    if (c.error) {
      EXPECT_EQ(header.error(), *c.error);
    } else {
      EXPECT_EQ(header->region.height, c.height);
      EXPECT_EQ(header->data.size(), c.coded);
    }
  }
}

TEST(GenericRegionSegment, RefusesOversizedRegionsBeforeDecoding) {
  std::vector<std::uint8_t> buffer;
  GenericRegionHeader header;
  // 65536 columns are refused even for a single row. 65535 × 4097 = 268,496,895 is just above 2^28
  // = 268,435,456, and 16384 × 16384 is exactly 2^28 and still accepted.
  for (const auto& [w, h, ok] :
       {std::tuple{65536U, 1U, false}, std::tuple{65535U, 4097U, false}, std::tuple{16384U, 16384U, true}}) {
    header.region.width = w;
    header.region.height = h;
    header.mmr = true;  // empty MMR data ends at the first row: the allocation is what is tested
    const auto region = decode_generic_region_segment(header, buffer);
    EXPECT_EQ(region.has_value(), ok) << w << " x " << h;
    if (!ok) {
      EXPECT_EQ(region.error(), (Jbig2Error{Jbig2ErrorKind::LimitError, 0}));
    }
  }
}

}  // namespace
}  // namespace quirelet::jbig2
