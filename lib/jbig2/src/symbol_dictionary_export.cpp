// The collective bitmaps of Huffman height classes (T.88 6.5.9) and the export runs that
// pick a dictionary's exported symbols (T.88 6.5.10).
#include <limits>

#include "quirelet/jbig2/mmr.hpp"
#include "symbol_dictionary_state.hpp"

namespace quirelet::jbig2::detail {
namespace {

constexpr auto kCodedData = Jbig2ErrorKind::CodedDataError;

// Uncompressed rows of ceil(width / 8) bytes each, most significant bit first.
Jbig2Result<void> read_uncompressed_rows(Jbig2Reader& reader, Jbig2Bitmap& bitmap) {
  const std::size_t row_bytes = (std::size_t{bitmap.width} + 7) / 8;
  const std::uint32_t padding = bitmap.width % 32;
  const std::uint32_t last_mask = padding == 0 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> padding);
  for (std::uint32_t y = 0; y < bitmap.height; ++y) {
    const auto bytes = reader.read_bytes(row_bytes);
    if (!bytes) return fail(Jbig2ErrorKind::UnexpectedEof);
    std::uint32_t* row = bitmap.row(y);
    for (std::size_t i = 0; i < bytes->size(); ++i) row[i / 4] |= std::uint32_t{(*bytes)[i]} << (24 - 8 * (i % 4));
    if (bitmap.stride > 0) row[bitmap.stride - 1] &= last_mask;
  }
  return {};
}

// The collective bitmap of the class: uncompressed (BMSIZE 0) or MMR coded.
Jbig2Result<Jbig2Bitmap> read_collective_bitmap(SymbolDictionaryState& state) {
  const auto size = required_huffman_value(*state.bmsize_table, state.reader);
  if (!size) return std::unexpected(size.error());
  if (*size < 0) return fail(Jbig2ErrorKind::LimitError, 0);
  state.reader.align();
  if (*size == 0) {
    auto bitmap = Jbig2Bitmap::create(state.total_width, state.class_height);
    if (!bitmap) return std::unexpected(bitmap.error());
    const auto read = read_uncompressed_rows(state.reader, *bitmap);
    if (!read) return std::unexpected(read.error());
    return bitmap;
  }
  const auto data = state.reader.read_bytes(static_cast<std::size_t>(*size));
  if (!data) return fail(Jbig2ErrorKind::UnexpectedEof);
  auto bitmap = Jbig2Bitmap::create(state.total_width, state.class_height);
  if (!bitmap) return std::unexpected(bitmap.error());
  const auto decoded = decode_mmr_bitmap(*bitmap, *data);
  if (!decoded) return std::unexpected(decoded.error());
  return bitmap;
}

// Symbol `index` of the inputs followed by the new symbols, as a copy.
Jbig2Result<Jbig2Bitmap> copy_symbol(const SymbolDictionaryState& state, std::uint64_t index) {
  const Jbig2Bitmap* symbol = state.symbol(index);
  if (symbol == nullptr) return fail(kCodedData, CodedDataDetail::SymbolOutOfRange);
  return *symbol;
}

}  // namespace

Jbig2Result<void> decode_collective_bitmap(SymbolDictionaryState& state) {
  const auto collective = read_collective_bitmap(state);
  if (!collective) return std::unexpected(collective.error());
  std::uint32_t x = 0;
  for (std::size_t i = state.first_symbol_of_class; i < state.new_symbol_widths.size(); ++i) {
    const std::uint32_t width = state.new_symbol_widths[i];
    auto symbol = Jbig2Bitmap::create(width, state.class_height);
    if (!symbol) return std::unexpected(symbol.error());
    // Placing the collective bitmap at -x copies its columns x .. x + width - 1.
    if (x <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
      symbol->combine(*collective, -static_cast<std::int32_t>(x), 0, CombinationOperator::Or);
    }
    state.add_new_symbol(std::move(*symbol));
    if (x > std::numeric_limits<std::uint32_t>::max() - width) return fail(Jbig2ErrorKind::LimitError, 4);
    x += width;
  }
  return {};
}

Jbig2Result<std::vector<Jbig2Bitmap>> collect_exported_symbols(SymbolDictionaryState& state) {
  const SymbolDictionaryHeader& header = state.header;
  const std::uint64_t total = state.all_symbol_count();
  std::vector<Jbig2Bitmap> exported;
  exported.reserve(header.sdnumexsyms);
  std::uint64_t exported_count = 0;
  std::uint64_t exported_area = 0;
  std::uint64_t runs_left = 2 * total + 1025;
  std::uint64_t index = 0;
  bool exporting = false;
  while (index < total) {
    if (runs_left-- == 0) return fail(kCodedData, CodedDataDetail::Malformed);
    std::optional<std::int32_t> run;
    if (header.sdhuff) {
      const auto decoded = standard_table(state.standard_tables, 1)->decode(state.reader);
      if (!decoded) return std::unexpected(decoded.error());
      run = *decoded;
    } else {
      run = state.iaex.decode(state.decoder);
    }
    if (!run) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::UnexpectedOob);
    if (*run < 0) return fail(Jbig2ErrorKind::HuffmanError, HuffmanDetail::InvalidCode);
    const std::uint64_t end = index + static_cast<std::uint64_t>(*run);
    if (end > std::numeric_limits<std::uint32_t>::max()) return fail(Jbig2ErrorKind::LimitError, 4);
    if (end > total) return fail(kCodedData, CodedDataDetail::SymbolOutOfRange);
    if (exporting) {
      for (std::uint64_t i = index; i < end; ++i) {
        // Past SDNUMEXSYMS the count can only end in a mismatch: count, but copy no more.
        if (exported_count++ >= header.sdnumexsyms) {
          if (state.symbol(i) == nullptr) return fail(kCodedData, CodedDataDetail::SymbolOutOfRange);
          continue;
        }
        auto copy = copy_symbol(state, i);
        if (!copy) return std::unexpected(copy.error());
        // Exports are copies, so one large input symbol listed many times over would
        // multiply; the copies of one dictionary together stay within one bitmap's area.
        exported_area += std::uint64_t{copy->width} * copy->height;
        if (exported_area > kMaxBitmapPixels) return fail(Jbig2ErrorKind::LimitError, 0);
        exported.push_back(std::move(*copy));
      }
    }
    index = end;
    exporting = !exporting;
  }
  if (exported_count != header.sdnumexsyms) return fail(kCodedData, CodedDataDetail::ExportCountMismatch);
  return exported;
}

}  // namespace quirelet::jbig2::detail
