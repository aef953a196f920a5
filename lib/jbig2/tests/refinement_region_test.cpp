// Generic refinement against a plain pixel-by-pixel reference of T.88 6.3.5.6 (both templates,
// displaced AT pixels, TPGRON, reference offsets), the segment header and the region checks.
#include "quirelet/jbig2/refinement_region.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace quirelet::jbig2 {
namespace {

// The standard fixes the output of mt19937, so a seed gives the same bytes on every platform.
std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> data(size);
  for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
  return data;
}

Jbig2Bitmap random_bitmap(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  std::mt19937 random(seed);
  Jbig2Bitmap bitmap = *Jbig2Bitmap::create(width, height);
  // Blobs rather than salt, so that typical prediction finds uniform neighbourhoods.
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Within a 6 × 5 cell, x / 6 + y / 5 is constant. Where it is 1 modulo 3, as in columns 6 to
      // 11 of rows 0 to 4, the random bit gives 1 or 2 and the cell stays white; in the other
      // cells each pixel is black or white at random.
      if (((x / 6 + y / 5 + random() % 2) % 3) == 0) bitmap.set_pixel(x, y);
    }
  }
  return bitmap;
}

// T.88 6.3.5.6 with every context gathered afresh; no row is begun that the decoder cannot afford
// past the end of its data.
Jbig2Bitmap reference_refine(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& data,
                             const Jbig2Bitmap& ref, int dx, int dy, std::uint8_t t, const RefinementAtPixels& at,
                             bool tpgron) {
  Jbig2Bitmap out = *Jbig2Bitmap::create(width, height);
  MqDecoder decoder(data);
  std::vector<std::uint8_t> states(refinement_context_count(t), 0);
  // Coordinates are signed because contexts reach row -1 and column -1, where T.88 counts pixels
  // as 0.
  const auto T = [&](std::int64_t x, std::int64_t y) -> std::uint32_t { return out.pixel(x, y) ? 1 : 0; };
  // The offset is subtracted to get from region to reference coordinates: with dx = -3, region
  // column 10 reads reference column 13.
  const auto R = [&](std::int64_t x, std::int64_t y) -> std::uint32_t { return ref.pixel(x - dx, y - dy) ? 1 : 0; };
  bool ltp = false;
  for (std::int64_t y = 0; y < height; ++y) {
    // A row takes at most one decision per pixel plus one for SLTP. Stopping leaves the remaining
    // rows white, and the tested decoder has to stop at the same row for the bitmaps to match.
    if (!decoder.afford(std::uint64_t{width} + 1)) break;
    // A decoded 1 flips LTP and a 0 keeps it, so the value carries over from row to row. The
    // context is the one in which only the centre reference pixel R(x, y) is black, and it shares
    // its adaptive state with ordinary pixels that have that context.
    if (tpgron) ltp = ltp != (decoder.decode(states[t == 0 ? 0x0010 : 0x0008]) != 0);
    for (std::int64_t x = 0; x < width; ++x) {
      std::uint32_t sum = 0;
      for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) sum += R(x + i, y + j);
      }
      std::uint32_t bit;
      // A sum of 0 or 9 means that the 3 × 3 reference neighbourhood has one colour. The pixel
      // then copies it and takes no decision from the decoder.
      if (ltp && (sum == 0 || sum == 9)) {
        bit = sum == 9 ? 1 : 0;
      } else {
        std::uint32_t cx;
        if (t == 0) {
          // Thirteen bits give indexes 0 to 8191. The first AT pixel is read from the bitmap being
          // decoded, the second from the reference. All states start at 0, so the bit order
          // matters only in that it must agree with the SLTP index above.
          cx = T(x + at[0].x, y + at[0].y) << 12 | T(x, y - 1) << 11 | T(x + 1, y - 1) << 10 | T(x - 1, y) << 9 |
               R(x + at[1].x, y + at[1].y) << 8 | R(x, y - 1) << 7 | R(x + 1, y - 1) << 6 | R(x - 1, y) << 5 |
               R(x, y) << 4 | R(x + 1, y) << 3 | R(x - 1, y + 1) << 2 | R(x, y + 1) << 1 | R(x + 1, y + 1);
        } else {
          // Ten bits give indexes 0 to 1023. Template 1 has no AT pixels, so `at` is ignored here.
          cx = T(x - 1, y - 1) << 9 | T(x, y - 1) << 8 | T(x + 1, y - 1) << 7 | T(x - 1, y) << 6 | R(x, y - 1) << 5 |
               R(x - 1, y) << 4 | R(x, y) << 3 | R(x + 1, y) << 2 | R(x, y + 1) << 1 | R(x + 1, y + 1);
        }
        bit = decoder.decode(states[cx]);
      }
      // The pixel must be stored before the next one is decoded, whose context reads it as T(x -
      // 1, y).
      if (bit != 0) out.set_pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    }
  }
  return out;
}

TEST(GenericRefinement, MatchesThePixelByPixelProcedure) {
  struct Case {
    const char* name;
    std::uint8_t gr_template;
    bool tpgron;
    RefinementAtPixels at;
    int dx;
    int dy;
    std::uint32_t width;
    std::uint32_t height;
  };
  const RefinementAtPixels nominal{AtPixel{-1, -1}, AtPixel{-1, -1}};
  // In the last case region column 0 reads reference column 100, but the reference is only 47
  // wide, so every reference bit is 0. The far AT pixels reach two rows up in the decoded bitmap
  // and nine rows down in the reference.
  const Case cases[] = {
      {"template 0 nominal", 0, false, nominal, 0, 0, 70, 30},
      {"template 0 nominal, TPGRON", 0, true, nominal, 0, 0, 64, 33},
      {"template 0, far AT pixels, TPGRON", 0, true, {AtPixel{17, -2}, AtPixel{-8, 9}}, 0, 0, 90, 25},
      {"template 0, reference shifted", 0, false, nominal, -3, 2, 41, 22},
      {"template 1", 1, false, {}, 0, 0, 33, 40},
      {"template 1, TPGRON, shifted", 1, true, {}, 5, -4, 100, 20},
      {"reference 100 columns away", 1, false, {}, -100, 0, 40, 10},
  };
  // Each case uses three seeds, one for the reference and two for the coded data. Inserting a case
  // therefore changes the inputs of those after it.
  std::uint32_t seed = 11;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Jbig2Bitmap ref = random_bitmap(c.width + 7, c.height + 3, seed++);
    // The 3-byte input brings the row-by-row allowance check into play.
    for (const std::size_t size : {std::size_t{500}, std::size_t{3}}) {
      const std::vector<std::uint8_t> data = noise(size, seed++);
      const Jbig2Bitmap want =
          reference_refine(c.width, c.height, data, ref, c.dx, c.dy, c.gr_template, c.at, c.tpgron);
      Jbig2Bitmap got = *Jbig2Bitmap::create(c.width, c.height);
      MqDecoder decoder(data);
      // The states adapt while decoding, so each run needs fresh ones.
      std::vector<std::uint8_t> states(refinement_context_count(c.gr_template), 0);
      decode_generic_refinement(decoder, states, got, ref, c.dx, c.dy, c.gr_template, c.at, c.tpgron);
      EXPECT_EQ(got.words, want.words) << "data of " << size << " bytes";
    }
  }
}

TEST(GenericRefinement, PredictsUniformNeighbourhoodsWithoutData) {
  // TPGRON with LTP switched on: over an all-white reference every pixel is 0 and, past the
  // first SLTP bit, the coded data is never consulted; the same holds black for black. The
  // reference is shifted so that every neighbourhood lies inside it.
  for (const bool black : {false, true}) {
    // The offset of -1, -1 makes the 40 × 1 region read columns 0 to 41 and rows 0 to 2. A pixel
    // outside the reference would count as white and spoil the sum of 9 in the black case.
    const Jbig2Bitmap ref = *Jbig2Bitmap::create(42, 8, black);
    // Find data whose first SLTP decodes as 1 (LTP on for row 0); later SLTP bits may switch it off.
    for (std::uint32_t seed = 0; seed < 64; ++seed) {
      const std::vector<std::uint8_t> data = noise(64, seed);
      const Jbig2Bitmap want = reference_refine(40, 1, data, ref, -1, -1, 1, {}, true);
      Jbig2Bitmap got = *Jbig2Bitmap::create(40, 1);
      MqDecoder decoder(data);
      std::vector<std::uint8_t> states(1024, 0);
      decode_generic_refinement(decoder, states, got, ref, -1, -1, 1, {}, true);
      EXPECT_EQ(got.words, want.words);
      // SLTP is the first decision of the row, so a new decoder with a state of 0 gets the same
      // bit and stops where the tested decoder should.
      MqDecoder probe(data);
      std::uint8_t sltp = 0;
      if (probe.decode(sltp) == 1) {
        // Every pixel of the one row copies the reference; the decoder read only the SLTP bit.
        for (std::uint32_t x = 0; x < 40; ++x) EXPECT_EQ(got.pixel(x, 0), black) << x;
        EXPECT_EQ(decoder.bp(), probe.bp());
        break;
      }
    }
  }
}

// Builds the region's size and position in big-endian order, an operator byte of 0 (Or) and the
// flags, 18 bytes in all. `rest` holds the AT bytes, if the template has them, and then the coded
// data.
std::vector<std::uint8_t> refinement_header(std::uint32_t w, std::uint32_t h, std::uint32_t x, std::uint32_t y,
                                            std::uint8_t flags, std::vector<std::uint8_t> rest) {
  std::vector<std::uint8_t> out;
  for (const std::uint32_t v : {w, h, x, y}) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  out.push_back(0);
  out.push_back(flags);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// The AT bytes are signed: 0xFE is -2 and 0xF8 is -8. Template 0 takes four of the five bytes and
// leaves one as data, while template 1 keeps both of its bytes as data.
TEST(RefinementRegionHeader, ReadsTheAtPixelsOfTemplateZeroOnly) {
  const auto t0 = parse_refinement_region_header(refinement_header(4, 4, 0, 0, 2, {0x11, 0xFE, 0xF8, 0x09, 0xAA}));
  ASSERT_TRUE(t0.has_value());
  EXPECT_EQ(t0->gr_template, 0);
  EXPECT_TRUE(t0->tpgron);
  EXPECT_EQ(t0->at_pixels[0], (AtPixel{17, -2}));
  EXPECT_EQ(t0->at_pixels[1], (AtPixel{-8, 9}));
  EXPECT_EQ(t0->data.size(), 1U);
  const auto t1 = parse_refinement_region_header(refinement_header(4, 4, 0, 0, 1, {0xAA, 0xBB}));
  ASSERT_TRUE(t1.has_value());
  EXPECT_EQ(t1->data.size(), 2U);
  EXPECT_EQ(parse_refinement_region_header(refinement_header(4, 4, 0, 0, 0, {1, 2})).error(),
            (Jbig2Error{Jbig2ErrorKind::UnexpectedEof, 0}));
}

TEST(RefinementRegion, RefusesRegionsLargerThanTheReferenceOrPlacedNegative) {
  std::vector<std::uint8_t> buffer;
  Jbig2Bitmap reference = *Jbig2Bitmap::create(10, 10);
  const auto larger = parse_refinement_region_header(refinement_header(11, 10, 0, 0, 1, {}));
  EXPECT_EQ(decode_refinement_region_segment(*larger, reference, buffer).error(),
            (Jbig2Error{Jbig2ErrorKind::RegionError, 1}));
  const auto negative = parse_refinement_region_header(refinement_header(5, 5, 0x80000000U, 0, 1, {}));
  EXPECT_EQ(decode_refinement_region_segment(*negative, reference, buffer).error(),
            (Jbig2Error{Jbig2ErrorKind::LimitError, 3}));
  // A region as large as the reference is accepted, and its position plays no part in that check.
  // Empty coded data is no error either.
  const auto fits = parse_refinement_region_header(refinement_header(10, 10, 3, 4, 1, {}));
  const auto region = decode_refinement_region_segment(*fits, reference, buffer);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(region->bitmap.x, 3);
  EXPECT_EQ(region->bitmap.y, 4);
}

}  // namespace
}  // namespace quirelet::jbig2
