// The symbol dictionary decoding procedure (T.88 6.5): set-up and the height class loop.
#include "quirelet/jbig2/symbol_dictionary.hpp"

#include <algorithm>

#include "quirelet/jbig2/generic_region.hpp"
#include "quirelet/jbig2/refinement_region.hpp"
#include "symbol_dictionary_state.hpp"

namespace quirelet::jbig2 {
namespace {

using detail::SymbolDictionaryState;

// Decodes a symbol dictionary segment into its exported symbols. The entry point sets up one
// SymbolDictionaryState, which the helpers here and in the detail namespace share, fills its
// context states and Huffman tables, then reads height classes until the announced number of new
// symbols is reached. Within a class, heights and widths arrive as running deltas. Each symbol is
// decoded at once, except under Huffman coding without refinement, where just the widths are noted
// and one collective bitmap is split at the end of the class. Export flags follow the last class
// in the same stream, so they are read last.
constexpr auto kCodedData = Jbig2ErrorKind::CodedDataError;

// Empty height classes are allowed, but only so many beyond one per symbol.
constexpr std::uint32_t kSpareHeightClasses = 1024;

// Arithmetic context states: copies of the retained ones, or fresh zeros.
Jbig2Result<void> set_up_contexts(SymbolDictionaryState& state, const RetainedContexts* retained) {
  const SymbolDictionaryHeader& header = state.header;
  const std::size_t generic_size = generic_context_count(header.sdtemplate);
  const std::size_t refinement_size = refinement_context_count(header.sdrtemplate);
  // Both arrays are sized from the templates, whichever of them the coding mode goes on to read.
  if (!header.context_used) {
    state.generic_states.assign(generic_size, 0);
    state.refinement_states.assign(refinement_size, 0);
    return {};
  }
  if (retained == nullptr) return fail(kCodedData, CodedDataDetail::Malformed);
  // States kept under another template are too few for this one; reading past them is not
  // an option, so such a dictionary is refused.
  const bool uses_generic = !header.sdhuff && !header.sdrefagg;
  // Just the states this dictionary will read are checked: generic ones for plain arithmetic
  // coding, refinement ones for refinement or aggregation. Plain Huffman coding reads neither, so
  // any sizes pass.
  if ((uses_generic && retained->generic.size() < generic_size) ||
      (header.sdrefagg && retained->refinement.size() < refinement_size)) {
    return fail(kCodedData, CodedDataDetail::Malformed);
  }
  state.generic_states = retained->generic;
  state.refinement_states = retained->refinement;
  return {};
}

// Fills all four table slots, under arithmetic coding too, because the callers of decode_delta
// dereference a slot before the coding mode is looked at. User tables are handed out in the order
// DH, DW, BMSIZE, AGGINST: if just DW and AGGINST ask for one, DW gets user_tables[0] and AGGINST
// gets user_tables[1]. Surplus user tables are ignored.
Jbig2Result<void> select_tables(SymbolDictionaryState& state, std::span<const SharedHuffmanTable> user_tables) {
  const SymbolDictionaryHeader& header = state.header;
  const std::uint8_t selections[] = {header.dh_table, header.dw_table, header.bmsize_table, header.agginst_table};
  SharedHuffmanTable* slots[] = {&state.dh_table, &state.dw_table, &state.bmsize_table, &state.agginst_table};
  const auto user_count =
      static_cast<std::size_t>(std::count(std::begin(selections), std::end(selections), kUserTableSelection));
  if (user_tables.size() < user_count) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::MissingTable);
  std::size_t next_user = 0;
  for (std::size_t i = 0; i < std::size(selections); ++i) {
    *slots[i] = selections[i] == kUserTableSelection ? user_tables[next_user++]
                                                     : standard_table(state.standard_tables, selections[i]);
  }
  return {};
}

// HCDH or DW: nullopt is OOB.
Jbig2Result<std::optional<std::int32_t>> decode_delta(SymbolDictionaryState& state, const HuffmanTable& table,
                                                      IntegerDecoder& integer) {
  // Only the Huffman branch can return an error; the arithmetic decoder yields a value or OOB.
  if (state.header.sdhuff) return table.decode(state.reader);
  return integer.decode(state.decoder);
}

// REFAGGNINST, which must be at least 1.
Jbig2Result<std::uint32_t> decode_instance_count(SymbolDictionaryState& state) {
  const auto count = decode_delta(state, *state.agginst_table, state.iaai);
  if (!count) return std::unexpected(count.error());
  if (!*count) return fail(kCodedData, CodedDataDetail::UnexpectedOob);
  // The value is signed, so zero and negatives must be refused before the cast, which would turn
  // -1 into 4294967295 instances.
  if (**count <= 0) return fail(kCodedData, CodedDataDetail::Malformed);
  return static_cast<std::uint32_t>(**count);
}

// One symbol of the current height class, `width` wide.
Jbig2Result<void> decode_symbol(SymbolDictionaryState& state, std::uint32_t width) {
  const SymbolDictionaryHeader& header = state.header;
  // The noted widths also drive symbols_decoded() in this mode, since new_symbols does not grow
  // until the class ends.
  if (header.sdhuff && !header.sdrefagg) {
    state.new_symbol_widths.push_back(width);  // its pixels come with the class's collective bitmap
    return {};
  }
  if (!header.sdrefagg) {
    auto bitmap = Jbig2Bitmap::create(width, state.class_height);
    if (!bitmap) return std::unexpected(bitmap.error());
    // The decoder and the generic states run on from symbol to symbol, so symbols must be decoded
    // strictly in stream order.
    decode_generic_arith(*bitmap, state.decoder, state.generic_states, header.sdtemplate, false, header.at_pixels);
    state.add_new_symbol(std::move(*bitmap));
    return {};
  }
  const auto instances = decode_instance_count(state);
  if (!instances) return std::unexpected(instances.error());
  // A count of 1 has a shorter coding of its own, with one symbol ID and two offsets; larger
  // counts are coded as a small text region.
  auto bitmap = *instances == 1 ? detail::decode_refined_symbol(state, width)
                                : detail::decode_aggregate_symbol(state, width, *instances);
  if (!bitmap) return std::unexpected(bitmap.error());
  state.add_new_symbol(std::move(*bitmap));
  return {};
}

// The symbols of one height class, up to the OOB that ends it.
Jbig2Result<void> decode_height_class(SymbolDictionaryState& state) {
  const auto height_delta = decode_delta(state, *state.dh_table, state.iadh);
  if (!height_delta) return std::unexpected(height_delta.error());
  if (!*height_delta) return fail(kCodedData, CodedDataDetail::UnexpectedOob);
  // The delta is relative to the previous class, or to 0 for the first. After height 12, a delta
  // of 3 gives 15, while -13 gives -1 and fails. The sum is taken in 64 bits so that it cannot
  // wrap before the range check.
  const std::int64_t height = std::int64_t{state.class_height} + **height_delta;
  if (height < 0 || height > UINT32_MAX) return fail(Jbig2ErrorKind::LimitError, 0);
  state.class_height = static_cast<std::uint32_t>(height);
  state.total_width = 0;
  // decode_collective_bitmap starts at this index, so it must be taken before the first width of
  // the class is added.
  state.first_symbol_of_class = state.symbols_decoded();

  // Widths start again from 0 in each class: deltas 5, 2, -1 give widths 5, 7, 6 and a total width
  // of 18.
  std::uint32_t symbol_width = 0;
  for (;;) {
    const auto width_delta = decode_delta(state, *state.dw_table, state.iadw);
    if (!width_delta) return std::unexpected(width_delta.error());
    if (!*width_delta) break;  // OOB ends the class
    // Tested after OOB, so the last class must still be closed by its OOB; another width in that
    // place fails here.
    if (state.symbols_decoded() >= state.header.sdnumnewsyms) return fail(kCodedData, CodedDataDetail::TooManySymbols);
    const std::int64_t width = std::int64_t{symbol_width} + **width_delta;
    if (width < 0 || width > UINT32_MAX) return fail(Jbig2ErrorKind::LimitError, 0);
    symbol_width = static_cast<std::uint32_t>(width);
    const std::uint64_t total_width = std::uint64_t{state.total_width} + symbol_width;
    if (total_width > UINT32_MAX) return fail(Jbig2ErrorKind::LimitError, 0);
    state.total_width = static_cast<std::uint32_t>(total_width);
    // Both factors are below 2^32, so the product fits 64 bits; the sum saturates.
    const std::uint64_t area = std::uint64_t{symbol_width} * state.class_height;
    state.total_area =
        std::min(state.total_area + std::min(area, detail::kMaxDictionaryArea + 1), detail::kMaxDictionaryArea + 1);
    // Tested before decode_symbol creates a bitmap. A total of exactly kMaxDictionaryArea passes.
    // For a collective bitmap, total width times class height equals the sum of the class's symbol
    // areas, so this budget covers it as well.
    if (state.total_area > detail::kMaxDictionaryArea) return fail(Jbig2ErrorKind::LimitError, 0);
    const auto decoded = decode_symbol(state, symbol_width);
    if (!decoded) return std::unexpected(decoded.error());
  }
  if (state.header.sdhuff && !state.header.sdrefagg) return detail::decode_collective_bitmap(state);
  return {};
}

}  // namespace

namespace detail {

// Serves values for which OOB has no meaning, such as the collective bitmap size and the
// refinement offsets.
Jbig2Result<std::int32_t> required_huffman_value(const HuffmanTable& table, Jbig2Reader& reader) {
  const auto value = table.decode(reader);
  if (!value) return std::unexpected(value.error());
  if (!*value) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::UnexpectedOob);
  return **value;
}

}  // namespace detail

Jbig2Result<SymbolDictionary> decode_symbol_dictionary(const SymbolDictionaryHeader& header, SymbolList input_symbols,
                                                       std::span<const SharedHuffmanTable> user_tables,
                                                       StandardHuffmanTables& standard_tables,
                                                       const RetainedContexts* retained) {
  // The state keeps a reference to the header and to the standard tables, so both must outlive it.
  SymbolDictionaryState state(header, input_symbols, standard_tables);
  if (const auto contexts = set_up_contexts(state, retained); !contexts) return std::unexpected(contexts.error());
  if (const auto tables = select_tables(state, user_tables); !tables) return std::unexpected(tables.error());
  // Aggregates point into the new symbols, so the list must never move.
  state.new_symbols.reserve(header.sdnumnewsyms);
  if (header.sdrefagg) {
    // The inputs come first and add_new_symbol appends each finished symbol, so positions in this
    // list are the symbol IDs that aggregates use.
    state.symbol_refs.reserve(input_symbols.size() + header.sdnumnewsyms);
    state.symbol_refs.assign(input_symbols.begin(), input_symbols.end());
  }
  if (header.sdhuff && !header.sdrefagg) state.new_symbol_widths.reserve(header.sdnumnewsyms);

  // An empty class adds no symbol, so the loop needs a bound of its own. With 10 new symbols, 1034
  // classes may be read and the next one fails.
  std::uint64_t classes_left = std::uint64_t{header.sdnumnewsyms} + kSpareHeightClasses;
  while (state.symbols_decoded() < header.sdnumnewsyms) {
    if (classes_left-- == 0) return fail(kCodedData, CodedDataDetail::Malformed);
    const auto decoded = decode_height_class(state);
    if (!decoded) return std::unexpected(decoded.error());
  }

  auto exported = detail::collect_exported_symbols(state);
  if (!exported) return std::unexpected(exported.error());
  SymbolDictionary dictionary;
  dictionary.exported = std::move(*exported);
  // The states are moved out as the decoded symbols left them, for a later dictionary to start
  // from. This must stay after all symbol decoding.
  if (header.context_retained) {
    dictionary.retained = RetainedContexts{std::move(state.generic_states), std::move(state.refinement_states)};
  }
  return dictionary;
}

}  // namespace quirelet::jbig2
