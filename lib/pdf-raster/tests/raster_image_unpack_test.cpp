// Packed samples spread to bytes and box-averaged on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "../src/image_unpack.hpp"

namespace quirelet::pdf_raster {
namespace {

struct UnpackCase {
  const char* name;
  std::vector<std::uint8_t> data;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t components;
  std::uint8_t bits;
  Reduction reduction;
  std::vector<std::uint8_t> expected;
};

class UnpackSamples : public ::testing::TestWithParam<UnpackCase> {};

TEST_P(UnpackSamples, AveragesEachBlock) {
  const auto& c = GetParam();
  EXPECT_EQ(unpack_samples(c.data, c.width, c.height, c.components, c.bits, c.reduction), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnpackSamples,
    ::testing::Values(
        // Blocks of 3 x 2 over 10 x 2 one-bit pixels; the last block is one column wide.
        UnpackCase{"BitBlocksWithAPartialLastBlock", {0xE0, 0xC0, 0x00, 0x40}, 10, 2, 1, 1, {3, 2}, {128, 0, 43, 255}},
        // 96 set bits in the first block of 100: whole words, bytes and a partial byte are counted.
        UnpackCase{"BitRunsAcrossWholeWords",
                   {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                   200,
                   1,
                   1,
                   1,
                   {100, 1},
                   {245, 0}},
        UnpackCase{"CountedBitBlocksSplitBytes", {0xFF, 0x80, 0xF0}, 20, 1, 1, 1, {9, 1}, {255, 57, 255}},
        UnpackCase{
            "RepeatedBitRowsCountEveryTime", {0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0}, 16, 3, 1, 1, {8, 3}, {64, 64}},
        UnpackCase{"RowsPastTheDataAreClear", {0xFF, 0xFF}, 16, 4, 1, 1, {16, 4}, {64}},
        // Data ending halfway through row 1 of four: the rest of that row and the rows below are 0,
        // spread or averaged, and a band that holds only those rows is 0 as well.
        UnpackCase{"ShortDataSpreadsAsZeros",
                   {0xFF, 0xFF, 0xF0},
                   4,
                   4,
                   1,
                   4,
                   {1, 1},
                   {255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        UnpackCase{"ShortDataAveragesAsZeros", {0xFF, 0xFF, 0xF0}, 4, 4, 1, 4, {2, 2}, {191, 128, 0, 0}},
        UnpackCase{"ShortSixteenBitData", {0x80, 0x00, 0x40}, 2, 3, 1, 16, {1, 1}, {128, 0, 0, 0, 0, 0}},
        UnpackCase{"RgbPixelsAveragePerChannel",
                   {10, 20, 30, 30, 40, 50, 100, 110, 120},
                   3,
                   1,
                   3,
                   8,
                   {2, 1},
                   {20, 30, 40, 100, 110, 120}},
        UnpackCase{"SixteenBitSamplesAverageTheirHighBytes", {0x10, 0xFF, 0x30, 0x00}, 2, 1, 1, 16, {2, 1}, {32}},
        UnpackCase{"FourBitSamplesScaleBeforeAveraging", {0x0F}, 2, 1, 1, 4, {2, 1}, {128}},
        // Blocks of 2 and 4 bits are counted per packed byte: the row's padding bits are set
        // here and must not count, nor what lies past short data.
        UnpackCase{
            "BitPairsLeaveThePaddingOut", {0xD8, 0xBF, 0x66, 0x7F}, 11, 2, 1, 1, {2, 2}, {191, 128, 128, 64, 128, 255}},
        UnpackCase{"BitQuadsOverShortData", {0xF1, 0x3F, 0xFF}, 12, 2, 1, 1, {4, 1}, {255, 64, 128, 255, 255, 0}},
        UnpackCase{"WithoutReductionSamplesAreSpread", {0xA0}, 4, 1, 1, 1, {1, 1}, {255, 0, 255, 0}}),
    [](const ::testing::TestParamInfo<UnpackCase>& info) { return std::string(info.param.name); });

// Every reduction against rounded means taken one block at a time from the spread samples,
// over noise with partial edge blocks and data that stops partway through a row.
TEST(UnpackSamples, ReducedMatchesBlockMeansOfTheSpreadSamples) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t components;
    std::uint8_t bits;
    Reduction reduction;
  };
  std::uint32_t seed = 12345;
  const auto next_byte = [&seed] {
    seed = seed * 1664525U + 1013904223U;
    return static_cast<std::uint8_t>(seed >> 24);
  };
  for (const Case c : {Case{37, 29, 1, 8, {2, 2}}, Case{37, 29, 3, 8, {3, 5}}, Case{41, 23, 4, 8, {4, 3}},
                       Case{19, 17, 2, 8, {2, 7}}, Case{33, 21, 1, 4, {3, 2}}, Case{35, 9, 3, 16, {2, 2}},
                       Case{53, 11, 1, 1, {3, 3}}, Case{64, 64, 1, 8, {64, 64}}}) {
    const std::size_t row_bytes = (std::size_t{c.width} * c.components * c.bits + 7) / 8;
    std::vector<std::uint8_t> data(row_bytes * c.height - row_bytes / 2);
    for (auto& byte : data) byte = next_byte();
    const auto spread = unpack_samples(data, c.width, c.height, c.components, c.bits);
    const auto reduced = unpack_samples(data, c.width, c.height, c.components, c.bits, c.reduction);
    const std::uint32_t out_width = reduced_side(c.width, c.reduction.x);
    const std::uint32_t out_height = reduced_side(c.height, c.reduction.y);
    ASSERT_EQ(reduced.size(), std::size_t{out_width} * out_height * c.components);
    for (std::uint32_t oy = 0; oy < out_height; ++oy) {
      for (std::uint32_t ox = 0; ox < out_width; ++ox) {
        for (std::uint32_t k = 0; k < c.components; ++k) {
          std::uint64_t total = 0;
          std::uint64_t n = 0;
          for (std::uint32_t y = oy * c.reduction.y; y < std::min(c.height, (oy + 1) * c.reduction.y); ++y) {
            for (std::uint32_t x = ox * c.reduction.x; x < std::min(c.width, (ox + 1) * c.reduction.x); ++x) {
              total += spread[(std::size_t{y} * c.width + x) * c.components + k];
              ++n;
            }
          }
          const auto at = (std::size_t{oy} * out_width + ox) * c.components + k;
          ASSERT_EQ(reduced[at], (total + n / 2) / n)
              << c.width << "x" << c.height << " by " << c.reduction.x << "x" << c.reduction.y << " at " << at;
        }
      }
    }
  }
}

TEST(ReductionFactor, KeepsAtLeastTwiceTheTarget) {
  struct Case {
    std::uint32_t side;
    std::uint32_t target;
    std::uint32_t expected;
  };
  for (const Case c :
       {Case{1000, 50, 10}, Case{199, 50, 1}, Case{200, 50, 2}, Case{1000, 0, 1}, Case{4294967295U, 1, 2147483647U}}) {
    EXPECT_EQ(reduction_factor(c.side, c.target), c.expected) << c.side << " to " << c.target;
  }
}

}  // namespace
}  // namespace quirelet::pdf_raster
