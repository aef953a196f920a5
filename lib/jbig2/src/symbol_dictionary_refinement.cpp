// Symbols coded by refinement of one earlier symbol or by aggregation of several
// (T.88 6.5.8.2).
#include <algorithm>

#include "quirelet/jbig2/refinement_region.hpp"
#include "symbol_dictionary_state.hpp"

namespace quirelet::jbig2::detail {
namespace {

// Decodes symbols that are built from earlier ones. A single refinement reads a symbol ID and two
// offsets, then refines that symbol's bitmap; an aggregate is decoded as a small text region whose
// symbols are the inputs and the new symbols finished so far. Both paths use the refinement states
// held in the shared dictionary state, and the arithmetic forms also share its decoder and integer
// decoders, so what is learned on one symbol carries over to the next.
constexpr auto kCodedData = Jbig2ErrorKind::CodedDataError;

// RDX or RDY of a single refinement: table B.15 under Huffman coding, else `integer`.
Jbig2Result<std::int32_t> decode_offset(SymbolDictionaryState& state, IntegerDecoder TextRegionDecoders::* integer) {
  if (state.header.sdhuff) return required_huffman_value(*standard_table(state.standard_tables, 15), state.reader);
  const auto value = (state.arithmetic_text_decoders().*integer).decode(state.decoder);
  if (!value) return fail(kCodedData, CodedDataDetail::UnexpectedOob);
  return *value;
}

// The symbol ID of a single refinement: raw bits under Huffman coding, IAID otherwise.
Jbig2Result<std::uint32_t> decode_reference_id(SymbolDictionaryState& state) {
  // The length counts all new symbols, including those still to be decoded, so it is the same for
  // the whole dictionary: 3 inputs and 5 new symbols give 3 bits.
  const std::uint32_t code_length = symbol_code_length(state.all_symbol_count());
  if (!state.header.sdhuff) return state.arithmetic_text_decoders().iaid.decode(state.decoder);
  // With a single symbol in total the computed length is 0, yet one bit is still read.
  const auto bits = state.reader.read_bits(std::max<std::uint32_t>(1, code_length));
  if (!bits) return fail(Jbig2ErrorKind::UnexpectedEof);
  return *bits;
}

// The code of symbol i is i in SBSYMCODELEN bits.
Jbig2Result<SharedHuffmanTable> aggregate_symbol_id_table(SymbolDictionaryState& state) {
  // The total symbol count is fixed by the header, so one table serves every aggregate of the
  // dictionary.
  if (state.aggregate_symbol_ids) return state.aggregate_symbol_ids;
  const std::uint64_t count = state.all_symbol_count();
  const auto code_length = static_cast<std::uint8_t>(symbol_code_length(count));
  std::vector<HuffmanLine> lines(count);
  // With 5 symbols in total the length is 3, and symbol 3 has the code 011.
  for (std::uint64_t i = 0; i < count; ++i) lines[i] = {static_cast<std::int32_t>(i), code_length, 0};
  auto table = HuffmanTable::build(lines);
  if (!table) return std::unexpected(table.error());
  state.aggregate_symbol_ids = *table;
  return state.aggregate_symbol_ids;
}

}  // namespace

Jbig2Result<Jbig2Bitmap> decode_refined_symbol(SymbolDictionaryState& state, std::uint32_t width) {
  const SymbolDictionaryHeader& header = state.header;
  const auto id = decode_reference_id(state);
  if (!id) return std::unexpected(id.error());
  const auto dx = decode_offset(state, &TextRegionDecoders::iardx);
  if (!dx) return std::unexpected(dx.error());
  const auto dy = decode_offset(state, &TextRegionDecoders::iardy);
  if (!dy) return std::unexpected(dy.error());
  const Jbig2Bitmap* reference = state.symbol(*id);
  // An ID can name a symbol that is not decoded yet, as the code length covers those too; symbol()
  // returns null for it.
  if (reference == nullptr) return fail(kCodedData, CodedDataDetail::SymbolOutOfRange);
  auto bitmap = Jbig2Bitmap::create(width, state.class_height);
  if (!bitmap) return std::unexpected(bitmap.error());

  if (!header.sdhuff) {
    // The bitmap is read straight from the dictionary's own arithmetic stream, with no size or
    // alignment in between.
    decode_generic_refinement(state.decoder, state.refinement_states, *bitmap, *reference, *dx, *dy, header.sdrtemplate,
                              header.refinement_at_pixels, false);
    return bitmap;
  }
  const auto size = required_huffman_value(*standard_table(state.standard_tables, 1), state.reader);
  if (!size) return std::unexpected(size.error());
  // The refinement data starts on a byte boundary. Reading exactly the given number of bytes
  // leaves the reader at the next Huffman code.
  state.reader.align();
  // Must come before the cast, which would turn a negative size into a huge one.
  if (*size < 0) return fail(Jbig2ErrorKind::UnexpectedEof);
  const auto data = state.reader.read_bytes(static_cast<std::size_t>(*size));
  if (!data) return fail(Jbig2ErrorKind::UnexpectedEof);
  // A decoder of its own over exactly these bytes; the refinement states carry on.
  MqDecoder decoder(*data);
  decode_generic_refinement(decoder, state.refinement_states, *bitmap, *reference, *dx, *dy, header.sdrtemplate,
                            header.refinement_at_pixels, false);
  return bitmap;
}

Jbig2Result<Jbig2Bitmap> decode_aggregate_symbol(SymbolDictionaryState& state, std::uint32_t width,
                                                 std::uint32_t instances) {
  const SymbolDictionaryHeader& header = state.header;
  // T.88 Table 17: the text region parameters of an aggregate symbol.
  TextRegionHeader region;
  region.region.width = width;
  region.region.height = state.class_height;
  region.sbhuff = header.sdhuff;
  region.sbrefine = true;
  region.sbnuminstances = instances;
  region.sbrtemplate = header.sdrtemplate;
  region.refcorner = ReferenceCorner::TopLeft;
  region.sbcombop = CombinationOperator::Or;
  region.refinement_at_pixels = header.refinement_at_pixels;
  // Matches the header reader, which reads these pixels for template 0 alone.
  region.has_refinement_at_pixels = header.sdrtemplate == 0;

  // Holds the inputs and the finished symbols. The symbol being built is added after this function
  // returns, so an aggregate cannot refer to itself or to a later symbol: such an ID is past the
  // end of the list and fails in the instance loop.
  const SymbolList symbols = state.symbol_refs;
  auto bitmap = Jbig2Bitmap::create(width, state.class_height);
  if (!bitmap) return std::unexpected(bitmap.error());

  if (header.sdhuff) {
    // B.6, B.8, B.11, B.15 four times and B.1.
    region.huffman_selections = TextRegionHuffmanSelections{0, 0, 0, 1, 1, 1, 1, 0};
    auto ids = aggregate_symbol_id_table(state);
    if (!ids) return std::unexpected(ids.error());
    region.symbol_id_table = std::move(*ids);
    // No user tables are passed, because the selections above name standard tables only.
    const auto tables = select_text_region_tables(region, {}, state.standard_tables);
    if (!tables) return std::unexpected(tables.error());
    TextRegionCoder coder = HuffmanTextRegionCoder{&state.reader, &*tables};
    const auto decoded = decode_symbol_instances(coder, symbols, region, *bitmap);
    if (!decoded) return std::unexpected(decoded.error());
    return bitmap;
  }
  // Uses the same integer decoders as single refinements, so their statistics run on across both
  // kinds of symbol.
  TextRegionCoder coder =
      ArithmeticTextRegionCoder{&state.decoder, &state.arithmetic_text_decoders(), state.refinement_states};
  const auto decoded = decode_symbol_instances(coder, symbols, region, *bitmap);
  if (!decoded) return std::unexpected(decoded.error());
  return bitmap;
}

}  // namespace quirelet::jbig2::detail
