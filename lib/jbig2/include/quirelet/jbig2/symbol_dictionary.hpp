#pragma once
// Symbol dictionaries (T.88 6.5 and 7.4.2): the segment's data header and the decoding of
// the symbols it exports, in all four coding modes (arithmetic or Huffman, each with or
// without refinement/aggregate coding), with contexts handed from one dictionary to a later.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/jbig2/bitmap.hpp"
#include "quirelet/jbig2/error.hpp"
#include "quirelet/jbig2/huffman_table.hpp"
#include "quirelet/jbig2/region.hpp"
#include "quirelet/jbig2/text_region.hpp"

namespace quirelet::jbig2 {

// A table selection of the header: the number of a standard table (B.1 to B.5), or
// kUserTableSelection for the next table of the referred-to Tables segments.
inline constexpr std::uint8_t kUserTableSelection = 0;

// Exported plus new symbols of one dictionary stay below this.
inline constexpr std::uint32_t kMaxDictionarySymbols = 65536;

struct SymbolDictionaryHeader {
  // (x1, y1), (x2, y2): read when SDREFAGG is set and SDRTEMPLATE is 0, else (0, 0).
  std::array<AtPixel, 2> refinement_at_pixels{};
  std::span<const std::uint8_t> data;  // the coded data after the header fields (borrowed)
  AtPixels at_pixels{};                // SDAT; read when SDHUFF is 0, else all (0, 0)
  std::uint32_t sdnumexsyms = 0;
  std::uint32_t sdnumnewsyms = 0;
  bool sdhuff = false;
  bool sdrefagg = false;
  bool context_used = false;       // start from the last referred-to dictionary's contexts
  bool context_retained = false;   // hand this dictionary's contexts to a later one
  std::uint8_t sdrtemplate = 0;    // 0 or 1
  std::uint8_t sdtemplate = 0;     // 0-3
  std::uint8_t dh_table = 4;       // B.4, B.5 or user
  std::uint8_t dw_table = 2;       // B.2, B.3 or user
  std::uint8_t bmsize_table = 1;   // B.1 or user
  std::uint8_t agginst_table = 1;  // B.1 or user
};

// Reads the data header of a symbol dictionary segment (T.88 7.4.2.1). Short data:
// UnexpectedEof; a DH or DW selection of 2: HuffmanError 1; a bad AT pixel: TemplateError 1;
// SDNUMEXSYMS + SDNUMNEWSYMS of 65,536 or more: LimitError 5. Borrows `data`.
[[nodiscard]] Jbig2Result<SymbolDictionaryHeader> read_symbol_dictionary_header(std::span<const std::uint8_t> data);

// The arithmetic context states a dictionary keeps for a later one.
struct RetainedContexts {
  std::vector<std::uint8_t> generic;
  std::vector<std::uint8_t> refinement;
};

struct SymbolDictionary {
  // Exactly SDNUMEXSYMS bitmaps, copies independent of the input dictionaries.
  std::vector<Jbig2Bitmap> exported;
  // Set exactly when the header's context-retained flag is.
  std::optional<RetainedContexts> retained;
};

// Decodes one dictionary. `input_symbols` are the exported symbols of the referred-to
// dictionaries in referred-to order; `user_tables` the tables of the referred-to Tables
// segments in order; `retained` the contexts of the last referred-to dictionary when it kept
// them (required when the header's context-used flag is set: CodedDataError 4).
[[nodiscard]] Jbig2Result<SymbolDictionary> decode_symbol_dictionary(const SymbolDictionaryHeader& header,
                                                                     SymbolList input_symbols,
                                                                     std::span<const SharedHuffmanTable> user_tables,
                                                                     StandardHuffmanTables& standard_tables,
                                                                     const RetainedContexts* retained);

}  // namespace quirelet::jbig2
