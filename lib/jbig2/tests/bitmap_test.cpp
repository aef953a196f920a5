// Bitmap limits and composition by each operator, at word-straddling and clipped positions,
// against a pixel-by-pixel composition.
#include "quirelet/jbig2/bitmap.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace quirelet::jbig2 {
namespace {

TEST(Jbig2Bitmap, EnforcesTheSizeLimits) {
  EXPECT_EQ(Jbig2Bitmap::create(65536, 1).error(), (Jbig2Error{Jbig2ErrorKind::LimitError, 0}));
  EXPECT_EQ(Jbig2Bitmap::create(1, 65536).error(), (Jbig2Error{Jbig2ErrorKind::LimitError, 0}));
  // The area is bounded as well as the sides: 65535 x 4097 is 268496895 pixels and refused, while
  // 16384 x 16384 is 268435456 and allowed.
  EXPECT_FALSE(Jbig2Bitmap::size_allowed(65535, 4097));
  EXPECT_TRUE(Jbig2Bitmap::size_allowed(16384, 16384));
  const auto empty = Jbig2Bitmap::create(0, 7);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->words.empty());
  // 33 pixels need two 32-bit words a row, and pixel 32 is the first bit of the second.
  const auto black = Jbig2Bitmap::create(33, 2, true);
  EXPECT_EQ(black->stride, 2U);
  EXPECT_TRUE(black->pixel(32, 1));
}

Jbig2Bitmap random_bitmap(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  // Raw generator output is used, not a distribution, so a seed gives the same bitmap with every
  // standard library.
  std::mt19937 random(seed);
  Jbig2Bitmap b = *Jbig2Bitmap::create(w, h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      if (random() % 2) b.set_pixel(x, y);
    }
  }
  return b;
}

bool combine_pixel(CombinationOperator op, bool d, bool s) {
  switch (op) {
    case CombinationOperator::Or: return d || s;
    case CombinationOperator::And: return d && s;
    case CombinationOperator::Xor: return d != s;
    case CombinationOperator::Xnor: return d == s;
    case CombinationOperator::Replace: return s;
  }
  return d;
}

TEST(Jbig2Bitmap, CombineMatchesPixelByPixelComposition) {
  const CombinationOperator ops[] = {CombinationOperator::Or, CombinationOperator::And, CombinationOperator::Xor,
                                     CombinationOperator::Xnor, CombinationOperator::Replace};
  // For a 45 x 12 source on a 100 x 20 target, x = 31 spreads a row over three words, -40 leaves
  // only source columns 40 to 44, {70, 10} runs past the right and bottom edges, and 100 lies
  // fully outside.
  const std::pair<int, int> places[] = {{0, 0}, {5, 3}, {31, 1}, {33, 0}, {-5, -5}, {-40, 2}, {70, 10}, {100, 0}};
  std::uint32_t seed = 1;
  for (const CombinationOperator op : ops) {
    for (const auto& [x, y] : places) {
      SCOPED_TRACE(testing::Message() << "operator " << static_cast<int>(op) << " at " << x << ", " << y);
      const Jbig2Bitmap source = random_bitmap(45, 12, seed++);
      Jbig2Bitmap got = random_bitmap(100, 20, seed++);
      // Copied before combine() changes got, so both start from the same pixels.
      Jbig2Bitmap want = got;
      got.combine(source, x, y, op);
      // Signed 64-bit counters keep a target position left of or above the bitmap negative, so it
      // is skipped and does not wrap to a large one.
      for (std::int64_t sy = 0; sy < source.height; ++sy) {
        for (std::int64_t sx = 0; sx < source.width; ++sx) {
          const std::int64_t dx = x + sx;
          const std::int64_t dy = y + sy;
          if (dx < 0 || dy < 0 || dx >= want.width || dy >= want.height) continue;
          const bool value = combine_pixel(op, want.pixel(dx, dy), source.pixel(sx, sy));
          // Written straight into the words because a white result has to clear its bit. The
          // leftmost pixel is the top bit: x = 33 is 0x40000000 in word 1.
          auto& word = want.words[static_cast<std::size_t>(dy) * want.stride + static_cast<std::size_t>(dx / 32)];
          const std::uint32_t bit = 0x80000000U >> (dx % 32);
          word = value ? word | bit : word & ~bit;
        }
      }
      // Whole words are compared, so the 28 bits past column 99 in each row's fourth word must be
      // unchanged as well.
      EXPECT_EQ(got.words, want.words);
    }
  }
}

TEST(Jbig2Bitmap, CombineClipsToTheDestination) {
  Jbig2Bitmap page = *Jbig2Bitmap::create(20, 20);
  const Jbig2Bitmap black = *Jbig2Bitmap::create(10, 10, true);
  page.combine(black, -5, -5, CombinationOperator::Or);
  for (std::uint32_t y = 0; y < 20; ++y) {
    for (std::uint32_t x = 0; x < 20; ++x) EXPECT_EQ(page.pixel(x, y), x < 5 && y < 5) << x << ", " << y;
  }
  Jbig2Bitmap untouched = *Jbig2Bitmap::create(20, 20);
  untouched.combine(black, 20, 0, CombinationOperator::Or);
  untouched.combine(black, 0, 20, CombinationOperator::Or);
  // The negation of this position does not fit in 32 bits; the bitmap still has to stay white.
  untouched.combine(black, INT32_MIN, INT32_MIN, CombinationOperator::Or);
  EXPECT_EQ(untouched.words, std::vector<std::uint32_t>(20, 0));
}

TEST(Jbig2Bitmap, XnorOfBlackOverWhiteIsWhite) {
  Jbig2Bitmap page = *Jbig2Bitmap::create(8, 1);
  const Jbig2Bitmap black = *Jbig2Bitmap::create(1, 1, true);
  page.combine(black, 3, 0, CombinationOperator::Xnor);
  EXPECT_FALSE(page.pixel(3, 0));
  EXPECT_FALSE(page.pixel(2, 0));  // outside the source: unchanged
}

}  // namespace
}  // namespace quirelet::jbig2
