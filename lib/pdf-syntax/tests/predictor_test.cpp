// The predictor stage and sample packing.
#include "quirelet/pdf-syntax/predictor.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quirelet::pdf_syntax {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Drives the predictor, pixel-reading, left-sum and packing functions with tables of small inputs
// whose results can be worked out by hand. Rows name either the exact bytes or the exact error
// wanted, since several damaged inputs must give short or empty output and not an error. The
// params helper keeps the predictor rows compact, in the order predictor, colours, bits, columns.
PredictorParams params(std::uint8_t predictor, std::uint8_t colors, std::uint8_t bits, std::size_t columns) {
  PredictorParams p;
  p.predictor = predictor;
  p.colors = colors;
  p.bits_per_component = bits;
  p.columns = columns;
  return p;
}

TEST(ApplyPredictor, UndoesOrRefuses) {
  struct Case {
    const char* name;
    Bytes input;
    PredictorParams params;
    std::expected<Bytes, PredictorError> want;
  };
  // A PNG row is one type byte plus the packed samples, so 4 columns of one 8-bit colour take 5
  // input bytes and give 4. In the first case the second row has type 2: 1+1, 2+1, 3+1 and 255+4
  // wrap to 2, 3, 4, 3. TIFF rows have no type byte. Too little input for one row gives empty
  // output, even for the unknown predictor 5, and so does a row size that overflows; predictor 1
  // returns its input whatever the bit width.
  const Case cases[] = {
      {"PNG Up adds the row above, zeros above the first row",
       {2, 1, 2, 3, 4, 2, 1, 1, 1, 255},
       params(12, 1, 8, 4),
       Bytes{1, 2, 3, 4, 2, 3, 4, 3}},
      {"an unknown PNG row type is copied as type 0", {7, 9, 8, 7, 6}, params(12, 1, 8, 4), Bytes{9, 8, 7, 6}},
      {"PNG Sub with two bytes per pixel", {1, 10, 20, 1, 2, 3, 4}, params(10, 2, 8, 3), Bytes{10, 20, 11, 22, 14, 26}},
      {"PNG Average floors the mean",
       {0, 10, 20, 3, 1, 3},
       params(15, 1, 8, 2),
       Bytes{10, 20, static_cast<std::uint8_t>(1 + 5), static_cast<std::uint8_t>(3 + 13)}},
      // Paeth: first byte has only "above" (10) to go by; the second sees left 11, above 20,
      // above-left 10: estimate 21 is nearest to above.
      {"PNG Paeth picks the nearest neighbour", {0, 10, 20, 4, 1, 1}, params(14, 1, 8, 2), Bytes{10, 20, 11, 21}},
      {"a trailing partial row is dropped", {0, 1, 2, 0, 3}, params(10, 1, 8, 2), Bytes{1, 2}},
      {"TIFF with 8 bits keeps a running sum", {10, 250, 1, 0, 0, 5}, params(2, 1, 8, 3), Bytes{10, 4, 5, 0, 0, 5}},
      {"TIFF with 16-bit components adds big-endian words",
       {0x00, 0xFF, 0x00, 0x02, 0xFF, 0xFF},
       params(2, 1, 16, 3),
       Bytes{0x00, 0xFF, 0x01, 0x01, 0x01, 0x00}},
      {"TIFF with two colours adds per component", {1, 2, 3, 4}, params(2, 2, 8, 2), Bytes{1, 2, 4, 6}},
      // Four 2-bit samples 1, 3, 2, 3 become 1, 0, 2, 1 (modulo 4).
      {"TIFF with 2-bit components", {0b01111011}, params(2, 1, 2, 4), Bytes{0b01001001}},
      // Three 1-bit samples; the padding bits at the end of the row run through the sum too.
      {"TIFF with 1-bit components", {0b11111111}, params(2, 1, 1, 3), Bytes{0b10101010}},
      {"TIFF with 4-bit RGB", {0x12, 0x31, 0x11}, params(2, 3, 4, 2), Bytes{0x12, 0x32, 0x34}},
      {"predictor 1 ignores an unusable width", {1, 2, 3}, params(1, 1, 3, 1), Bytes{1, 2, 3}},
      {"predictor 15 with 3 bits",
       {0, 1, 2},
       params(15, 1, 3, 1),
       std::unexpected(PredictorError::BadBitsPerComponent)},
      {"predictor 11 on less than one stride", Bytes(10, 1), params(11, 1, 8, 10), Bytes{}},
      {"predictor 5", {0, 1}, params(5, 1, 8, 1), std::unexpected(PredictorError::UnknownPredictor)},
      {"predictor 5 on less than one stride", {}, params(5, 1, 8, 1), Bytes{}},
      {"predictor 0", {1, 2}, params(0, 1, 8, 1), std::unexpected(PredictorError::UnknownPredictor)},
      {"zero columns", {1, 2}, params(12, 1, 8, 0), std::unexpected(PredictorError::EmptyRow)},
      {"zero colours", {1, 2}, params(2, 0, 8, 4), std::unexpected(PredictorError::EmptyRow)},
      {"a row too large for memory", {0, 1}, params(12, 255, 16, SIZE_MAX), Bytes{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = apply_predictor(c.input, c.params);
    // The branches below look at want and then dereference got, so both must agree first; a
    // mismatch ends the whole test, not just this case.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(*got, *c.want);
    } else {
      EXPECT_EQ(got.error(), c.want.error());
    }
  }
}

TEST(ReadPixelComponents, RefusesWhatIsNoPixel) {
  const Bytes data{0xAB, 0xCD};
  struct Case {
    const char* name;
    std::uint8_t width;
    std::size_t count;
    bool ok;
  };
  const Case cases[] = {
      {"two nibbles", 4, 2, true}, {"width 0", 0, 1, false},      {"width 17", 17, 1, false},
      {"count 0", 8, 0, false},    {"past the end", 8, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t position = 0;
    const auto got = read_pixel_components(data, position, c.width, c.count);
    EXPECT_EQ(got.has_value(), c.ok);
    // Success moves the position by width times count bits, 4 * 2 = 8 for the two nibbles; a
    // refusal must leave it at 0. Three 8-bit components need 24 bits and the data has 16.
    EXPECT_EQ(position, c.ok ? std::uint64_t{c.width} * c.count : 0u);
  }
}

// The sum runs pixel by pixel at any sample width, starts from the left pixel it is given and
// stops at the last pixel both the row and the row above hold whole; what follows is left alone.
TEST(AddLeftPixels, SumsWholePixelsOnly) {
  struct Case {
    const char* name;
    Bytes raw;
    std::size_t above_bytes;
    std::vector<std::uint16_t> left;
    std::size_t samples_per_pixel;
    std::uint8_t width;
    Bytes want;
    std::uint64_t written_bits;
  };
  // With left pixel (5, 6), raw (1, 2) gives (6, 8), and (3, 4) on top of that gives (9, 12). For
  // one-bit samples the sum is modulo 2: starting from 1, bits 1, 0, 1 give 0, 0, 1, and the zeros
  // after them repeat the 1.
  const Case cases[] = {
      // (1,2,3) (1,1,1) and eight bits of no pixel.
      {"four-bit samples", {0x12, 0x31, 0x11, 0xF0}, 4, {0, 0, 0}, 3, 4, {0x12, 0x32, 0x34, 0x00}, 24},
      {"bytes wrap modulo 256", {10, 250}, 2, {0}, 1, 8, {10, 4}, 16},
      {"a given left pixel", {1, 2, 3, 4}, 4, {5, 6}, 2, 8, {6, 8, 9, 12}, 32},
      {"the row above ends first", {1, 1, 1, 1}, 2, {0}, 1, 8, {1, 2, 0, 0}, 16},
      {"one-bit samples", {0b10100000}, 1, {1}, 1, 1, {0b00111111}, 8},
  };
  for (const Case& c : cases) {
    SampleList left;
    for (const std::uint16_t v : c.left) left.push_back(v);
    // None of the wanted bytes depend on 0x5A: the row above serves here only to limit how many
    // pixels are summed.
    const Bytes above_row(c.above_bytes, 0x5A);
    Bytes out(c.raw.size(), 0);
    PackedSampleReader raw{c.raw};
    PackedSampleReader above{above_row};
    SampleWriter output{out};
    predict_row_left(raw, above, left, zero_pixel(c.samples_per_pixel), output, c.samples_per_pixel, c.width);
    EXPECT_EQ(out, c.want) << c.name;
    EXPECT_EQ(output.bit_position, c.written_bits) << c.name;
  }
}

TEST(PackSamples, ScalesAndPacksRows) {
  struct Case {
    const char* name;
    Bytes samples;
    std::uint8_t bits;
    std::uint8_t components;
    std::uint32_t width;
    std::uint32_t height;
    std::expected<Bytes, PackSamplesError> want;
  };
  // Samples are scaled from 0..255 to the full range of the target width: 136 * 15 / 255 = 8 in
  // four bits, and 1 becomes 0x0101 in sixteen. Three one-bit samples still fill a whole byte per
  // row. The output follows the rows the samples supply, not the height, so a height of 0xFFFFFFFF
  // over three samples gives one byte, while two rows against a height of 1 are an error.
  const Case cases[] = {
      {"one bit splits at 128", {0, 127, 128, 255, 0, 0, 0, 0}, 1, 1, 8, 1, Bytes{0b00110000}},
      {"four bits round", {255, 136}, 4, 1, 2, 1, Bytes{0xF8}},
      {"rows start on a byte", {255, 255, 255, 255, 0, 255}, 1, 1, 3, 2, Bytes{0b11100000, 0b10100000}},
      {"sixteen bits", {255, 1}, 16, 1, 2, 1, Bytes{0xFF, 0xFF, 0x01, 0x01}},
      {"a partial row is dropped", {255, 255, 255, 255}, 1, 1, 3, 2, Bytes{0b11100000}},
      {"a huge height over one row", {255, 0, 255}, 1, 1, 3, 0xFFFFFFFF, Bytes{0b10100000}},
      {"short of one row", {255}, 1, 1, 3, 2, Bytes{}},
      {"more rows than the height", Bytes(6, 0), 1, 1, 3, 1, std::unexpected(PackSamplesError::TooManyRows)},
      {"width zero", {1}, 8, 1, 0, 1, std::unexpected(PackSamplesError::BadParameters)},
      {"thirty-three bits", {1}, 33, 1, 1, 1, std::unexpected(PackSamplesError::BadParameters)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = pack_samples(c.samples, c.bits, c.components, c.width, c.height);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(*got, *c.want);
    } else {
      EXPECT_EQ(got.error(), c.want.error());
    }
  }
}

}  // namespace
}  // namespace quirelet::pdf_syntax
