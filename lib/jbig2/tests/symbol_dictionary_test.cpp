// Symbol dictionaries in the four coding modes, with contexts handed on to a later
// dictionary, and the limits and faults of the height class loop and the export runs.
#include "quirelet/jbig2/symbol_dictionary.hpp"

#include <gtest/gtest.h>

#include "jbig2_test_coding.hpp"
#include "quirelet/jbig2/refinement_region.hpp"

namespace quirelet::jbig2 {
namespace {

using testing::BitWriter;
using testing::picture;
using testing::rows_of;

const Jbig2Bitmap kSquare = picture({"##", "##"});
const Jbig2Bitmap kPeak = picture({".#.", "#.#"});
const Jbig2Bitmap kBar = picture({"#", "#", "#"});
const Jbig2Bitmap kDots = picture({"#.#"});
const Jbig2Bitmap kArch = picture({"###", "#.#"});
const AtPixels kNominalAt = {AtPixel{3, -1}, AtPixel{-3, -1}, AtPixel{2, -2}, AtPixel{-2, -2}};
const std::array<AtPixel, 2> kRefinementAt = {AtPixel{-1, -1}, AtPixel{-1, -1}};

SymbolDictionaryHeader header_for(bool huffman, bool refagg, std::uint32_t exported, std::uint32_t added) {
  SymbolDictionaryHeader header;
  header.sdhuff = huffman;
  header.sdrefagg = refagg;
  header.sdnumexsyms = exported;
  header.sdnumnewsyms = added;
  header.at_pixels = huffman ? AtPixels{} : kNominalAt;
  header.refinement_at_pixels = kRefinementAt;
  return header;
}

Jbig2Result<SymbolDictionary> decode(const SymbolDictionaryHeader& header, std::span<const std::uint8_t> data,
                                     SymbolList inputs = {}, const RetainedContexts* retained = nullptr) {
  SymbolDictionaryHeader with_data = header;
  with_data.data = data;
  StandardHuffmanTables standard;
  return decode_symbol_dictionary(with_data, inputs, {}, standard, retained);
}

std::vector<std::vector<std::string>> pictures(const std::vector<Jbig2Bitmap>& bitmaps) {
  std::vector<std::vector<std::string>> out;
  for (const Jbig2Bitmap& bitmap : bitmaps) out.push_back(rows_of(bitmap));
  return out;
}

// Direct arithmetic coding of two height classes: the square and the peak (height 2), the
// bar (height 3); the generic states run on from symbol to symbol.
struct ArithmeticDirect {
  testing::MqEncoder mq;
  testing::IntegerEncoder iadh, iadw, iaex;
  std::vector<std::uint8_t> generic = std::vector<std::uint8_t>(65536, 0);

  std::vector<std::uint8_t> code() {
    iadh.encode(mq, 2);
    iadw.encode(mq, 2);
    testing::encode_generic(mq, generic, kSquare, 0, kNominalAt);
    iadw.encode(mq, 1);
    testing::encode_generic(mq, generic, kPeak, 0, kNominalAt);
    iadw.encode(mq, std::nullopt);
    iadh.encode(mq, 1);
    iadw.encode(mq, 1);  // widths start from 0 in every class
    testing::encode_generic(mq, generic, kBar, 0, kNominalAt);
    iadw.encode(mq, std::nullopt);
    iaex.encode(mq, 0);  // the first run exports nothing
    iaex.encode(mq, 3);
    return mq.finish();
  }
};

TEST(SymbolDictionaryArithmetic, DecodesDirectlyCodedSymbolsAndRetainsContexts) {
  ArithmeticDirect coder;
  const std::vector<std::uint8_t> data = coder.code();
  SymbolDictionaryHeader header = header_for(false, false, 3, 3);
  header.context_retained = true;
  const auto dictionary = decode(header, data);
  ASSERT_TRUE(dictionary.has_value());
  EXPECT_EQ(pictures(dictionary->exported),
            (std::vector<std::vector<std::string>>{rows_of(kSquare), rows_of(kPeak), rows_of(kBar)}));
  ASSERT_TRUE(dictionary->retained.has_value());
  // The decoder's states track the encoder's exactly.
  EXPECT_EQ(dictionary->retained->generic, coder.generic);
  EXPECT_EQ(dictionary->retained->refinement.size(), 8192u);

  // A later dictionary that uses them continues the statistics instead of starting afresh.
  testing::MqEncoder mq;
  testing::IntegerEncoder iadh, iadw, iaex;
  iadh.encode(mq, 2);
  iadw.encode(mq, 3);
  testing::encode_generic(mq, coder.generic, kArch, 0, kNominalAt);
  iadw.encode(mq, std::nullopt);
  iaex.encode(mq, 0);
  iaex.encode(mq, 1);
  const std::vector<std::uint8_t> later_data = mq.finish();
  SymbolDictionaryHeader later = header_for(false, false, 1, 1);
  later.context_used = true;
  const auto continued = decode(later, later_data, {}, &*dictionary->retained);
  ASSERT_TRUE(continued.has_value());
  EXPECT_EQ(pictures(continued->exported), (std::vector<std::vector<std::string>>{rows_of(kArch)}));
  EXPECT_FALSE(continued->retained.has_value());
  EXPECT_EQ(decode(later, later_data).error(), (Jbig2Error{Jbig2ErrorKind::CodedDataError, 4}));
}

TEST(SymbolDictionaryHuffman, SplitsUncompressedCollectiveBitmaps) {
  BitWriter w;
  w.code("10");        // HCDH 2 (B.4)
  w.code("110");       // DW 2 (B.2): the square
  w.code("10");        // DW 1: the peak, 3 wide
  w.code("111111");    // OOB
  w.code("0 0000");    // BMSIZE 0 (B.1): uncompressed
  w.byte(0b11010000);  // "##" + ".#."
  w.byte(0b11101000);  // "##" + "#.#"
  w.code("0");         // HCDH 1: height 3
  w.code("1110 000");  // DW 3: widths start from 0 in every class
  w.code("111111");
  w.code("0 0000");
  w.byte(0b11100000);
  w.byte(0b10100000);
  w.byte(0b11100000);
  w.code("0 0001");  // skip the square
  w.code("0 0010");  // export the peak and the 3 × 3 symbol
  SymbolDictionaryHeader header = header_for(true, false, 2, 3);
  header.context_retained = true;
  const auto dictionary = decode(header, w.bytes());
  ASSERT_TRUE(dictionary.has_value());
  EXPECT_EQ(pictures(dictionary->exported),
            (std::vector<std::vector<std::string>>{rows_of(kPeak), {"###", "#.#", "###"}}));
  // Huffman coding never touches the generic states: they are handed on as they were made.
  ASSERT_TRUE(dictionary->retained.has_value());
  EXPECT_EQ(dictionary->retained->generic, std::vector<std::uint8_t>(65536, 0));
}

// One refined symbol (the dots refined to the arch) and one aggregate of the dots and that
// arch, in arithmetic coding; the text region decoders are shared by both.
TEST(SymbolDictionaryArithmetic, RefinesAndAggregates) {
  testing::MqEncoder mq;
  testing::IntegerEncoder iadh, iadw, iaex, iaai, iadt, iafs, iads, iari, iardx, iardy;
  testing::SymbolIdEncoder iaid(2);  // one input and two new symbols
  std::vector<std::uint8_t> refinement(8192, 0);
  iadh.encode(mq, 2);
  iadw.encode(mq, 3);
  iaai.encode(mq, 1);
  iaid.encode(mq, 0);
  iardx.encode(mq, 0);
  iardy.encode(mq, 0);
  testing::encode_refinement(mq, refinement, kArch, kDots, 0, 0, 0, kRefinementAt);
  iadw.encode(mq, 4);
  iaai.encode(mq, 2);
  iadt.encode(mq, 0);
  iadt.encode(mq, 0);
  iafs.encode(mq, 0);
  iaid.encode(mq, 0);
  iari.encode(mq, 0);
  iads.encode(mq, 2);
  iaid.encode(mq, 1);
  iari.encode(mq, 0);
  iads.encode(mq, std::nullopt);
  iadw.encode(mq, std::nullopt);
  iaex.encode(mq, 1);
  iaex.encode(mq, 2);
  const std::vector<std::uint8_t> data = mq.finish();

  const Jbig2Bitmap* inputs[] = {&kDots};
  const auto dictionary = decode(header_for(false, true, 2, 2), data, inputs);
  ASSERT_TRUE(dictionary.has_value());
  EXPECT_EQ(pictures(dictionary->exported),
            (std::vector<std::vector<std::string>>{rows_of(kArch), {"#.#.###", "....#.#"}}));
}

TEST(SymbolDictionaryHuffman, RefinesAndAggregates) {
  testing::MqEncoder refinement_coder;
  std::vector<std::uint8_t> refinement(8192, 0);
  testing::encode_refinement(refinement_coder, refinement, kArch, kDots, 0, 0, 0, kRefinementAt);
  const std::vector<std::uint8_t> refinement_data = refinement_coder.finish();
  ASSERT_LT(refinement_data.size(), 16u);

  BitWriter w;
  w.code("10");        // HCDH 2 (B.4)
  w.code("1110 000");  // DW 3 (B.2)
  w.code("0 0001");    // REFAGGNINST 1 (B.1)
  w.code("00");        // ID 0 in 2 bits
  w.code("0 0");       // RDX, RDY 0 (B.15)
  w.code("0");         // BMSIZE (B.1) ...
  w.put(refinement_data.size(), 4);
  w.append(refinement_data);  // ... on the next byte boundary
  w.code("1110 001");         // DW 4: width 7
  w.code("0 0010");           // REFAGGNINST 2
  w.code("0 0 00 0000000");   // DT 1, DT 1 (B.11), DFS 0 (B.6)
  w.code("00 0");             // symbol 0, not refined
  w.code("11010 01 0");       // IDS 2 (B.8), symbol 1, not refined
  w.code("01");               // OOB
  w.code("111111");           // end of the class
  w.code("0 0001 0 0010");    // export runs 1 and 2
  const Jbig2Bitmap* inputs[] = {&kDots};
  const auto dictionary = decode(header_for(true, true, 2, 2), w.bytes(), inputs);
  ASSERT_TRUE(dictionary.has_value());
  EXPECT_EQ(pictures(dictionary->exported),
            (std::vector<std::vector<std::string>>{rows_of(kArch), {"#.#.###", "....#.#"}}));
}

struct FaultCase {
  std::string_view name;
  std::uint32_t exported;
  std::uint32_t added;
  std::string_view code;
  Jbig2Error error;
};

TEST(SymbolDictionaryHuffman, LimitsAndFaults) {
  const FaultCase cases[] = {
      {"more symbols in a class than declared", 0, 1, "0 10 10", {Jbig2ErrorKind::CodedDataError, 1}},
      {"export count differs",
       2,
       1,
       "0 10 111111 0 0000 | 10000000 | 0 0000 0 0001",
       {Jbig2ErrorKind::CodedDataError, 0}},
      {"export run past the symbols",
       1,
       1,
       "0 10 111111 0 0000 | 10000000 | 0 0010",
       {Jbig2ErrorKind::CodedDataError, 2}},
      {"collective bitmap data missing", 1, 1, "0 10 111111 0 0000", {Jbig2ErrorKind::UnexpectedEof}},
      {"an empty class still reads a BMSIZE", 1, 1, "0 111111", {Jbig2ErrorKind::HuffmanError, 0}},
      {"MMR collective bitmap past the data", 1, 1, "0 10 111111 0 1111", {Jbig2ErrorKind::UnexpectedEof}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    BitWriter w;
    w.code(c.code);
    const auto dictionary = decode(header_for(true, false, c.exported, c.added), w.bytes());
    ASSERT_FALSE(dictionary.has_value());
    EXPECT_EQ(dictionary.error(), c.error);
  }
}

TEST(SymbolDictionaryHuffman, ExportsInputSymbolsAsCopiesWithinOneBitmapArea) {
  // No new symbols: the export runs pick among the inputs only.
  const Jbig2Bitmap* inputs[] = {&kSquare, &kPeak, &kSquare};
  BitWriter w;
  w.code("0 0001 0 0010");  // skip one, export two
  const auto dictionary = decode(header_for(true, false, 2, 0), w.bytes(), inputs);
  ASSERT_TRUE(dictionary.has_value());
  EXPECT_EQ(pictures(dictionary->exported), (std::vector<std::vector<std::string>>{rows_of(kPeak), rows_of(kSquare)}));
  EXPECT_NE(dictionary->exported[1].words.data(), kSquare.words.data());

  // The same huge input listed twice would double its memory with every dictionary.
  const Jbig2Bitmap huge = *Jbig2Bitmap::create(16384, 16384);
  const Jbig2Bitmap* twice[] = {&huge, &huge};
  BitWriter both;
  both.code("0 0000 0 0010");
  EXPECT_EQ(decode(header_for(true, false, 2, 0), both.bytes(), twice).error(),
            (Jbig2Error{Jbig2ErrorKind::LimitError, 0}));
}

TEST(SymbolDictionaryArithmetic, AreaAndClassLimits) {
  // Height 8,192 and width 8,192: exactly 2^26 pixels is allowed, one more column is not.
  const auto area_case = [](std::int32_t width) {
    testing::MqEncoder mq;
    testing::IntegerEncoder iadh, iadw;
    iadh.encode(mq, 8192);
    iadw.encode(mq, width);
    return mq.finish();
  };
  const auto over = decode(header_for(false, false, 0, 1), area_case(8193));
  EXPECT_EQ(over.error(), (Jbig2Error{Jbig2ErrorKind::LimitError, 0}));
  // Empty height classes: SDNUMNEWSYMS + 1,024 of them are allowed, the next fails.
  testing::MqEncoder mq;
  testing::IntegerEncoder iadh, iadw;
  for (int i = 0; i < 1026; ++i) {
    iadh.encode(mq, 0);
    iadw.encode(mq, std::nullopt);
  }
  const auto classes = decode(header_for(false, false, 0, 1), mq.finish());
  EXPECT_EQ(classes.error(), (Jbig2Error{Jbig2ErrorKind::CodedDataError, 4}));
}

TEST(SymbolDictionaryHeader, ReadsFlagsAtPixelsAndCounts) {
  BitWriter w;
  w.u16(0x0002 | (1 << 2) | (3 << 4) | 0x0080 | 0x0100 | 0x0200 | (1 << 10) | 0x1000);  // arithmetic, refagg
  w.byte(static_cast<std::uint8_t>(-2));
  w.byte(static_cast<std::uint8_t>(-1));  // template 1: one AT pixel
  w.u32(3);
  w.u32(4);
  w.byte(0x77);
  const auto header = read_symbol_dictionary_header(w.bytes());
  ASSERT_TRUE(header.has_value());
  EXPECT_TRUE(header->sdrefagg);
  EXPECT_EQ(header->dh_table, 5);
  EXPECT_EQ(header->dw_table, kUserTableSelection);
  EXPECT_EQ(header->bmsize_table, 1);
  EXPECT_EQ(header->agginst_table, kUserTableSelection);
  EXPECT_TRUE(header->context_used);
  EXPECT_TRUE(header->context_retained);
  EXPECT_EQ(header->sdtemplate, 1);
  EXPECT_EQ(header->sdrtemplate, 1);
  EXPECT_EQ(header->at_pixels[0], (AtPixel{-2, -1}));
  EXPECT_EQ(header->sdnumexsyms, 3u);
  EXPECT_EQ(header->sdnumnewsyms, 4u);
  ASSERT_EQ(header->data.size(), 1u);

  BitWriter bad_selection;
  bad_selection.u16(0x0001 | (2 << 2));
  EXPECT_EQ(read_symbol_dictionary_header(bad_selection.bytes()).error(),
            (Jbig2Error{Jbig2ErrorKind::HuffmanError, 1}));
  BitWriter too_many;
  too_many.u16(0x0001);
  too_many.u32(65535);
  too_many.u32(1);
  EXPECT_EQ(read_symbol_dictionary_header(too_many.bytes()).error(), (Jbig2Error{Jbig2ErrorKind::LimitError, 5}));
}

}  // namespace
}  // namespace quirelet::jbig2
