#pragma once
// Text regions (T.88 6.4 and 7.4.3): the segment header with its symbol ID Huffman table,
// and the decoding that draws symbol instances into a region bitmap. Symbol dictionaries
// with refinement/aggregate coding run the same instance loop for their aggregate symbols.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "quirelet/jbig2/bitmap.hpp"
#include "quirelet/jbig2/error.hpp"
#include "quirelet/jbig2/huffman_table.hpp"
#include "quirelet/jbig2/integer_decoder.hpp"
#include "quirelet/jbig2/mq_decoder.hpp"
#include "quirelet/jbig2/reader.hpp"
#include "quirelet/jbig2/region.hpp"

namespace quirelet::jbig2 {

// REFCORNER with its coded values.
enum class ReferenceCorner : std::uint8_t { BottomLeft = 0, TopLeft = 1, BottomRight = 2, TopRight = 3 };

// The Huffman table selections of a text region (T.88 7.4.3.1.2), as coded; not validated
// here: select_text_region_tables refuses the invalid ones.
struct TextRegionHuffmanSelections {
  std::uint8_t fs = 0;
  std::uint8_t ds = 0;
  std::uint8_t dt = 0;
  std::uint8_t rdw = 0;
  std::uint8_t rdh = 0;
  std::uint8_t rdx = 0;
  std::uint8_t rdy = 0;
  std::uint8_t rsize = 0;
};

// Most instances a text region may declare.
inline constexpr std::uint32_t kMaxTextRegionInstances = 10000;

struct TextRegionHeader {
  // (SBRATX1, SBRATY1), (SBRATX2, SBRATY2); both (0, 0) when the header carries none.
  std::array<AtPixel, 2> refinement_at_pixels{};
  bool has_refinement_at_pixels = false;
  // The bytes after the header to the end of the segment data (borrowed).
  std::span<const std::uint8_t> coded_data;
  // The symbol ID table; set exactly when sbhuff is.
  SharedHuffmanTable symbol_id_table;
  RegionSegmentInfo region;
  std::uint32_t sbnuminstances = 0;
  bool sbhuff = false;
  bool sbrefine = false;
  bool transposed = false;
  bool sbdefpixel = false;
  std::uint8_t sbrtemplate = 0;
  ReferenceCorner refcorner = ReferenceCorner::BottomLeft;
  CombinationOperator sbcombop = CombinationOperator::Or;         // Or, And, Xor or Xnor
  std::uint8_t logsbstrips = 0;                                   // 0-3
  std::int8_t sbdsoffset = 0;                                     // -16..15
  std::optional<TextRegionHuffmanSelections> huffman_selections;  // set exactly when sbhuff is
};

// Reads a text region segment's data header from the reader's position, given the number of
// symbols the referred-to dictionaries export. The reader ends where the coded data starts.
// Short data: UnexpectedEof; bad region flags: RegionError 0; symbol ID table faults:
// HuffmanError 0 or 3, or the table builder's error.
[[nodiscard]] Jbig2Result<TextRegionHeader> read_text_region_header(Jbig2Reader& reader, std::uint32_t sbnumsyms);

// The run-length coded symbol ID table (T.88 7.4.3.1.7) at the reader's bit position; the
// reader ends on the byte boundary after it.
[[nodiscard]] Jbig2Result<SharedHuffmanTable> read_symbol_id_table(Jbig2Reader& reader, std::uint32_t sbnumsyms);

// The nine tables a Huffman-coded text region reads with.
struct TextRegionTables {
  SharedHuffmanTable fs;
  SharedHuffmanTable ds;
  SharedHuffmanTable dt;
  SharedHuffmanTable rdw;
  SharedHuffmanTable rdh;
  SharedHuffmanTable rdx;
  SharedHuffmanTable rdy;
  SharedHuffmanTable rsize;
  SharedHuffmanTable symbol_id;
};

// Resolves the selections in the order FS, DS, DT, RDW, RDH, RDX, RDY, RSIZE; each "user
// table" selection takes the next of `user_tables`. No selections or a selection of 2 where
// none is allowed: HuffmanError 1; user tables used up or no symbol ID table: HuffmanError 2.
[[nodiscard]] Jbig2Result<TextRegionTables> select_text_region_tables(const TextRegionHeader& header,
                                                                      std::span<const SharedHuffmanTable> user_tables,
                                                                      StandardHuffmanTables& standard_tables);

// Coding state of a Huffman-coded instance loop: the reader over the coded data (advanced as
// values are read) and the tables. Both are borrowed.
struct HuffmanTextRegionCoder {
  Jbig2Reader* reader = nullptr;
  const TextRegionTables* tables = nullptr;
};

// Coding state of an arithmetic instance loop, borrowed: the decoder, the integer decoders
// and the refinement context states, which carry over from one refined instance to the next.
struct ArithmeticTextRegionCoder {
  MqDecoder* decoder = nullptr;
  TextRegionDecoders* decoders = nullptr;
  std::span<std::uint8_t> refinement_states;
};

using TextRegionCoder = std::variant<HuffmanTextRegionCoder, ArithmeticTextRegionCoder>;

// SBSYMS: references to the symbols, in order; they must outlive the call.
using SymbolList = std::span<const Jbig2Bitmap* const>;

// The strip and instance loop (T.88 6.4.5) into `target`. Instances drawn before a failure
// stay in the target.
[[nodiscard]] Jbig2Result<void> decode_symbol_instances(TextRegionCoder& coder, SymbolList symbols,
                                                        const TextRegionHeader& header, Jbig2Bitmap& target);

// Sets up the coder for the header (tables, or an MQ decoder with fresh integer decoders and
// the context buffer cleared to the refinement template's size) and draws into `target`.
[[nodiscard]] Jbig2Result<void> decode_text_region(const TextRegionHeader& header, SymbolList symbols,
                                                   std::span<const SharedHuffmanTable> user_tables,
                                                   StandardHuffmanTables& standard_tables, Jbig2Bitmap& target,
                                                   std::vector<std::uint8_t>& context_buffer);

// Makes the region bitmap (SBDEFPIXEL everywhere; LimitError 0 beyond the limits), decodes
// into it and returns it at the region's place with the external operator.
[[nodiscard]] Jbig2Result<DecodedRegion> decode_text_region_segment(const TextRegionHeader& header, SymbolList symbols,
                                                                    std::span<const SharedHuffmanTable> user_tables,
                                                                    StandardHuffmanTables& standard_tables,
                                                                    std::vector<std::uint8_t>& context_buffer);

// SBSYMCODELEN for a symbol count: 0 for 0 or 1 symbols, else ceil(log2(count)).
[[nodiscard]] std::uint32_t symbol_code_length(std::uint64_t symbol_count) noexcept;

}  // namespace quirelet::jbig2
