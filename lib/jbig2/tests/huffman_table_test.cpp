// Huffman tables: the code assignment, the fifteen standard tables, reading values and
// reading table segments.
#include "quirelet/jbig2/huffman_table.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "jbig2_test_coding.hpp"
#include "quirelet/jbig2/reader.hpp"

namespace quirelet::jbig2 {
namespace {

using testing::BitWriter;

// Decodes one value from `code` (a bit string) with `table`.
Jbig2Result<HuffmanValue> decode_code(const HuffmanTable& table, std::string_view code) {
  // The spaces in the bit strings only separate prefix and range bits for the reader's eye. The
  // reader works on whole bytes, so a code such as "0" is followed by filler bits that decoding
  // must leave alone.
  BitWriter writer;
  writer.code(code);
  Jbig2Reader reader(writer.bytes());
  return table.decode(reader);
}

// `code` is the prefix followed by the range bits, and a `want` of std::nullopt stands for the
// out-of-band value.
struct StandardCase {
  int table;
  std::string_view code;
  HuffmanValue want;
};

TEST(StandardHuffmanTables, DecodeTheCodesOfAnnexB) {
  // A value is the low end of its line plus the range bits: in table 1, "10 00000001" is 16 + 1 =
  // 17. Lower range lines count downward instead: in table 3, "11111111" followed by 3 is -257 - 3
  // = -260.
  const StandardCase cases[] = {
      {1, "0 0101", 5},
      {1, "10 00000001", 17},
      {1, "110 0000000000000000", 272},
      {1, "111 00000000000000000000000000000001", 65809},
      {2, "0", 0},
      {2, "10", 1},
      {2, "1110 111", 10},
      {2, "11110 000000", 11},
      {2, "111110 00000000000000000000000000000000", 75},
      {2, "111111", std::nullopt},
      {3, "11111110 00000000", -256},
      {3, "11111111 00000000000000000000000000000011", -260},
      {3, "1111110 00000000000000000000000000000000", 75},
      {3, "111110", std::nullopt},
      {4, "0", 1},
      {4, "11110 000001", 13},
      {4, "11111 00000000000000000000000000000000", 76},
      {5, "1111110 11111111", 0},
      {5, "1111111 00000000000000000000000000000000", -256},
      {5, "111110 00000000000000000000000000000100", 80},
      {6, "00 0000101", 5},
      {6, "1001 00000001", -511},
      {6, "111110 00000000000000000000000000000001", -2050},
      {6, "111111 00000000000000000000000000000000", 2048},
      {7, "1011 00011", 3},
      {7, "000 00000000", -512},
      {7, "11110 00000000000000000000000000000000", -1025},
      {8, "01", std::nullopt},
      {8, "00 1", 1},
      {8, "1010", -1},
      {8, "111111110 00000000000000000000000000000001", -17},
      {8, "111111111 00000000000000000000000000000000", 1670},
      {9, "00", std::nullopt},
      {9, "010 1", 0},
      {9, "011 0", 1},
      {10, "10", std::nullopt},
      {10, "00 11", 1},
      {10, "01 000000", 6},
      {11, "0", 1},
      {11, "10 1", 3},
      {11, "1111111 00000000000000000000000000000000", 141},
      {12, "0", 1},
      {12, "11111111 00000000000000000000000000000000", 73},
      {13, "100", 2},
      {13, "1111111 00000000000000000000000000000000", 141},
      {14, "0", 0},
      {14, "100", -2},
      {14, "111", 2},
      {15, "0", 0},
      {15, "1100", -2},
      {15, "1111110 00000000000000000000000000000000", -25},
      {15, "1111111 00000000000000000000000000000000", 25},
  };
  StandardHuffmanTables tables;
  for (const StandardCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "B." << c.table << " " << c.code);
    const auto got = decode_code(*standard_table(tables, c.table), c.code);
    // Out-of-band is a successful result holding an empty value, so it is compared like a number;
    // only a real decoding error reaches the other branch.
    if (got) {
      EXPECT_EQ(*got, c.want);
    } else {
      ADD_FAILURE() << "error kind " << static_cast<int>(got.error().kind);
    }
  }
}

TEST(StandardHuffmanTables, AreMadeOnceAndShared) {
  StandardHuffmanTables tables;
  // Keeping the first pointer alive matters for the comparison: a table that had been freed could
  // have its address used again by a new one.
  const SharedHuffmanTable first = standard_table(tables, 8);
  EXPECT_EQ(first.get(), standard_table(tables, 8).get());
  EXPECT_NE(first.get(), standard_table(tables, 9).get());
}

TEST(HuffmanTableBuild, AssignsCodesByPrefixLength) {
  // The fields are low value, prefix length and range length. Codes are handed out by rising
  // length, in line order within a length: 0 for one bit, then (0 + 1) × 2 = 10 in binary, then (2
  // + 1) × 2 = 110 and 111. With no range bits, each code stands for just its low value.
  const HuffmanLine lines[] = {{10, 1, 0}, {20, 2, 0}, {30, 3, 0}, {40, 3, 0}};
  const auto table = HuffmanTable::build(lines);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(*decode_code(**table, "0"), 10);
  EXPECT_EQ(*decode_code(**table, "10"), 20);
  EXPECT_EQ(*decode_code(**table, "110"), 30);
  EXPECT_EQ(*decode_code(**table, "111"), 40);
}

TEST(HuffmanTableBuild, NamesTheFault) {
  const HuffmanLine too_long[] = {{0, 33, 0}};
  // A prefix length of 33 is refused although the line is alone in its table.
  EXPECT_EQ(HuffmanTable::build(too_long).error(), (Jbig2Error{Jbig2ErrorKind::HuffmanError, 5}));
  // Three one-bit codes over-fill the code space: the third walks through a leaf.
  const HuffmanLine overfull[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 2, 0}};
  // Only the kind is compared here, not the detail number.
  EXPECT_EQ(HuffmanTable::build(overfull).error().kind, Jbig2ErrorKind::HuffmanError);
}

TEST(HuffmanTableDecode, FailsOnMissingCodesAndShortData) {
  // Codes 0 and 10 only: 11 leads to a missing child.
  const HuffmanLine lines[] = {{0, 1, 0}, {7, 2, 3}};
  const auto table = HuffmanTable::build(lines);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(decode_code(**table, "11").error(), (Jbig2Error{Jbig2ErrorKind::HuffmanError, 0}));
  // No bits at all: the data ends inside the prefix.
  Jbig2Reader empty(std::span<const std::uint8_t>{});
  // Running out of data inside the prefix is reported as UnexpectedEof, unlike running out inside
  // the range bits, which is a HuffmanError below.
  EXPECT_EQ((*table)->decode(empty).error(), (Jbig2Error{Jbig2ErrorKind::UnexpectedEof, 0}));
  // A one-byte reader ends inside the 16 range bits that follow the prefix "1".
  const HuffmanLine wide[] = {{0, 1, 0}, {7, 1, 16}};
  const auto wide_table = HuffmanTable::build(wide);
  ASSERT_TRUE(wide_table.has_value());
  EXPECT_EQ(decode_code(**wide_table, "1 0000001").error(), (Jbig2Error{Jbig2ErrorKind::HuffmanError, 0}));
}

TEST(HuffmanTableDecode, LowerRangeSubtractsAndValuesWrap) {
  // The fourth field marks the lower range line, whose range bits are subtracted; it has none
  // here, so the value is -10 itself. The second line adds 1 to INT32_MAX, and the sum must wrap
  // to INT32_MIN rather than fail.
  const HuffmanLine lines[] = {{-10, 1, 0, true, false}, {INT32_MAX, 1, 2}};
  const auto table = HuffmanTable::build(lines);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(*decode_code(**table, "0"), -10);
  EXPECT_EQ(*decode_code(**table, "1 01"), INT32_MIN);
}

TEST(TableSegment, ReadsLinesInCodeAssignmentOrder) {
  // HTOOB 0, HTPS 1, HTRS 1, HTLOW 0, HTHIGH 2; one line PREFLEN 1 RANGELEN 1, then the lower
  // and upper range lines with PREFLEN 1 each... three one-bit prefixes cannot all get codes,
  // so give them 2 bits: HTPS 2.
  BitWriter w;
  w.byte(0x02);  // HTOOB 0, HTPS - 1 = 1, HTRS - 1 = 0
  w.u32(0);
  w.u32(2);
  // This line covers two values, so the next one would begin at 0 + 2 = 2. That reaches HTHIGH,
  // and the ordinary lines end after one.
  w.code("01 1");  // PREFLEN 1, RANGELEN 1: values 0..1
  w.code("10");    // lower range PREFLEN 2
  w.code("10");    // upper range PREFLEN 2
  // The lines come back as ordinary lines, lower range, upper range, and this order counts,
  // because codes of equal length are assigned in it.
  const auto lines = read_table_segment(w.bytes());
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_EQ((*lines)[0].range_low, 0);
  EXPECT_EQ((*lines)[0].prefix_length, 1);
  EXPECT_EQ((*lines)[0].range_length, 1);
  EXPECT_TRUE((*lines)[1].lower_range);
  // The lower range starts at HTLOW - 1 and goes down; the upper range starts at HTHIGH and goes
  // up. Both take 32 range bits.
  EXPECT_EQ((*lines)[1].range_low, -1);
  EXPECT_EQ((*lines)[1].range_length, 32);
  EXPECT_EQ((*lines)[2].range_low, 2);
  EXPECT_FALSE((*lines)[2].lower_range);

  // Prefix lengths 1, 2 and 2 give the codes 0, 10 and 11. The values below are then 0 + 1 = 1, -1
  // - 3 = -4 and 2 + 1 = 3.
  const auto table = HuffmanTable::build(*lines);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(*decode_code(**table, "0 1"), 1);
  EXPECT_EQ(*decode_code(**table, "10 00000000000000000000000000000011"), -4);
  EXPECT_EQ(*decode_code(**table, "11 00000000000000000000000000000001"), 3);
}

TEST(TableSegment, ReadsTheOutOfBandLineAndRefusesDamage) {
  BitWriter w;
  w.byte(0x01);  // HTOOB 1, HTPS 1, HTRS 1
  w.u32(5);
  w.u32(6);
  // RANGELEN 0 makes the line cover the value 5 alone, which already reaches HTHIGH = 6. Four
  // one-bit prefixes could not all get codes, so only the lines are checked and no table is built
  // from them.
  w.code("1 0  1 1 1");  // one line, lower, upper, OOB
  const auto lines = read_table_segment(w.bytes());
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 4u);
  EXPECT_TRUE(lines->back().out_of_band);

  // The fixed part is nine bytes, one of flags and two 32-bit bounds, so eight are too few.
  EXPECT_EQ(read_table_segment(std::vector<std::uint8_t>(8, 0)).error(), (Jbig2Error{Jbig2ErrorKind::UnexpectedEof}));
  BitWriter short_lines;
  short_lines.byte(0x01);
  short_lines.u32(0);
  short_lines.u32(100);  // needs 100 lines of data
  // Once the fixed part has been read, data that ends within the lines is a HuffmanError, not
  // UnexpectedEof.
  EXPECT_EQ(read_table_segment(short_lines.bytes()).error(), (Jbig2Error{Jbig2ErrorKind::HuffmanError, 0}));
  BitWriter lowest;
  lowest.byte(0x00);
  lowest.u32(0x80000000u);  // HTLOW = INT32_MIN leaves no room for the lower range line
  // HTHIGH equals HTLOW, so no ordinary lines are read and the lower range line comes first.
  lowest.u32(0x80000000u);
  // Supplies bits for the prefix lengths, so that the refusal comes from the bound and not from a
  // lack of data.
  lowest.byte(0xFF);
  EXPECT_EQ(read_table_segment(lowest.bytes()).error(), (Jbig2Error{Jbig2ErrorKind::HuffmanError, 0}));
}

}  // namespace
}  // namespace quirelet::jbig2
