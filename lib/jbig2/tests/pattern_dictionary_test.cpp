// Pattern dictionaries: the collective bitmap cut into patterns, the pre-shifted rows and the
// header limits.
#include "quirelet/jbig2/pattern_dictionary.hpp"

#include <gtest/gtest.h>

#include "jbig2_test_coding.hpp"

namespace quirelet::jbig2 {
namespace {

using testing::BitWriter;

// A deterministic scatter of black pixels.
Jbig2Bitmap speckled(std::uint32_t width, std::uint32_t height) {
  // The picture depends on the size alone, since the seed is fixed. The sequence runs on from row
  // to row, so the same seed at another width gives a different scatter.
  Jbig2Bitmap bitmap = *Jbig2Bitmap::create(width, height);
  std::uint32_t seed = 12345;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      // Bits 16 and up are used because the low bits of such a generator repeat with a short
      // period. The multiplication wraps modulo 2^32, which is well defined for unsigned values.
      if ((seed >> 16) % 3 == 0) bitmap.set_pixel(x, y);
    }
  }
  return bitmap;
}

// Codes a dictionary segment that decodes back to `collective`. The caller must pass a bitmap of
// (gray_max + 1) * width columns and at most 255 rows, because the height goes into one byte of
// the header.
std::vector<std::uint8_t> arithmetic_dictionary(const Jbig2Bitmap& collective, std::uint8_t width,
                                                std::uint32_t gray_max) {
  testing::MqEncoder mq;
  std::vector<std::uint8_t> states(65536, 0);
  // The first AT pixel lies one pattern width to the left, at the same spot in the previous
  // pattern. The decoder derives it from the header's width, so a different value here would put
  // encoder and decoder out of step.
  const AtPixels at = {AtPixel{-static_cast<std::int32_t>(width), 0}, AtPixel{-3, -1}, AtPixel{2, -2}, AtPixel{-2, -2}};
  testing::encode_generic(mq, states, collective, 0, at);
  BitWriter w;
  w.byte(0);  // arithmetic, template 0
  w.byte(width);
  w.byte(static_cast<std::uint8_t>(collective.height));
  w.u32(gray_max);
  w.append(mq.finish());
  return w.bytes();
}

// Each pattern g must equal columns g * width onwards of the collective bitmap. At width 9,
// pattern 3 covers columns 27 to 35 and so takes bits from two words.
TEST(PatternDictionary, CutsPatternsThatStraddleWords) {
  // 200 puts the first AT pixel further left than a signed byte reaches.
  for (const std::uint8_t width : {std::uint8_t{8}, std::uint8_t{9}, std::uint8_t{120}, std::uint8_t{200}}) {
    SCOPED_TRACE(static_cast<int>(width));
    const Jbig2Bitmap collective = speckled(4u * width, 3);
    std::vector<std::uint8_t> contexts;
    const auto dictionary = decode_pattern_dictionary(arithmetic_dictionary(collective, width, 3), contexts);
    ASSERT_TRUE(dictionary.has_value());
    ASSERT_EQ(dictionary->patterns.size(), 4u);
    EXPECT_EQ(dictionary->pattern_width, width);
    EXPECT_EQ(dictionary->pattern_height, 3u);
    for (std::uint32_t g = 0; g < 4; ++g) {
      const Jbig2Bitmap& pattern = dictionary->patterns[g];
      ASSERT_EQ(pattern.width, width);
      for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
          EXPECT_EQ(pattern.pixel(x, y), collective.pixel(g * width + x, y)) << g << " " << x << " " << y;
        }
        // The mask covers the bits right of the last pixel: 0x007FFFFF for width 9. At a multiple
        // of 32 the last word has no padding, and the mask would cover real pixels.
        if (width % 32 != 0) {
          EXPECT_EQ(pattern.row(y)[pattern.stride - 1] & (0xFFFFFFFFu >> (width % 32)), 0u) << "padding stays white";
        }
      }
    }
    if (width > 32) {
      EXPECT_TRUE(dictionary->preshifted_rows.empty());
      continue;
    }
    // Pattern 2, shift 5, row 1: the row shifted right and the bits that fall out.
    ASSERT_EQ(dictionary->preshifted_rows.size(), 4u * 32 * 3 * 2);
    // The table is ordered by pattern, then shift, then row, with two words per entry: (2 * 32 +
    // 5) * 3 + 1 = 208, so the pair starts at word 416.
    const std::size_t at = ((2 * 32 + 5) * 3 + 1) * 2;
    const std::uint32_t row = dictionary->patterns[2].row(1)[0];
    EXPECT_EQ(dictionary->preshifted_rows[at], row >> 5);
    EXPECT_EQ(dictionary->preshifted_rows[at + 1], row << 27);
  }
}

// GRAYMAX is the highest pattern index, not a count, so 0 means one pattern. Width 33 is the
// smallest that needs a second word per row.
TEST(PatternDictionary, OnePatternIsTheWholeCollectiveBitmap) {
  const Jbig2Bitmap collective = speckled(33, 2);
  std::vector<std::uint8_t> contexts;
  const auto dictionary = decode_pattern_dictionary(arithmetic_dictionary(collective, 33, 0), contexts);
  ASSERT_TRUE(dictionary.has_value());
  ASSERT_EQ(dictionary->patterns.size(), 1u);
  EXPECT_EQ(testing::rows_of(dictionary->patterns[0]), testing::rows_of(collective));
  EXPECT_TRUE(dictionary->preshifted_rows.empty()) << "patterns wider than 32 pixels have no pre-shifted rows";
}

TEST(PatternDictionary, MmrCollectiveBitmap) {
  BitWriter w;
  w.byte(1);  // MMR
  w.byte(2);
  w.byte(2);
  w.u32(2);  // three 2 × 2 patterns side by side: 6 columns
  // MMR codes a row by its differences from the row above, so the first black row needs other
  // codes than the second, and their order matters.
  testing::mmr_black_row_below_white(w, 6);
  testing::mmr_black_row_below_black(w);
  testing::mmr_end_of_block(w);
  std::vector<std::uint8_t> contexts;
  const auto dictionary = decode_pattern_dictionary(w.bytes(), contexts);
  ASSERT_TRUE(dictionary.has_value());
  ASSERT_EQ(dictionary->patterns.size(), 3u);
  for (const Jbig2Bitmap& pattern : dictionary->patterns) {
    EXPECT_EQ(testing::rows_of(pattern), (std::vector<std::string>{"##", "##"}));
  }
}

// An empty `error` means that the header must be accepted.
struct HeaderCase {
  std::string_view name;
  std::vector<std::uint8_t> header;
  std::optional<Jbig2Error> error;
};

TEST(PatternDictionary, HeaderLimits) {
  // The collective width is (GRAYMAX + 1) * pattern width: 258 * 255 = 65,790 is refused and 257 *
  // 255 = 65,535 passes. A zero width or height gives the same error as a header that is too
  // short.
  const HeaderCase cases[] = {
      {"shorter than 7 bytes", {0, 1, 1, 0, 0, 0}, Jbig2Error{Jbig2ErrorKind::UnexpectedEof}},
      {"zero pattern width", {0, 0, 1, 0, 0, 0, 0}, Jbig2Error{Jbig2ErrorKind::UnexpectedEof}},
      {"zero pattern height", {0, 1, 0, 0, 0, 0, 0}, Jbig2Error{Jbig2ErrorKind::UnexpectedEof}},
      {"GRAYMAX of all ones", {0, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF}, Jbig2Error{Jbig2ErrorKind::LimitError, 0}},
      {"collective width 65,790", {0, 255, 1, 0, 0, 1, 1}, Jbig2Error{Jbig2ErrorKind::LimitError, 0}},
      {"collective width 65,535", {6, 255, 1, 0, 0, 1, 0}, std::nullopt},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> contexts;
    const auto dictionary = decode_pattern_dictionary(c.header, contexts);
    ASSERT_EQ(dictionary.has_value(), !c.error.has_value());
    if (c.error) {
      EXPECT_EQ(dictionary.error(), *c.error);
    } else {
      // This case has no coded data after its 7 header bytes. It still decodes, because the
      // arithmetic decoder does not treat running out of data as an error.
      EXPECT_EQ(dictionary->patterns.size(), 257u);
    }
  }
}

}  // namespace
}  // namespace quirelet::jbig2
