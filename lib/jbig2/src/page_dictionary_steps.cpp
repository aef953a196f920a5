// The page walk's handling of symbol dictionaries, text regions, pattern dictionaries and
// halftone regions: gathering what their referred-to segments hold, then decoding.
#include <memory>
#include <vector>

#include "page_steps.hpp"
#include "quirelet/jbig2/halftone_region.hpp"
#include "quirelet/jbig2/pattern_dictionary.hpp"
#include "quirelet/jbig2/symbol_dictionary.hpp"
#include "quirelet/jbig2/text_region.hpp"

namespace quirelet::jbig2 {
namespace {

// Referring to the same dictionary over and over would make the symbol list as long as the
// header allows; no real stream comes near this many symbols.
constexpr std::uint64_t kMaxGatheredSymbols = std::uint64_t{1} << 20;

// The symbols and user tables a symbol dictionary or text region takes from its referred-to
// segments, in referred-to order.
struct Gathered {
  // Borrowed pointers into the exported bitmaps of stored dictionaries, which must outlive this
  // struct. The dictionaries sit behind shared pointers, so growth of the context's list does not
  // move them.
  std::vector<const Jbig2Bitmap*> symbols;
  std::vector<SharedHuffmanTable> tables;
  // Stays null unless the last referred-to segment is a symbol dictionary that retained its
  // contexts.
  const RetainedContexts* last_retained = nullptr;
};

// Works in two passes: the first counts symbols and collects tables, the second collects symbol
// pointers. Segment numbers found in neither list are ignored.
Jbig2Result<Gathered> gather(const Jbig2Segment& segment, const Jbig2Context& context) {
  Gathered gathered;
  std::uint64_t count = 0;
  for (const std::uint32_t number : segment.referred_to) {
    if (const auto* dict = find_stored(std::span<const StoredSymbolDictionary>(context.symbol_dictionaries), number)) {
      // A dictionary named twice counts twice and its symbols are listed twice, since symbol IDs
      // are positions in this list.
      count += dict->dictionary->exported.size();
      // Refusing here, before the reserve, means an oversized list costs no memory. Exactly
      // 1048576 symbols still pass.
      if (count > kMaxGatheredSymbols) return fail(Jbig2ErrorKind::LimitError, 5);
    } else if (const auto* table = find_stored(std::span<const StoredTable>(context.tables), number)) {
      gathered.tables.push_back(table->table);
    }
  }
  gathered.symbols.reserve(static_cast<std::size_t>(count));
  for (const std::uint32_t number : segment.referred_to) {
    if (const auto* dict = find_stored(std::span<const StoredSymbolDictionary>(context.symbol_dictionaries), number)) {
      for (const Jbig2Bitmap& symbol : dict->dictionary->exported) gathered.symbols.push_back(&symbol);
    }
  }
  if (!segment.referred_to.empty()) {
    // Only the final reference is looked at: if it is a table, contexts retained by an earlier
    // dictionary are not used.
    const auto* last =
        find_stored(std::span<const StoredSymbolDictionary>(context.symbol_dictionaries), segment.referred_to.back());
    if (last != nullptr && last->dictionary->retained) gathered.last_retained = &*last->dictionary->retained;
  }
  return gathered;
}

// Whether a region painted over a page of its own default pixel may be drawn straight into
// the page: the operator must leave the untouched page pixels as the region's would be.
bool direct_painted_region(const Jbig2Context& context, bool region_default, CombinationOperator op) noexcept {
  const bool page_default = context.page_information.default_pixel;
  // Direct drawing does not fill the background, so the page must already hold the region's
  // default pixel.
  if (region_default != page_default) return false;
  switch (op) {
    case CombinationOperator::Replace: return true;
    case CombinationOperator::Or:
    // On a 0 page, 0 | p and 0 ^ p both give p. On a 1 page, Or would lose the region's 0 pixels
    // and Xor would invert it.
    case CombinationOperator::Xor: return !page_default;
    case CombinationOperator::And:
    // The mirror case: on a 1 page, 1 & p and the inverse of 1 ^ p both give p.
    case CombinationOperator::Xnor: return page_default;
  }
  return false;
}

}  // namespace

Jbig2Result<void> run_symbol_dictionary(const Jbig2Segment& segment, Jbig2Context& context) {
  const auto gathered = gather(segment, context);
  if (!gathered) return std::unexpected(gathered.error());
  const auto header = read_symbol_dictionary_header(segment.data);
  if (!header) return std::unexpected(header.error());
  auto dictionary = decode_symbol_dictionary(*header, gathered->symbols, gathered->tables, context.standard_tables,
                                             gathered->last_retained);
  if (!dictionary) return std::unexpected(dictionary.error());
  // The dictionary is stored only after it has decoded fully, so a failed one adds no entry and
  // later segments cannot find it by number.
  context.symbol_dictionaries.push_back(
      StoredSymbolDictionary{segment.number, std::make_shared<const SymbolDictionary>(std::move(*dictionary))});
  return {};
}

// Takes one of two routes: straight into the page when that gives the same pixels, otherwise into
// a separate bitmap that finish_region deals with.
Jbig2Result<void> run_text_region(const Jbig2Segment& segment, Jbig2Context& context) {
  const auto gathered = gather(segment, context);
  if (!gathered) return std::unexpected(gathered.error());
  Jbig2Reader reader(segment.data);
  // The header parser needs the number of available symbols, which is why gathering comes first.
  const auto header = read_text_region_header(reader, static_cast<std::uint32_t>(gathered->symbols.size()));
  if (!header) return std::unexpected(header.error());
  if (is_immediate(segment.type) && covers_untouched_page(context, header->region) &&
      direct_painted_region(context, header->sbdefpixel, header->region.external_operator)) {
    if (auto done = decode_text_region(*header, gathered->symbols, gathered->tables, context.standard_tables,
                                       context.page, context.context_buffer);
        !done) {
      return done;
    }
    // Cleared once something is drawn, because the direct route holds only for a page still
    // showing its default pixel throughout; later regions must then be combined.
    context.page_untouched = false;
    return {};
  }
  auto region = decode_text_region_segment(*header, gathered->symbols, gathered->tables, context.standard_tables,
                                           context.context_buffer);
  if (!region) return std::unexpected(region.error());
  finish_region(context, segment, std::move(*region));
  return {};
}

// Pattern dictionaries use no referred-to segments; the context buffer is working space shared
// with the region decoders.
Jbig2Result<void> run_pattern_dictionary(const Jbig2Segment& segment, Jbig2Context& context) {
  auto dictionary = decode_pattern_dictionary(segment.data, context.context_buffer);
  if (!dictionary) return std::unexpected(dictionary.error());
  context.pattern_dictionaries.push_back(
      StoredPatternDictionary{segment.number, std::make_shared<const PatternDictionary>(std::move(*dictionary))});
  return {};
}

Jbig2Result<void> run_halftone_region(const Jbig2Segment& segment, Jbig2Context& context) {
  const StoredPatternDictionary* stored = nullptr;
  if (!segment.referred_to.empty()) {
    // Only the first reference is used as the pattern dictionary. A missing reference, or one that
    // names no stored pattern dictionary, fails before the header is parsed.
    stored = find_stored(std::span<const StoredPatternDictionary>(context.pattern_dictionaries),
                         segment.referred_to.front());
  }
  if (stored == nullptr) return fail(Jbig2ErrorKind::SegmentError, 4);
  const auto header = parse_halftone_region_header(segment.data);
  if (!header) return std::unexpected(header.error());
  if (is_immediate(segment.type) && covers_untouched_page(context, header->region) &&
      direct_painted_region(context, header->hdefpixel, header->region.external_operator)) {
    // The page serves as the background that decode_halftone_region would otherwise fill with
    // hdefpixel. A failure here returns before page_untouched changes, though some patterns may
    // already be on the page.
    if (auto done = render_halftone(*header, *stored->dictionary, context.page, context.context_buffer); !done) {
      return done;
    }
    context.page_untouched = false;
    return {};
  }
  // This route also serves regions that are not immediate; the result carries its position and
  // external operator to finish_region.
  auto region = decode_halftone_region(*header, *stored->dictionary, context.context_buffer);
  if (!region) return std::unexpected(region.error());
  finish_region(context, segment, std::move(*region));
  return {};
}

}  // namespace quirelet::jbig2
