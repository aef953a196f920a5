// MMR bitmaps: how decoding ends and counts its bytes, and how the writer puts runs into words.
#include "quirelet/jbig2/mmr.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quirelet::jbig2 {
namespace {

// Rows of width 10 whose last pixel is black: row 0 is VL1 V0 (0101) over the white row
// above, each later row V0 V0 (11) over the row before it.
constexpr std::uint8_t kThreeRows = 0x5F;
constexpr std::uint8_t kEofb[] = {0x00, 0x10, 0x01};

TEST(MmrBitmap, EndsAtEndOfBlockAtRowCountOrAtEndOfData) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::uint32_t height;
    std::uint64_t used;
    std::uint32_t black_rows;
  };
  const Case cases[] = {
      {"only an end-of-block code", {kEofb[0], kEofb[1], kEofb[2]}, 3, 3, 0},
      {"end-of-block after the last row is consumed", {kThreeRows, 0x00, 0x10, 0x01}, 3, 4, 3},
      {"no end-of-block: the count ends at the last row", {kThreeRows}, 3, 1, 3},
      {"data ends at a row start before the last row", {kThreeRows}, 5, 1, 3},
      {"end-of-block before the last row", {kThreeRows, 0x00, 0x10, 0x01}, 6, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Jbig2Bitmap bitmap = *Jbig2Bitmap::create(10, c.height);
    const auto used = decode_mmr_bitmap(bitmap, c.data);
    ASSERT_TRUE(used.has_value());
    EXPECT_EQ(*used, c.used);
    for (std::uint32_t y = 0; y < c.height; ++y) {
      // Pixel 9 only, nothing past the width of 10.
      EXPECT_EQ(bitmap.row(y)[0], y < c.black_rows ? 0x00400000U : 0U) << "row " << y;
    }
  }
}

TEST(MmrBitmap, FailsInsideARowAndOnInvalidCodes) {
  for (const std::vector<std::uint8_t>& data :
       {std::vector<std::uint8_t>{0x50}, std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x00}}) {
    Jbig2Bitmap bitmap = *Jbig2Bitmap::create(10, 3);
    // 0x50 is row 0 and then a row that stops in the middle of its codes; zeros are no code.
    const auto used = decode_mmr_bitmap(bitmap, data);
    ASSERT_FALSE(used.has_value());
    EXPECT_EQ(used.error(), (Jbig2Error{Jbig2ErrorKind::RegionError, 2}));
  }
}

TEST(MmrBitmapWriter, FillsWholeWordsAndStopsAtTheWidth) {
  Jbig2Bitmap bitmap = *Jbig2Bitmap::create(64, 2);
  MmrBitmapWriter writer(bitmap);
  writer.push_bytes(true, 100);  // asks for more than the row holds
  writer.next_row();
  writer.push_bytes(false, 1);
  writer.push_bytes(true, 2);
  writer.push_pixel(true);
  writer.push_pixel(false);
  writer.push_pixel(true);
  writer.next_row();
  EXPECT_EQ(bitmap.words, (std::vector<std::uint32_t>{0xFFFFFFFFU, 0xFFFFFFFFU, 0x00FFFFA0U, 0U}));
}

TEST(MmrBitmapWriter, WritesThePartialLastByteAtTheRowEnd) {
  Jbig2Bitmap bitmap = *Jbig2Bitmap::create(13, 1);
  MmrBitmapWriter writer(bitmap);
  for (int i = 0; i < 13; ++i) writer.push_pixel(i % 2 == 0);
  writer.next_row();
  // 1010101010101: the first byte whole, the last five pixels in the second byte's top bits.
  EXPECT_EQ(bitmap.words[0], 0xAAA80000U);
}

}  // namespace
}  // namespace quirelet::jbig2
