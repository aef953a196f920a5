// Halftone regions: gray-scale planes (arithmetic with and without skipping, MMR), patterns
// drawn on the grid with every operator on the pre-shifted and the general path, and the
// header limits.
#include "quirelet/jbig2/halftone_region.hpp"

#include <gtest/gtest.h>

#include "jbig2_test_coding.hpp"

namespace quirelet::jbig2 {
namespace {

using testing::BitWriter;
using testing::picture;
using testing::rows_of;

// Four 8 × 8 patterns: pattern g has column g and row g black, so every pattern differs.
PatternDictionary four_patterns() {
  PatternDictionary dictionary;
  dictionary.pattern_width = 8;
  dictionary.pattern_height = 8;
  for (std::uint32_t g = 0; g < 4; ++g) {
    Jbig2Bitmap pattern = *Jbig2Bitmap::create(8, 8);
    for (std::uint32_t i = 0; i < 8; ++i) {
      pattern.set_pixel(g, i);
      pattern.set_pixel(i, g);
    }
    dictionary.patterns.push_back(std::move(pattern));
  }
  for (const Jbig2Bitmap& pattern : dictionary.patterns) {
    for (std::uint32_t s = 0; s < 32; ++s) {
      for (std::uint32_t r = 0; r < 8; ++r) {
        dictionary.preshifted_rows.push_back(pattern.row(r)[0] >> s);
        dictionary.preshifted_rows.push_back(s == 0 ? 0 : pattern.row(r)[0] << (32 - s));
      }
    }
  }
  return dictionary;
}

// The halftone data header after the region information.
void grid(BitWriter& w, std::uint8_t flags, std::uint32_t hgw, std::uint32_t hgh, std::int32_t hgx, std::int32_t hgy,
          std::uint16_t hrx, std::uint16_t hry) {
  w.byte(flags);
  w.u32(hgw);
  w.u32(hgh);
  w.u32(static_cast<std::uint32_t>(hgx));
  w.u32(static_cast<std::uint32_t>(hgy));
  w.u16(hrx);
  w.u16(hry);
}

// Arithmetic gray-scale planes (template 0, nominal AT pixels) for `values`, Gray-coded,
// most significant plane first; cells set in `skip` are not coded.
std::vector<std::uint8_t> gray_planes(const std::vector<std::uint32_t>& values, std::uint32_t width,
                                      std::uint32_t height, unsigned bits, const Jbig2Bitmap* skip = nullptr) {
  testing::MqEncoder mq;
  std::vector<std::uint8_t> states(65536, 0);
  const AtPixels at = {AtPixel{3, -1}, AtPixel{-3, -1}, AtPixel{2, -2}, AtPixel{-2, -2}};
  for (unsigned j = bits; j-- > 0;) {
    Jbig2Bitmap plane = *Jbig2Bitmap::create(width, height);
    for (std::uint32_t i = 0; i < values.size(); ++i) {
      const std::uint32_t gray = values[i] ^ (values[i] >> 1);
      if ((gray >> j) & 1) plane.set_pixel(i % width, i / width);
    }
    testing::encode_generic(mq, states, plane, 0, at, skip);
  }
  return mq.finish();
}

// What drawing `pattern` at (x, y) with `op` must give, pixel by pixel.
void draw_reference(Jbig2Bitmap& target, const Jbig2Bitmap& pattern, std::int32_t x, std::int32_t y,
                    CombinationOperator op) {
  for (std::uint32_t j = 0; j < pattern.height; ++j) {
    for (std::uint32_t i = 0; i < pattern.width; ++i) {
      const std::int64_t tx = std::int64_t{x} + i;
      const std::int64_t ty = std::int64_t{y} + j;
      if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
      const bool s = pattern.pixel(i, j);
      const bool d = target.pixel(tx, ty);
      bool out = s;
      switch (op) {
        case CombinationOperator::Or: out = s || d; break;
        case CombinationOperator::And: out = s && d; break;
        case CombinationOperator::Xor: out = s != d; break;
        case CombinationOperator::Xnor: out = s == d; break;
        case CombinationOperator::Replace: break;
      }
      const std::uint32_t bit = 0x80000000U >> (tx % 32);
      std::uint32_t& word = target.row(static_cast<std::uint32_t>(ty))[tx / 32];
      word = out ? (word | bit) : (word & ~bit);
    }
  }
}

TEST(HalftoneRegion, DrawsEveryOperatorOnBothPaths) {
  // Cells at x = -3 (clipped left), 30 (across two words, pre-shifted) and 60 (clipped right).
  const std::vector<std::uint32_t> values = {1, 2, 3};
  const std::vector<std::uint8_t> planes = gray_planes(values, 3, 1, 2);
  const PatternDictionary dictionary = four_patterns();
  for (const bool black : {false, true}) {
    for (std::uint8_t op = 0; op <= 4; ++op) {
      SCOPED_TRACE(::testing::Message() << "operator " << int{op} << (black ? " on black" : " on white"));
      BitWriter w;
      testing::region_info(w, 64, 10);
      grid(w, static_cast<std::uint8_t>((op << 4) | (black ? 0x80 : 0)), 3, 1, -3 * 256, 256, 33 * 256, 0);
      w.append(planes);
      const auto header = parse_halftone_region_header(w.bytes());
      ASSERT_TRUE(header.has_value());
      std::vector<std::uint8_t> contexts;
      const auto region = decode_halftone_region(*header, dictionary, contexts);
      ASSERT_TRUE(region.has_value());

      Jbig2Bitmap want = *Jbig2Bitmap::create(64, 10, black);
      const std::int32_t xs[] = {-3, 30, 63};
      for (int i = 0; i < 3; ++i) {
        draw_reference(want, dictionary.patterns[values[i]], xs[i], 1, static_cast<CombinationOperator>(op));
      }
      EXPECT_EQ(rows_of(region->bitmap), rows_of(want));
    }
  }
}

TEST(HalftoneRegion, SkipsCellsOutsideTheRegion) {
  // A 4 × 2 grid of 8-pixel steps starting at x = -16: the first two columns of cells end at
  // or before x = 0, so they are neither coded nor able to show.
  const std::vector<std::uint32_t> values = {0, 0, 2, 3, 0, 0, 2, 1};  // skipped cells read 0
  Jbig2Bitmap skip = picture({"##..", "##.."});
  const std::vector<std::uint8_t> planes = gray_planes(values, 4, 2, 2, &skip);
  BitWriter w;
  testing::region_info(w, 16, 16);
  grid(w, 0x08, 4, 2, -16 * 256, 0, 8 * 256, 0);  // HENABLESKIP
  w.append(planes);
  const auto header = parse_halftone_region_header(w.bytes());
  ASSERT_TRUE(header.has_value());
  const PatternDictionary dictionary = four_patterns();
  std::vector<std::uint8_t> contexts;
  const auto region = decode_halftone_region(*header, dictionary, contexts);
  ASSERT_TRUE(region.has_value());
  Jbig2Bitmap want = *Jbig2Bitmap::create(16, 16);
  for (std::uint32_t i = 0; i < values.size(); ++i) {
    // Cell (ng, mg) sits at x = -16 + 8 ng, y = 8 mg (y grows with mg × HRX).
    draw_reference(want, dictionary.patterns[values[i]], -16 + 8 * static_cast<int>(i % 4), 8 * static_cast<int>(i / 4),
                   CombinationOperator::Or);
  }
  EXPECT_EQ(rows_of(region->bitmap), rows_of(want));
}

TEST(HalftoneRegion, MmrPlanesFollowEachOther) {
  // Two planes, both all black: the lower becomes white through the Gray code, so every cell
  // has the value 2. Each plane ends with an end-of-block code and the next starts on the
  // following byte.
  BitWriter w;
  testing::region_info(w, 4, 3);
  grid(w, 0x01, 2, 2, 0, 0, 2 * 256, 0);
  for (int plane = 0; plane < 2; ++plane) {
    testing::mmr_black_row_below_white(w, 2);
    testing::mmr_black_row_below_black(w);
    testing::mmr_end_of_block(w);
    w.align();
  }
  const auto header = parse_halftone_region_header(w.bytes());
  ASSERT_TRUE(header.has_value());
  PatternDictionary dictionary;
  dictionary.pattern_width = 2;
  dictionary.pattern_height = 1;
  for (const std::string_view row : {"..", "#.", ".#", "##"}) dictionary.patterns.push_back(picture({row}));
  std::vector<std::uint8_t> contexts;
  const auto region = decode_halftone_region(*header, dictionary, contexts);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(rows_of(region->bitmap), (std::vector<std::string>{".#.#", "....", ".#.#"}));
}

TEST(HalftoneRegion, GrayValueBeyondThePatterns) {
  // One pattern still takes one plane; a black cell gives gray value 1, which has no pattern.
  BitWriter w;
  testing::region_info(w, 4, 4);
  grid(w, 0x01, 1, 1, 0, 0, 256, 0);
  testing::mmr_black_row_below_white(w, 1);
  testing::mmr_end_of_block(w);
  const auto header = parse_halftone_region_header(w.bytes());
  ASSERT_TRUE(header.has_value());
  PatternDictionary dictionary;
  dictionary.pattern_width = 1;
  dictionary.pattern_height = 1;
  dictionary.patterns.push_back(picture({"#"}));
  std::vector<std::uint8_t> contexts;
  EXPECT_EQ(decode_halftone_region(*header, dictionary, contexts).error(),
            (Jbig2Error{Jbig2ErrorKind::RegionError, 3}));
  BitWriter damaged;
  testing::region_info(damaged, 4, 4);
  grid(damaged, 0x01, 1, 1, 0, 0, 256, 0);
  damaged.code("0000001");  // no T.6 code
  const auto bad = parse_halftone_region_header(damaged.bytes());
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(decode_halftone_region(*bad, dictionary, contexts).error(), (Jbig2Error{Jbig2ErrorKind::RegionError, 2}));
}

TEST(HalftoneRegion, EmptyGridKeepsTheDefaultPixel) {
  BitWriter w;
  testing::region_info(w, 5, 2);
  grid(w, 0x80, 0, 7, 0, 0, 256, 0);
  const auto header = parse_halftone_region_header(w.bytes());
  ASSERT_TRUE(header.has_value());
  const PatternDictionary dictionary = four_patterns();
  std::vector<std::uint8_t> contexts;
  const auto region = decode_halftone_region(*header, dictionary, contexts);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(rows_of(region->bitmap), (std::vector<std::string>{"#####", "#####"}));
}

TEST(HalftoneRegion, WorkOutOfProportionToTheRegionIsRefused) {
  const PatternDictionary dictionary = four_patterns();
  const auto decode = [&](std::uint32_t size, std::uint32_t hgw, std::uint32_t hgh, std::uint16_t hrx) {
    BitWriter w;
    testing::region_info(w, size, size);
    grid(w, 0, hgw, hgh, 0, 0, hrx, 0);
    const auto header = parse_halftone_region_header(w.bytes());
    std::vector<std::uint8_t> contexts;
    return decode_halftone_region(*header, dictionary, contexts);
  };
  // 16 million cells over a 16 × 16 region: refused before any plane is decoded.
  EXPECT_EQ(decode(16, 16384, 1024, 256).error(), (Jbig2Error{Jbig2ErrorKind::LimitError, 1}));
  // 65,536 patterns of 8 × 8 piled on one spot of a 256 × 256 region paint it 64 times over.
  EXPECT_EQ(decode(256, 256, 256, 0).error(), (Jbig2Error{Jbig2ErrorKind::LimitError, 1}));
  // The same grid spread out, one cell every 8 pixels across and down, is an ordinary halftone.
  EXPECT_TRUE(decode(256, 32, 32, 8 * 256).has_value());
}

struct HeaderCase {
  std::string_view name;
  std::uint8_t region_flags;
  std::uint8_t flags;
  std::uint32_t hgw;
  std::uint32_t hgh;
  bool complete;  // the grid origin and vector follow
  Jbig2Error error;
};

TEST(HalftoneRegionHeader, Limits) {
  const HeaderCase cases[] = {
      {"HCOMBOP 5", 0, 0x50, 1, 1, true, {Jbig2ErrorKind::RegionError, 0}},
      {"region flag bit 4", 0x10, 0, 1, 1, true, {Jbig2ErrorKind::RegionError, 0}},
      {"grid width 65,536, checked before the origin", 0, 0, 65536, 1, false, {Jbig2ErrorKind::LimitError, 1}},
      {"2^28 + 1 cells", 0, 0, 16385, 16384, false, {Jbig2ErrorKind::LimitError, 1}},
      {"origin missing", 0, 0, 4, 4, false, {Jbig2ErrorKind::UnexpectedEof}},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    BitWriter w;
    testing::region_info(w, 8, 8, 0, 0, c.region_flags);
    w.byte(c.flags);
    w.u32(c.hgw);
    w.u32(c.hgh);
    if (c.complete) {
      w.u32(0);
      w.u32(0);
      w.u16(0);
      w.u16(0);
    }
    EXPECT_EQ(parse_halftone_region_header(w.bytes()).error(), c.error);
  }
}

}  // namespace
}  // namespace quirelet::jbig2
