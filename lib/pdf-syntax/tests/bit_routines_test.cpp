// Packed-sample reading and canonical Huffman tables.
#include <gtest/gtest.h>

#include <vector>

#include "quirelet/pdf-syntax/huffman_table.hpp"
#include "quirelet/pdf-syntax/packed_samples.hpp"

namespace quirelet::pdf_syntax {
namespace {

std::vector<std::uint16_t> values_of(const SampleList& list) {
  return {list.values().begin(), list.values().end()};
}

// Positions are bit offsets counted from the top bit of the first byte, and the reader carries its
// position out of the call.
TEST(ReadPackedSamples, ReadsValuesOfAnyWidth) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::uint64_t start;
    std::size_t count;
    std::uint8_t width;
    // Nothing here means the read is refused as a whole, even if some values were read before the
    // failure.
    std::optional<std::vector<std::uint16_t>> want;
    std::uint64_t end_position;
  };
  // Values wider than sixteen bits are read in full but stored cut: the first twenty bits of AB CD
  // EF are 0xABCDE, and 0xBCDE is kept. Twelve bits from bit 4 of 12 34 56 skip the first nibble
  // and give 0x234.
  const Case cases[] = {
      {"one-bit values", {0xA5}, 0, 8, 1, std::vector<std::uint16_t>{1, 0, 1, 0, 0, 1, 0, 1}, 8},
      {"three nibbles", {0x12, 0x34}, 0, 3, 4, std::vector<std::uint16_t>{1, 2, 3}, 12},
      {"the fourth nibble", {0x12, 0x34}, 12, 1, 4, std::vector<std::uint16_t>{4}, 16},
      {"twelve bits from bit 4", {0x12, 0x34, 0x56}, 4, 1, 12, std::vector<std::uint16_t>{0x234}, 16},
      {"twenty bits keep their low sixteen", {0xAB, 0xCD, 0xEF}, 0, 1, 20, std::vector<std::uint16_t>{0xBCDE}, 20},
      {"thirty-two bits across five bytes",
       {0x0F, 0xFF, 0xFF, 0xFF, 0xF0},
       4,
       1,
       32,
       std::vector<std::uint16_t>{0xFFFF},
       36},
      {"sixteen-bit values", {0x01, 0x02, 0xFF, 0xFE}, 0, 2, 16, std::vector<std::uint16_t>{0x0102, 0xFFFE}, 32},
      {"more than four values spill", {0xFF, 0x00}, 0, 6, 2, std::vector<std::uint16_t>{3, 3, 3, 3, 0, 0}, 12},
      {"no values", {}, 0, 0, 8, std::vector<std::uint16_t>{}, 0},
      {"width zero", {0xFF}, 0, 1, 0, std::nullopt, 0},
      {"width thirty-three", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 1, 33, std::nullopt, 0},
      // The first two values were read before the data ran out; the position stays past them.
      {"more values than the data holds", {0x12}, 0, 3, 4, std::nullopt, 8},
      {"a value cut by the end", {0x12, 0x34}, 8, 1, 12, std::nullopt, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackedSampleReader reader{c.data, c.start, c.count, c.width};
    const std::optional<SampleList> got = read_packed_samples(reader);
    // A mismatch ends the test here, so the list below is only dereferenced when there is one.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (c.want) {
      EXPECT_EQ(values_of(*got), *c.want);
    }
    // Checked after refusals too. A value that does not fit leaves the position at its own start:
    // twelve bits wanted at bit 8 of a 16-bit input leave it at 8.
    EXPECT_EQ(reader.bit_position, c.end_position);
  }
}

TEST(SampleList, SpillsToTheHeapAndStaysUsableWhenMovedFrom) {
  SampleList spilled;
  for (std::uint16_t v = 1; v <= 6; ++v) spilled.push_back(v);
  EXPECT_EQ(values_of(spilled), (std::vector<std::uint16_t>{1, 2, 3, 4, 5, 6}));

  // The source must be empty afterwards and take new values from the start; a leftover size or
  // storage pointer would show in the five values pushed next.
  SampleList moved = std::move(spilled);
  EXPECT_EQ(moved.size(), 6u);
  EXPECT_TRUE(spilled.empty());  // NOLINT(bugprone-use-after-move): the state after a move is the point
  for (std::uint16_t v = 1; v <= 5; ++v) spilled.push_back(v);
  EXPECT_EQ(values_of(spilled), (std::vector<std::uint16_t>{1, 2, 3, 4, 5}));

  SampleList small;
  small.push_back(9);
  // Assigns a list of one over a list of six: none of the old values may remain, and the push that
  // follows must land right after the 9.
  moved = std::move(small);
  EXPECT_EQ(values_of(moved), (std::vector<std::uint16_t>{9}));
  moved.push_back(8);
  EXPECT_EQ(values_of(moved), (std::vector<std::uint16_t>{9, 8}));
}

TEST(BuildHuffmanTable, AssignsCanonicalCodesBitReversed) {
  // Symbols 0-3 with lengths 2, 1, 3, 3: codes 10, 0, 110, 111 (first bit first).
  const std::uint8_t lengths[] = {2, 1, 3, 3};
  const HuffmanTable table = build_huffman_table(lengths);
  ASSERT_EQ(table.index_bits, 3);
  ASSERT_EQ(table.entries.size(), 8u);
  // Each entry holds the code length in its upper sixteen bits and the symbol in the lower ones.
  // The lowest bit of the index is the first bit of the code, and a code shorter than three bits
  // is repeated for every value of the unused upper bits. Index 5 is binary 101, read from the low
  // end as 1, 0, 1: code 10 matches after two bits, so it holds symbol 0 with length 2, as index 1
  // does.
  const std::uint32_t want[] = {(1u << 16) | 1, (2u << 16) | 0, (1u << 16) | 1, (3u << 16) | 2,
                                (1u << 16) | 1, (2u << 16) | 0, (1u << 16) | 1, (3u << 16) | 3};
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table.entries[i], want[i]);
  }
}

TEST(BuildHuffmanTable, ToleratesDegenerateLengthSets) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> lengths;
    std::uint8_t index_bits;
    std::vector<std::uint32_t> entries;
  };
  // An entry of 0 has length 0 and stands for no code. With no usable length the table is a single
  // such entry although index_bits is 1, so the entry count is not always 1 << index_bits.
  const Case cases[] = {
      {"all lengths zero", {0, 0, 0}, 1, {0}},
      {"no symbols at all", {}, 1, {0}},
      // One code of length 1 leaves the other half of the table unreachable.
      {"incomplete", {0, 1}, 1, {(1u << 16) | 1, 0}},
      // Three codes of length 1: the third has no 1-bit code left and is left out.
      {"over-subscribed", {1, 1, 1}, 1, {(1u << 16) | 0, (1u << 16) | 1}},
      {"a length above fifteen gets no code", {1, 16}, 1, {(1u << 16) | 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HuffmanTable table = build_huffman_table(c.lengths);
    EXPECT_EQ(table.index_bits, c.index_bits);
    EXPECT_EQ(table.entries, c.entries);
  }
}

TEST(BuildHuffmanTable, ReusedStorageGivesTheSameTable) {
  HuffmanTable table;
  const std::uint8_t first[] = {3, 3, 3, 3, 3, 3, 3, 3};
  const std::uint8_t second[] = {2, 1, 3, 3};
  // Both length sets give eight entries and three index bits, so anything left over from the first
  // build would show in the entry values, not in the size.
  build_huffman_table_into(first, table);
  build_huffman_table_into(second, table);
  const HuffmanTable fresh = build_huffman_table(second);
  EXPECT_EQ(table.entries, fresh.entries);
  EXPECT_EQ(table.index_bits, fresh.index_bits);
}

}  // namespace
}  // namespace quirelet::pdf_syntax
