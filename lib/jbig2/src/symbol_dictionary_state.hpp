#pragma once
// The working state of one symbol dictionary decoding, shared by the height class loop, the
// refinement/aggregate coding of symbols, the collective bitmaps and the export runs.
#include <memory>
#include <optional>
#include <vector>

#include "quirelet/jbig2/integer_decoder.hpp"
#include "quirelet/jbig2/mq_decoder.hpp"
#include "quirelet/jbig2/reader.hpp"
#include "quirelet/jbig2/symbol_dictionary.hpp"

namespace quirelet::jbig2::detail {

// Total pixels of all new symbols of one dictionary.
inline constexpr std::uint64_t kMaxDictionaryArea = std::uint64_t{1} << 26;

struct SymbolDictionaryState {
  SymbolDictionaryState(const SymbolDictionaryHeader& h, SymbolList inputs, StandardHuffmanTables& standard)
      : header(h), decoder(h.data), reader(h.data), input_symbols(inputs), standard_tables(standard) {}

  const SymbolDictionaryHeader& header;
  MqDecoder decoder;
  Jbig2Reader reader;  // Huffman coding reads through this
  IntegerDecoder iadh;
  IntegerDecoder iadw;
  IntegerDecoder iaex;
  IntegerDecoder iaai;
  std::vector<std::uint8_t> generic_states;
  std::vector<std::uint8_t> refinement_states;
  // Made on the first refinement/aggregate-coded symbol of arithmetic coding.
  std::unique_ptr<TextRegionDecoders> text_decoders;
  // The symbol ID table of Huffman aggregates, made on the first one.
  SharedHuffmanTable aggregate_symbol_ids;
  SymbolList input_symbols;
  std::vector<Jbig2Bitmap> new_symbols;  // reserved up front: pointers into it stay valid
  // SBSYMS of aggregates: the inputs followed by the new symbols, kept as symbols arrive.
  std::vector<const Jbig2Bitmap*> symbol_refs;
  std::vector<std::uint32_t> new_symbol_widths;
  SharedHuffmanTable dh_table;
  SharedHuffmanTable dw_table;
  SharedHuffmanTable bmsize_table;
  SharedHuffmanTable agginst_table;
  StandardHuffmanTables& standard_tables;
  std::uint64_t total_area = 0;
  std::uint32_t first_symbol_of_class = 0;  // HCFIRSTSYM
  std::uint32_t total_width = 0;            // TOTWIDTH
  std::uint32_t class_height = 0;           // HCHEIGHT

  [[nodiscard]] std::uint32_t symbols_decoded() const noexcept {
    return static_cast<std::uint32_t>(header.sdhuff && !header.sdrefagg ? new_symbol_widths.size()
                                                                        : new_symbols.size());
  }
  // SDNUMINSYMS + SDNUMNEWSYMS.
  [[nodiscard]] std::uint64_t all_symbol_count() const noexcept {
    return std::uint64_t{input_symbols.size()} + header.sdnumnewsyms;
  }
  // Symbol `index` of the inputs followed by the new symbols, or null when it does not exist.
  [[nodiscard]] const Jbig2Bitmap* symbol(std::uint64_t index) const noexcept {
    if (index < input_symbols.size()) return input_symbols[index];
    index -= input_symbols.size();
    return index < new_symbols.size() ? &new_symbols[index] : nullptr;
  }
  void add_new_symbol(Jbig2Bitmap bitmap) {
    new_symbols.push_back(std::move(bitmap));
    if (header.sdrefagg) symbol_refs.push_back(&new_symbols.back());
  }
  TextRegionDecoders& arithmetic_text_decoders() {
    if (!text_decoders) text_decoders = std::make_unique<TextRegionDecoders>(symbol_code_length(all_symbol_count()));
    return *text_decoders;
  }
};

// One symbol coded by refinement (REFAGGNINST = 1) or aggregation (more instances).
[[nodiscard]] Jbig2Result<Jbig2Bitmap> decode_refined_symbol(SymbolDictionaryState& state, std::uint32_t width);
[[nodiscard]] Jbig2Result<Jbig2Bitmap> decode_aggregate_symbol(SymbolDictionaryState& state, std::uint32_t width,
                                                               std::uint32_t instances);

// The collective bitmap at the end of a Huffman height class, split into its symbols.
[[nodiscard]] Jbig2Result<void> decode_collective_bitmap(SymbolDictionaryState& state);

// The exported symbols (T.88 6.5.10), copies of inputs and new symbols.
[[nodiscard]] Jbig2Result<std::vector<Jbig2Bitmap>> collect_exported_symbols(SymbolDictionaryState& state);

// A Huffman value that must be present: OOB fails with HuffmanError 3.
[[nodiscard]] Jbig2Result<std::int32_t> required_huffman_value(const HuffmanTable& table, Jbig2Reader& reader);

}  // namespace quirelet::jbig2::detail
