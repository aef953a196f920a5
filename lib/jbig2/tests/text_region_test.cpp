// Text region decoding: symbol instances placed in strips, under Huffman and arithmetic
// coding, with refinement, and the limits and faults of the instance loop.
#include "quirelet/jbig2/text_region.hpp"

#include <gtest/gtest.h>

#include "jbig2_test_coding.hpp"
#include "quirelet/jbig2/refinement_region.hpp"

namespace quirelet::jbig2 {
namespace {

using testing::BitWriter;
using testing::picture;
using testing::rows_of;

const Jbig2Bitmap kSquare = picture({"##", "##"});
const Jbig2Bitmap kDots = picture({"#.#"});

// A Huffman region over two symbols with the standard tables B.6, B.8, B.11 and a symbol ID
// table coding symbol 0 as "0" and symbol 1 as "1".
TextRegionHeader huffman_header(std::uint32_t width, std::uint32_t height, std::uint32_t instances) {
  TextRegionHeader header;
  header.region.width = width;
  header.region.height = height;
  header.sbhuff = true;
  header.sbnuminstances = instances;
  header.refcorner = ReferenceCorner::TopLeft;
  header.huffman_selections = TextRegionHuffmanSelections{};
  const HuffmanLine lines[] = {{0, 1, 0}, {1, 1, 0}};
  header.symbol_id_table = *HuffmanTable::build(lines);
  return header;
}

Jbig2Result<Jbig2Bitmap> decode(const TextRegionHeader& header, std::span<const std::uint8_t> data,
                                SymbolList symbols) {
  TextRegionHeader with_data = header;
  with_data.coded_data = data;
  StandardHuffmanTables standard;
  std::vector<std::uint8_t> contexts;
  auto region = decode_text_region_segment(with_data, symbols, {}, standard, contexts);
  if (!region) return std::unexpected(region.error());
  return std::move(region->bitmap);
}

// Strip DT 1 ("0" in B.11), first S 0, the square, then IDS 2 and the dots, OOB; a second
// strip two rows down starting at S 7 with the dots, OOB.
std::vector<std::uint8_t> two_strips() {
  BitWriter w;
  w.code("0");             // initial DT 1: STRIPT = -1
  w.code("0");             // DT 1: STRIPT = 0
  w.code("00 0000000 0");  // DFS 0, symbol 0
  w.code("11010 1");       // IDS 2, symbol 1
  w.code("01");            // OOB
  w.code("10 0");          // DT 2: STRIPT = 2
  w.code("00 0000111 1");  // DFS 7: FIRSTS 7, symbol 1
  w.code("01");
  return w.bytes();
}

TEST(TextRegionHuffman, PlacesInstancesInStrips) {
  const Jbig2Bitmap* symbols[] = {&kSquare, &kDots};
  const auto region = decode(huffman_header(12, 4, 3), two_strips(), symbols);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(rows_of(*region),
            (std::vector<std::string>{"##.#.#......", "##..........", ".......#.#..", "............"}));
}

TEST(TextRegionHuffman, CornersTranspositionAndDefaultPixel) {
  const Jbig2Bitmap* symbols[] = {&kSquare, &kDots};
  TextRegionHeader header = huffman_header(12, 4, 3);
  header.refcorner = ReferenceCorner::TopRight;  // S is the right edge: the dots end at S + 2
  header.sbdefpixel = true;
  header.sbcombop = CombinationOperator::Xor;
  auto region = decode(header, two_strips(), symbols);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(rows_of(*region),
            (std::vector<std::string>{"..#.#.######", "..##########", "#######.#.##", "############"}));
  header = huffman_header(4, 12, 3);
  header.transposed = true;  // S runs down, T across
  region = decode(header, two_strips(), symbols);
  ASSERT_TRUE(region.has_value());
  // Symbols are drawn upright; only their places move.
  EXPECT_EQ(rows_of(*region), (std::vector<std::string>{"##..", "##..", "....", "#.#.", "....", "....", "....", "..#.",
                                                        "....", "....", "....", "...."}));
}

struct LoopFaultCase {
  std::string_view name;
  std::uint32_t instances;
  std::uint32_t symbol_count;
  std::string_view code;
  Jbig2Error error;
};

TEST(TextRegionHuffman, LoopFaults) {
  const LoopFaultCase cases[] = {
      {"more instances than declared", 1, 2, "0 0 00 0000000 0 11010 1 01", {Jbig2ErrorKind::CodedDataError, 1}},
      {"symbol ID past the symbols", 1, 1, "0 0 00 0000000 1 01", {Jbig2ErrorKind::CodedDataError, 2}},
      {"no symbols at all", 1, 0, "0 0 00 0000000 0 01", {Jbig2ErrorKind::CodedDataError, 2}},
      {"over 10,000 instances", 10001, 2, "", {Jbig2ErrorKind::CodedDataError, 6}},
      {"data ends in range bits", 1, 2, "0 0 0", {Jbig2ErrorKind::HuffmanError, 0}},
  };
  const Jbig2Bitmap* all[] = {&kSquare, &kDots};
  for (const LoopFaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    BitWriter w;
    w.code(c.code);
    const auto region = decode(huffman_header(12, 4, c.instances), w.bytes(), SymbolList(all).first(c.symbol_count));
    ASSERT_FALSE(region.has_value());
    EXPECT_EQ(region.error(), c.error);
  }
}

TEST(TextRegionHuffman, StripsOfSeveralRows) {
  // SBSTRIPS 2: every DT counts twice and CURT is one raw bit.
  const Jbig2Bitmap* symbols[] = {&kSquare, &kDots};
  TextRegionHeader header = huffman_header(6, 5, 1);
  header.logsbstrips = 1;
  BitWriter w;
  w.code("0 10 0");          // initial DT 1: STRIPT -2; DT 2: STRIPT 2
  w.code("00 0000011 1 1");  // DFS 3, CURT 1, the dots
  w.code("01");
  auto region = decode(header, w.bytes(), symbols);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(rows_of(*region), (std::vector<std::string>{"......", "......", "......", "...#.#", "......"}));

  // With SBSTRIPS 8 a DT of 2^30 + 141 (B.11's upper range) no longer fits 32 bits.
  header.logsbstrips = 3;
  BitWriter overflow;
  overflow.code("1111111");
  overflow.put(1u << 30, 32);
  EXPECT_EQ(decode(header, overflow.bytes(), symbols).error(), (Jbig2Error{Jbig2ErrorKind::CodedDataError, 5}));
}

TEST(TextRegionHuffman, NoInstancesStillReadsTheFirstStripValue) {
  const Jbig2Bitmap* symbols[] = {&kSquare};
  EXPECT_EQ(decode(huffman_header(4, 4, 0), {}, symbols).error(), (Jbig2Error{Jbig2ErrorKind::UnexpectedEof}));
  BitWriter w;
  w.code("0");
  const auto region = decode(huffman_header(4, 4, 0), w.bytes(), symbols);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(rows_of(*region), (std::vector<std::string>(4, "....")));
}

TEST(TextRegionTables, SelectionRules) {
  TextRegionHeader header = huffman_header(4, 4, 1);
  StandardHuffmanTables standard;
  header.huffman_selections->fs = 2;
  EXPECT_EQ(select_text_region_tables(header, {}, standard).error(), (Jbig2Error{Jbig2ErrorKind::HuffmanError, 1}));
  header.huffman_selections->fs = 3;
  EXPECT_EQ(select_text_region_tables(header, {}, standard).error(), (Jbig2Error{Jbig2ErrorKind::HuffmanError, 2}));
  // User tables go to the selections in the order FS, DS, DT, RDW, RDH, RDX, RDY, RSIZE.
  const HuffmanLine one[] = {{0, 1, 0}};
  const SharedHuffmanTable user[] = {*HuffmanTable::build(one), *HuffmanTable::build(one)};
  header.huffman_selections->rdy = 3;
  const auto tables = select_text_region_tables(header, user, standard);
  ASSERT_TRUE(tables.has_value());
  EXPECT_EQ(tables->fs.get(), user[0].get());
  EXPECT_EQ(tables->rdy.get(), user[1].get());
  EXPECT_EQ(tables->rdx.get(), standard_table(standard, 14).get());
  header.huffman_selections.reset();
  EXPECT_EQ(select_text_region_tables(header, {}, standard).error(), (Jbig2Error{Jbig2ErrorKind::HuffmanError, 1}));
  header = huffman_header(4, 4, 1);
  header.symbol_id_table.reset();
  EXPECT_EQ(select_text_region_tables(header, {}, standard).error(), (Jbig2Error{Jbig2ErrorKind::HuffmanError, 2}));
}

TEST(TextRegionHuffman, RefinesWithTheSelectedTablesAndFreshContexts) {
  // RDX through B.14 and RDY through B.15: "100" is -1 in B.15 but -2 in B.14.
  const std::array<AtPixel, 2> at = {AtPixel{-1, -1}, AtPixel{-1, -1}};
  const Jbig2Bitmap arch = picture({"###", "#.#"});
  std::vector<std::uint8_t> states(8192, 0);
  testing::MqEncoder refinement;
  testing::encode_refinement(refinement, states, arch, kDots, 0, -1, 0, at);
  const std::vector<std::uint8_t> refinement_data = refinement.finish();
  ASSERT_LT(refinement_data.size(), 16u);
  BitWriter w;
  w.code("0 0 00 0000000 1");  // DT 1, DT 1, DFS 0, the dots
  w.code("1");                 // refined
  w.code("0 110 0 100");       // RDW 0, RDH 1, RDX 0 (B.14), RDY -1 (B.15)
  w.code("0");                 // BMSIZE (B.1) ...
  w.put(refinement_data.size(), 4);
  w.append(refinement_data);  // ... on the next byte boundary
  w.code("01");               // OOB
  TextRegionHeader header = huffman_header(5, 3, 1);
  header.sbrefine = true;
  header.huffman_selections->rdy = 1;
  header.refinement_at_pixels = at;
  header.has_refinement_at_pixels = true;
  const Jbig2Bitmap* symbols[] = {&kSquare, &kDots};
  const auto region = decode(header, w.bytes(), symbols);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(rows_of(*region), (std::vector<std::string>{"###..", "#.#..", "....."}));
}

// The arithmetic coder of a text region with refinement: writes the values in loop order.
struct ArithmeticTextWriter {
  testing::MqEncoder mq;
  testing::IntegerEncoder iadt, iafs, iads, iari, iardw, iardh, iardx, iardy;
  testing::SymbolIdEncoder iaid{1};
  std::vector<std::uint8_t> refinement_states = std::vector<std::uint8_t>(8192, 0);
};

TEST(TextRegionArithmetic, RefinesInstancesWithSharedContexts) {
  const std::array<AtPixel, 2> at = {AtPixel{-1, -1}, AtPixel{-1, -1}};
  const Jbig2Bitmap refined = picture({"###", "#.#"});
  ArithmeticTextWriter w;
  w.iadt.encode(w.mq, 1);  // STRIPT = -1
  w.iadt.encode(w.mq, 1);  // STRIPT = 0
  w.iafs.encode(w.mq, 0);
  w.iaid.encode(w.mq, 0);
  w.iari.encode(w.mq, 0);  // the square as it is
  w.iads.encode(w.mq, 2);
  w.iaid.encode(w.mq, 1);
  w.iari.encode(w.mq, 1);  // the dots refined to 3 × 2
  w.iardw.encode(w.mq, 0);
  w.iardh.encode(w.mq, 1);
  w.iardx.encode(w.mq, 0);
  w.iardy.encode(w.mq, 0);
  testing::encode_refinement(w.mq, w.refinement_states, refined, kDots, 0, 0, 0, at);
  w.iads.encode(w.mq, 1);
  w.iaid.encode(w.mq, 1);
  w.iari.encode(w.mq, 256);  // only the low eight bits count: unrefined
  w.iads.encode(w.mq, std::nullopt);
  const std::vector<std::uint8_t> data = w.mq.finish();

  TextRegionHeader header;
  header.region.width = 12;
  header.region.height = 3;
  header.sbnuminstances = 3;
  header.sbrefine = true;
  header.refcorner = ReferenceCorner::TopLeft;
  header.refinement_at_pixels = at;
  header.has_refinement_at_pixels = true;
  const Jbig2Bitmap* symbols[] = {&kSquare, &kDots};
  const auto region = decode(header, data, symbols);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(rows_of(*region), (std::vector<std::string>{"##.####.#...", "##.#.#......", "............"}));
}

TEST(TextRegionArithmetic, RefinementsOutOfProportionToTheRegionAreRefused) {
  // A 2 × 2 square refined to 2,002 × 2,002 pixels for a 12 × 3 region.
  ArithmeticTextWriter w;
  w.iadt.encode(w.mq, 1);
  w.iadt.encode(w.mq, 1);
  w.iafs.encode(w.mq, 0);
  w.iaid.encode(w.mq, 0);
  w.iari.encode(w.mq, 1);
  w.iardw.encode(w.mq, 2000);
  w.iardh.encode(w.mq, 2000);
  w.iardx.encode(w.mq, 0);
  w.iardy.encode(w.mq, 0);
  const std::vector<std::uint8_t> data = w.mq.finish();
  TextRegionHeader header;
  header.region.width = 12;
  header.region.height = 3;
  header.sbnuminstances = 1;
  header.sbrefine = true;
  header.refcorner = ReferenceCorner::TopLeft;
  const Jbig2Bitmap* symbols[] = {&kSquare, &kDots};
  EXPECT_EQ(decode(header, data, symbols).error(), (Jbig2Error{Jbig2ErrorKind::LimitError, 0}));
}

TEST(TextRegionArithmetic, OneSymbolNeedsNoIdBits) {
  testing::MqEncoder mq;
  testing::IntegerEncoder iadt, iafs, iads;
  iadt.encode(mq, 0);
  iadt.encode(mq, 1);
  iafs.encode(mq, 1);
  iads.encode(mq, std::nullopt);
  const std::vector<std::uint8_t> data = mq.finish();
  TextRegionHeader header;
  header.region.width = 4;
  header.region.height = 3;
  header.sbnuminstances = 1;
  header.refcorner = ReferenceCorner::BottomLeft;  // T = 1 is the bottom row of the square
  const Jbig2Bitmap* symbols[] = {&kSquare};
  const auto region = decode(header, data, symbols);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(rows_of(*region), (std::vector<std::string>{".##.", ".##.", "...."}));
}

}  // namespace
}  // namespace quirelet::jbig2
