// The text region segment header and its run-length coded symbol ID table.
#include <gtest/gtest.h>

#include "jbig2_test_coding.hpp"
#include "quirelet/jbig2/text_region.hpp"

namespace quirelet::jbig2 {
namespace {

using testing::BitWriter;

// Run-code prefix lengths giving RUNCODE1 "0", RUNCODE2 "10", RUNCODE32 "110", RUNCODE34
// "111"; the others get no code.
void write_run_codes(BitWriter& w) {
  for (int i = 0; i < 35; ++i) {
    // The lengths 1, 2, 3 and 3 fill the code space exactly (1/2 + 1/4 + 1/8 + 1/8 = 1), so every
    // bit pattern after them reads as some run code.
    const unsigned length = i == 1 ? 1 : i == 2 ? 2 : (i == 32 || i == 34) ? 3 : 0;
    // 35 lengths of four bits make 140 bits, so the run codes that follow start in the middle of a
    // byte, without padding.
    w.put(length, 4);
  }
}

TEST(TextRegionHeader, ArithmeticHeaderWithoutHuffmanFlagsOrAtPixels) {
  BitWriter w;
  // The last argument is the region's own flags byte; its 2 comes back as the external operator,
  // kept apart from the SBCOMBOP set in the text region flags.
  testing::region_info(w, 10, 20, 3, 4, 2);
  // SBREFINE, REFCORNER TOPRIGHT, TRANSPOSED, SBCOMBOP XOR, SBDEFPIXEL, SBDSOFFSET 0b10000,
  // SBRTEMPLATE 1.
  w.u16(0x0002 | (3 << 4) | 0x0040 | (2 << 7) | 0x0200 | (0x10 << 10) | 0x8000);
  // With refinement template 1 there are no AT bytes, so the instance count directly follows the
  // flags. A reader that expected AT pixels would swallow this count.
  w.u32(7);
  w.byte(0xAB);  // coded data
  Jbig2Reader reader(w.bytes());
  const auto header = read_text_region_header(reader, 4);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->region.width, 10u);
  EXPECT_EQ(header->region.external_operator, CombinationOperator::Xor);
  EXPECT_FALSE(header->sbhuff);
  EXPECT_TRUE(header->sbrefine);
  EXPECT_EQ(header->refcorner, ReferenceCorner::TopRight);
  EXPECT_TRUE(header->transposed);
  EXPECT_EQ(header->sbcombop, CombinationOperator::Xor);
  EXPECT_TRUE(header->sbdefpixel);
  // The five-bit field is signed: 0b10000 is 16 - 32 = -16, while 0b01111 in the next test stays
  // 15.
  EXPECT_EQ(header->sbdsoffset, -16);
  EXPECT_EQ(header->sbrtemplate, 1);
  EXPECT_FALSE(header->has_refinement_at_pixels);
  EXPECT_FALSE(header->huffman_selections.has_value());
  EXPECT_FALSE(header->symbol_id_table);
  EXPECT_EQ(header->sbnuminstances, 7u);
  ASSERT_EQ(header->coded_data.size(), 1u);
  EXPECT_EQ(header->coded_data[0], 0xAB);
}

TEST(TextRegionHeader, HuffmanHeaderWithAtPixelsAndSymbolIdTable) {
  BitWriter w;
  testing::region_info(w, 8, 8);
  // SBHUFF, SBREFINE, LOGSBSTRIPS 2, SBDSOFFSET 15, SBRTEMPLATE 0.
  w.u16(0x0001 | 0x0002 | (2 << 2) | (0x0F << 10));
  // FS 1, DS 2, DT 3, RDW 0, RDH 1, RDX 3, RDY 0, RSIZE 1, and bit 15 set (ignored).
  w.u16(1 | (2 << 2) | (3 << 4) | (0 << 6) | (1 << 8) | (3 << 10) | (0 << 12) | (1 << 14) | 0x8000);
  // Each AT pixel is two signed bytes, x before y, so -1 is written as 0xFF.
  for (const int v : {-1, -2, 3, -4}) w.byte(static_cast<std::uint8_t>(v));
  w.u32(2);
  write_run_codes(w);
  // These five bits end the table at 145 bits, one bit into its last byte; the other seven are
  // skipped before the coded data.
  w.code("0 10 10");  // symbol code lengths 1, 2, 2
  w.byte(0x5A);       // coded data starts on the next byte
  Jbig2Reader reader(w.bytes());
  const auto header = read_text_region_header(reader, 3);
  ASSERT_TRUE(header.has_value());
  EXPECT_EQ(header->logsbstrips, 2);
  EXPECT_EQ(header->sbdsoffset, 15);
  ASSERT_TRUE(header->huffman_selections.has_value());
  // DT and RDX select 3, a user table. Reading the header only records this; the table itself is
  // looked up later, in select_text_region_tables.
  const TextRegionHuffmanSelections& s = *header->huffman_selections;
  EXPECT_EQ((std::array{s.fs, s.ds, s.dt, s.rdw, s.rdh, s.rdx, s.rdy, s.rsize}),
            (std::array<std::uint8_t, 8>{1, 2, 3, 0, 1, 3, 0, 1}));
  ASSERT_TRUE(header->has_refinement_at_pixels);
  EXPECT_EQ(header->refinement_at_pixels[0], (AtPixel{-1, -2}));
  EXPECT_EQ(header->refinement_at_pixels[1], (AtPixel{3, -4}));
  ASSERT_TRUE(header->symbol_id_table);
  ASSERT_EQ(header->coded_data.size(), 1u);
  EXPECT_EQ(header->coded_data[0], 0x5A);

  BitWriter ids;
  // Lengths 1, 2, 2 give the prefix codes 0, 10 and 11, in symbol order.
  ids.code("0 10 11");
  Jbig2Reader id_reader(ids.bytes());
  EXPECT_EQ(*header->symbol_id_table->decode(id_reader), 0);
  EXPECT_EQ(*header->symbol_id_table->decode(id_reader), 1);
  EXPECT_EQ(*header->symbol_id_table->decode(id_reader), 2);
}

struct SymbolIdTableCase {
  std::string_view name;
  std::string_view code_lengths;  // run codes after the 35 prefix lengths
  std::uint32_t symbols;
  // Empty when the table must be accepted.
  std::optional<Jbig2Error> error;
};

TEST(SymbolIdTable, RunCodesAndTheirFaults) {
  // RUNCODE32 repeats the previous length 3 times plus a two-bit value; RUNCODE34 gives 11 zero
  // lengths plus a seven-bit value, so 1111111 means 11 + 127 = 138. A run must end within the
  // symbol count: 1 + 3 lengths fit four symbols but not three.
  const SymbolIdTableCase cases[] = {
      {"repeat of the previous length", "10 110 00", 4, std::nullopt},  // 2, then 2 three more times
      {"repeat overshoots the count", "10 110 00", 3, Jbig2Error{Jbig2ErrorKind::HuffmanError, 0}},
      {"repeat with no previous length", "110 00", 3, Jbig2Error{Jbig2ErrorKind::HuffmanError, 0}},
      {"138 zero lengths past the count", "111 1111111", 100, Jbig2Error{Jbig2ErrorKind::HuffmanError, 0}},
      {"138 zero lengths exactly", "111 1111111", 138, std::nullopt},
      {"no symbols reads no run codes", "", 0, std::nullopt},
      {"data ends at a run code", "111 1111111", 200, Jbig2Error{Jbig2ErrorKind::UnexpectedEof, 0}},
  };
  for (const SymbolIdTableCase& c : cases) {
    SCOPED_TRACE(c.name);
    BitWriter w;
    write_run_codes(w);
    w.code(c.code_lengths);
    Jbig2Reader reader(w.bytes());
    const auto table = read_symbol_id_table(reader, c.symbols);
    // Must stop the test on a mismatch, because error() may only be called on a failed result.
    ASSERT_EQ(table.has_value(), !c.error.has_value());
    if (c.error) {
      EXPECT_EQ(table.error(), *c.error);
    } else {
      // Success leaves the reader on a byte boundary, even for zero symbols, where the 140 bits of
      // prefix lengths end halfway through a byte.
      EXPECT_EQ(reader.bit_position() % 8, 0u);
    }
  }
  BitWriter cut;
  cut.put(1, 4);  // only one of the 35 run-code lengths
  Jbig2Reader reader(cut.bytes());
  // Data that ends within the prefix lengths is a HuffmanError, whereas data that ends at a run
  // code gives UnexpectedEof.
  EXPECT_EQ(read_symbol_id_table(reader, 1).error(), (Jbig2Error{Jbig2ErrorKind::HuffmanError, 0}));
}

TEST(TextRegionHeader, ShortDataAndBadRegionFlags) {
  BitWriter w;
  // The rest of this header is complete, so only the region flags 0x10 can cause the error.
  testing::region_info(w, 8, 8, 0, 0, 0x10);
  w.u16(0);
  w.u32(1);
  Jbig2Reader bad_flags(w.bytes());
  EXPECT_EQ(read_text_region_header(bad_flags, 1).error(), (Jbig2Error{Jbig2ErrorKind::RegionError, 0}));
  BitWriter short_data;
  testing::region_info(short_data, 8, 8);
  // Zero flags call for neither Huffman flags nor AT pixels, so the missing field is the instance
  // count.
  short_data.u16(0);
  Jbig2Reader cut(short_data.bytes());
  EXPECT_EQ(read_text_region_header(cut, 1).error(), (Jbig2Error{Jbig2ErrorKind::UnexpectedEof}));
}

}  // namespace
}  // namespace quirelet::jbig2
