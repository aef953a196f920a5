/*
 * Draws small white images, darkens single pixels and compares the exact rectangles reported. The
 * cases cover the threshold and alpha, the distance at which cells join, clipping at the image
 * edge, scaling of a smaller old image and a buffer shorter than its size claims. Expected
 * rectangles are whole 8 pixel cells except where the image ends.
 */
#include "quirelet/compare/image_difference.hpp"

#include <gtest/gtest.h>

namespace quirelet::compare {
namespace {

// Starts with every byte at 255, opaque white. `view` borrows the pixels, so the Image must
// outlive it.
struct Image {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  Image(std::uint32_t w, std::uint32_t h) : pixels(std::size_t{w} * h * 4, 255), width(w), height(h) {}
  std::uint8_t* at(std::uint32_t x, std::uint32_t y) { return pixels.data() + (std::size_t{y} * width + x) * 4; }
  [[nodiscard]] ImageView view() const { return {pixels, width, height}; }
};

std::vector<PixelRect> regions(const Image& fresh, const Image& old) {
  return image_difference_regions(fresh.view(), old.view(), 24);
}

TEST(ImageDifference, ThresholdAndAlpha) {
  const Image old(16, 16);
  Image fresh(16, 16);
  // Exactly 24 away from white in all three colours, the largest difference still ignored; one
  // byte at 25 is then enough to report the cell.
  for (int c = 0; c < 3; ++c) fresh.at(3, 3)[c] = 255 - 24;
  fresh.at(5, 5)[3] = 0;  // alpha only
  EXPECT_TRUE(regions(fresh, old).empty());
  fresh.at(3, 3)[1] = 255 - 25;
  EXPECT_EQ(regions(fresh, old), (std::vector<PixelRect>{{0, 0, 8, 8}}));
  EXPECT_TRUE(regions(old, old).empty());
  EXPECT_TRUE(image_difference_regions({{}, 0, 5}, old.view(), 24).empty());
}

TEST(ImageDifference, CellsOneCleanCellApartJoin) {
  const Image old(64, 8);
  Image joined(64, 8);
  joined.at(0, 0)[0] = 0;
  joined.at(16, 0)[0] = 0;  // cell 2
  EXPECT_EQ(regions(joined, old), (std::vector<PixelRect>{{0, 0, 24, 8}}));
  Image apart(64, 8);
  apart.at(0, 0)[0] = 0;
  apart.at(24, 0)[0] = 0;  // cell 3
  EXPECT_EQ(regions(apart, old), (std::vector<PixelRect>{{0, 0, 8, 8}, {24, 0, 32, 8}}));
}

TEST(ImageDifference, EdgesAndScaling) {
  const Image old(1001, 10);
  Image fresh(1001, 10);
  // The last pixel sits in a cell cut to 1 by 2 pixels.
  fresh.at(1000, 9)[2] = 0;
  EXPECT_EQ(regions(fresh, old), (std::vector<PixelRect>{{1000, 8, 1001, 10}}));
  // The old image at half the size is scaled up: its dark pixel (2, 2) covers (4..5, 4..5).
  Image small(8, 8);
  small.at(2, 2)[0] = 0;
  Image big(16, 16);
  for (std::uint32_t y = 4; y < 6; ++y) {
    for (std::uint32_t x = 4; x < 6; ++x) big.at(x, y)[0] = 0;
  }
  EXPECT_TRUE(regions(big, small).empty());
  // A short buffer is read only as far as it goes.
  Image truncated(16, 16);
  truncated.pixels.resize(16 * 4);
  EXPECT_TRUE(image_difference_regions(Image(16, 16).view(), truncated.view(), 24).empty());
}

}  // namespace
}  // namespace quirelet::compare
