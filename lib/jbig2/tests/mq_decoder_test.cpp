// The MQ decoder against the test sequence of the standard, its start and end behaviour, and
// the integer decoders built on it.
#include "quirelet/jbig2/mq_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "quirelet/jbig2/integer_decoder.hpp"

namespace quirelet::jbig2 {
namespace {

TEST(MqDecoder, DecodesTheStandardTestSequence) {
  // T.88 H.2: 256 decisions in one context.
  const std::vector<std::uint8_t> coded = {0x84, 0xC7, 0x3B, 0xFC, 0xE1, 0xA1, 0x43, 0x04, 0x02, 0x20,
                                           0x00, 0x00, 0x41, 0x0D, 0xBB, 0x86, 0xF4, 0x31, 0x7F, 0xFF,
                                           0x88, 0xFF, 0x37, 0x47, 0x1A, 0xDB, 0x6A, 0xDF, 0xFF, 0xAC};
  const std::vector<std::uint8_t> want = {0x00, 0x02, 0x00, 0x51, 0x00, 0x00, 0x00, 0xC0, 0x03, 0x52, 0x87,
                                          0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0x82, 0xC0, 0x20, 0x00, 0xFC, 0xD7,
                                          0x9E, 0xF6, 0xBF, 0x7F, 0xED, 0x90, 0x4F, 0x46, 0xA3, 0xBF};
  MqDecoder decoder(coded);
  std::uint8_t state = 0;
  std::vector<std::uint8_t> got;
  for (std::size_t i = 0; i < want.size(); ++i) {
    unsigned byte = 0;
    for (int bit = 0; bit < 8; ++bit) byte = (byte << 1) | decoder.decode(state);
    got.push_back(static_cast<std::uint8_t>(byte));
  }
  EXPECT_EQ(got, want);
}

TEST(MqDecoder, StartsOnEmptyDataAndMarkers) {
  const MqDecoder empty(std::span<const std::uint8_t>{});
  EXPECT_EQ(empty.c(), 0U);
  EXPECT_EQ(empty.ct(), 1U);
  EXPECT_EQ(empty.bp(), 0U);
  EXPECT_EQ(empty.a(), 0x8000U);
  const std::vector<std::uint8_t> marker = {0xFF, 0x90};
  const MqDecoder at_marker(marker);
  EXPECT_EQ(at_marker.bp(), 0U);
  EXPECT_EQ(at_marker.ct(), 1U);
}

TEST(MqDecoder, KeepsDecodingPastTheEndOfItsData) {
  // Running out of data is never an error: the decoder goes on feeding 1-bits, deterministically.
  const std::vector<std::uint8_t> data = {0x12};
  MqDecoder a(data);
  MqDecoder b(data);
  std::uint8_t sa = 0;
  std::uint8_t sb = 0;
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(a.decode(sa), b.decode(sb));
  EXPECT_LE(a.bp(), 1U);
}

TEST(MqDecoder, AffordsDecisionsPastTheEndOfItsDataFromAnAllowance) {
  // While it reads its data any number of decisions is affordable.
  const std::vector<std::uint8_t> long_data(64, 0x5A);
  MqDecoder reading(long_data, 10);
  EXPECT_TRUE(reading.afford(std::uint64_t{1} << 40));
  // Past the end of one byte, the decisions come from the allowance until it is spent.
  const std::vector<std::uint8_t> one = {0x12};
  MqDecoder past(one, 100);
  std::uint8_t state = 0;
  for (int i = 0; i < 100; ++i) (void)past.decode(state);
  EXPECT_TRUE(past.afford(60));
  EXPECT_FALSE(past.afford(41));
  EXPECT_FALSE(past.afford(1));
  // A marker ends the data just the same.
  const std::vector<std::uint8_t> marker = {0xFF, 0xAC, 0x00, 0x00};
  MqDecoder at_marker(marker, 5);
  EXPECT_FALSE(at_marker.afford(6));
}

TEST(IntegerDecoder, ReadsSignValueAndOutOfBand) {
  // Decisions are found by trying data until the decoded prefix is the wanted one; what the
  // test pins down is the mapping from decisions to values, replayed with the same states.
  struct Case {
    std::vector<unsigned> bits;  // S, prefix, value bits
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, 0},
      {{1, 0, 0, 0}, std::nullopt},
      {{1, 0, 0, 1}, -1},
      {{0, 1, 0, 1, 1, 1, 1}, 4 + 15},
      {{0, 1, 1, 0, 0, 0, 0, 0, 0, 1}, 21},
      {{1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -84},
  };
  for (const Case& c : cases) {
    // Encode the decisions with a trivial model: search data bytes until the decoder yields
    // them in order (short sequences make this fast).
    bool found = false;
    for (std::uint32_t seed = 0; seed < 200000 && !found; ++seed) {
      std::vector<std::uint8_t> data = {static_cast<std::uint8_t>(seed), static_cast<std::uint8_t>(seed >> 8),
                                        static_cast<std::uint8_t>(seed >> 16), 0x5A};
      MqDecoder probe(data);
      std::array<std::uint8_t, 512> states{};
      std::uint32_t prev = 1;
      bool match = true;
      for (const unsigned want : c.bits) {
        const unsigned bit = probe.decode(states[prev]);
        if (bit != want) {
          match = false;
          break;
        }
        prev = prev < 256 ? (prev << 1) | bit : (((prev << 1) | bit) & 511U) | 256U;
      }
      if (!match) continue;
      found = true;
      MqDecoder decoder(data);
      IntegerDecoder integer;
      EXPECT_EQ(integer.decode(decoder), c.value);
    }
    EXPECT_TRUE(found);
  }
}

TEST(SymbolIdDecoder, CodeLengthZeroReadsNothing) {
  const std::vector<std::uint8_t> data = {0x12, 0x34};
  MqDecoder decoder(data);
  const std::uint32_t c = decoder.c();
  SymbolIdDecoder ids(0);
  EXPECT_EQ(ids.decode(decoder), 0U);
  EXPECT_EQ(decoder.c(), c);
}

TEST(SymbolIdDecoder, GivesIdsBelowTwoToTheCodeLength) {
  std::vector<std::uint8_t> data(64);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 37 + 11);
  MqDecoder decoder(data);
  SymbolIdDecoder ids(5);
  for (int i = 0; i < 200; ++i) EXPECT_LT(ids.decode(decoder), 32U);
}

}  // namespace
}  // namespace quirelet::jbig2
