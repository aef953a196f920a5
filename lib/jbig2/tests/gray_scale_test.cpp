// Gray-scale image decoding: the Gray code across planes, skipped cells, and the template
// decoding of planes compared with plain context formation.
#include "quirelet/jbig2/gray_scale.hpp"

#include <gtest/gtest.h>

#include "jbig2_test_coding.hpp"

namespace quirelet::jbig2 {
namespace {

// Number of adaptive states by template: 2 to the power of its context bits, which are 16, 13, 10
// and 10.
constexpr std::size_t kContexts[] = {65536, 8192, 1024, 1024};

// Only template 0 has four AT pixels. The others use the first entry, (3, -1) for template 1 and
// (2, -1) for templates 2 and 3, and leave the rest zero.
AtPixels nominal(int tmpl) {
  if (tmpl == 0) return {AtPixel{3, -1}, AtPixel{-3, -1}, AtPixel{2, -2}, AtPixel{-2, -2}};
  return {tmpl == 1 ? AtPixel{3, -1} : AtPixel{2, -1}, AtPixel{}, AtPixel{}, AtPixel{}};
}

// Sizes the buffers to match each other: one value per cell, and `previous` with as many words as
// the plane. The coder is not set here; a test must supply it before decoding.
GrayScaleJob job_for(std::uint32_t width, std::uint32_t height, std::uint32_t bits) {
  GrayScaleJob job;
  job.width = width;
  job.height = height;
  job.plane = *Jbig2Bitmap::create(width, height);
  job.stride = job.plane.stride;
  job.bits_per_value = bits;
  job.values.assign(std::size_t{width} * height, 0);
  job.previous.assign(job.plane.words.size(), 0);
  return job;
}

TEST(GrayScale, EveryTemplateDecodesGrayCodedValues) {
  // 37 columns: the rows cross a word boundary and end inside a byte; 100 columns: the context
  // rows are read again several times along a row, across three words.
  for (const std::uint32_t width : {37U, 100U})
    for (int tmpl = 0; tmpl < 4; ++tmpl) {
      SCOPED_TRACE(::testing::Message() << "template " << tmpl << ", width " << width);
      const std::uint32_t height = 5;
      std::vector<std::uint32_t> values(width * height);
      // Spreads the values over 0 to 7, the full range of three bits. For i = 6 this gives (42 +
      // 1) % 8 = 3.
      for (std::uint32_t i = 0; i < values.size(); ++i) values[i] = (i * 7 + i / 5) % 8;
      testing::MqEncoder mq;
      std::vector<std::uint8_t> states(kContexts[tmpl], 0);
      // Runs through j = 2, 1, 0, so the most significant plane is coded first; testing before the
      // decrement ends the loop without an unsigned wrap.
      for (unsigned j = 3; j-- > 0;) {
        Jbig2Bitmap plane = *Jbig2Bitmap::create(width, height);
        for (std::uint32_t i = 0; i < values.size(); ++i) {
          // The Gray code of v is v ^ (v >> 1): 3 becomes 2, so its cell is black in plane 1 only.
          // Decoding takes each lower bit XOR the bit above it, giving 0, 1, 1 and thus 3 again.
          if (((values[i] ^ (values[i] >> 1)) >> j) & 1) plane.set_pixel(i % width, i / width);
        }
        testing::encode_generic(mq, states, plane, tmpl, nominal(tmpl));
      }
      const std::vector<std::uint8_t> data = mq.finish();
      MqDecoder decoder(data);
      std::vector<std::uint8_t> contexts(kContexts[tmpl], 0);
      GrayScaleJob job = job_for(width, height, 3);
      job.coder.emplace<TemplateRegionDecoder>(static_cast<std::uint8_t>(tmpl), width, height, decoder, contexts);
      const auto decoded = decode_gray_scale_image(job);
      ASSERT_TRUE(decoded.has_value());
      EXPECT_EQ(*decoded, values);
      // Equal states at the end also mean that decoder and encoder met the same contexts;
      // resetting them between planes would show here.
      EXPECT_EQ(contexts, states) << "the states run on from plane to plane";
    }
}

TEST(GrayScale, FullySkippedPlaneReadsNothing) {
  const std::uint8_t data[] = {0x12, 0x34, 0x56, 0x78};
  MqDecoder decoder(data);
  const MqDecoder before = decoder;
  std::vector<std::uint8_t> contexts(65536, 0);
  // One word per row of 20 cells, with every bit set, so no cell in any of the four planes is
  // coded.
  const std::vector<std::uint32_t> skip(3, 0xFFFFFFFFu);
  GrayScaleJob job = job_for(20, 3, 4);
  job.coder.emplace<TemplateRegionDecoder>(0, 20, 3, decoder, contexts, skip, 1);
  const auto decoded = decode_gray_scale_image(job);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, std::vector<std::uint32_t>(60, 0));
  EXPECT_EQ(decoder.bp(), before.bp());
  EXPECT_EQ(decoder.c(), before.c());
  // Untouched states show that no decision was made, not just that no byte was consumed.
  EXPECT_EQ(contexts, std::vector<std::uint8_t>(65536, 0));
}

TEST(GrayScale, MmrPlanesAndTheirFailure) {
  // One bit per value: a single plane, no Gray step.
  GrayScaleJob job = job_for(3, 1, 1);
  testing::BitWriter one_row;
  testing::mmr_black_row_below_white(one_row, 3);
  testing::mmr_end_of_block(one_row);
  job.coder = MmrPlaneCoder{one_row.bytes(), 0};
  const auto decoded = decode_gray_scale_image(job);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, (std::vector<std::uint32_t>{1, 1, 1}));

  // The second of two planes cannot be decoded: the whole image fails.
  testing::BitWriter broken;
  testing::mmr_black_row_below_white(broken, 3);
  testing::mmr_end_of_block(broken);
  // The next plane starts on a byte boundary, so the invalid code must be placed there to be met
  // as the start of the second plane.
  broken.align();
  broken.code("0000001 0000001 0000001");
  GrayScaleJob failing = job_for(3, 1, 2);
  failing.coder = MmrPlaneCoder{broken.bytes(), 0};
  EXPECT_EQ(decode_gray_scale_image(failing).error(), (Jbig2Error{Jbig2ErrorKind::RegionError, 2}));
}

TEST(GrayScale, EmptyPlaneDecodesNothing) {
  const std::uint8_t data[] = {0x00};
  MqDecoder decoder(data);
  const MqDecoder before = decoder;
  std::vector<std::uint8_t> contexts(1024, 0);
  // No columns but four rows: there are no cells, so the result is an empty list rather than an
  // error.
  GrayScaleJob job = job_for(0, 4, 2);
  job.coder.emplace<TemplateRegionDecoder>(3, 0, 4, decoder, contexts);
  const auto decoded = decode_gray_scale_image(job);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(decoded->empty());
  EXPECT_EQ(decoder.bp(), before.bp());
}

}  // namespace
}  // namespace quirelet::jbig2
