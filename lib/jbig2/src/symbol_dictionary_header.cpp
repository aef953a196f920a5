// Symbol dictionary data headers are read by the page walk and decoded by the dictionary
// decoder; the header type is the decoder's.
#include "quirelet/jbig2/symbol_dictionary.hpp"

namespace quirelet::jbig2 {

// Parses the fixed and optional fields at the front of a symbol dictionary segment, in stream
// order, and leaves the remaining bytes as the coded data. The flags decide which optional fields
// are present, so a wrongly skipped or added field would shift everything after it.
Jbig2Result<SymbolDictionaryHeader> read_symbol_dictionary_header(std::span<const std::uint8_t> data) {
  Jbig2Reader reader(data);
  SymbolDictionaryHeader header;
  const auto flags_field = reader.read_u16();
  if (!flags_field) return std::unexpected(flags_field.error());
  const std::uint16_t flags = *flags_field;
  header.sdhuff = (flags & 0x0001) != 0;
  header.sdrefagg = (flags & 0x0002) != 0;
  const unsigned dh = (flags >> 2) & 3;
  const unsigned dw = (flags >> 4) & 3;
  header.context_used = (flags & 0x0100) != 0;
  header.context_retained = (flags & 0x0200) != 0;
  header.sdtemplate = static_cast<std::uint8_t>((flags >> 10) & 3);
  header.sdrtemplate = static_cast<std::uint8_t>((flags >> 12) & 1);
  // Selector 2 is refused, even when Huffman coding is off, before the mapping below can turn it
  // into a table number.
  if (dh == 2 || dw == 2) return fail(Jbig2ErrorKind::HuffmanError, 1);
  // Selectors 0 and 1 give tables 4 and 5 here, and tables 2 and 3 for the widths.
  header.dh_table = dh == 3 ? kUserTableSelection : static_cast<std::uint8_t>(4 + dh);
  header.dw_table = dw == 3 ? kUserTableSelection : static_cast<std::uint8_t>(2 + dw);
  header.bmsize_table = (flags & 0x0040) != 0 ? kUserTableSelection : 1;
  header.agginst_table = (flags & 0x0080) != 0 ? kUserTableSelection : 1;
  if (!header.sdhuff) {
    const auto at = read_at_pixels(reader, header.sdtemplate);
    if (!at) return std::unexpected(at.error());
    header.at_pixels = *at;
  }
  if (header.sdrefagg && header.sdrtemplate == 0) {
    const auto at = read_refinement_at_pixels(reader);
    if (!at) return std::unexpected(at.error());
    header.refinement_at_pixels = *at;
  }
  const auto exported = reader.read_u32();
  if (!exported) return std::unexpected(exported.error());
  const auto fresh = reader.read_u32();
  if (!fresh) return std::unexpected(fresh.error());
  // Added in 64 bits, as 0xFFFFFFFF + 1 would wrap to 0 in 32. A sum of 65535 is the largest
  // accepted.
  if (std::uint64_t{*exported} + *fresh >= 65536) return fail(Jbig2ErrorKind::LimitError, 5);
  header.sdnumexsyms = *exported;
  header.sdnumnewsyms = *fresh;
  header.data = reader.rest();
  return header;
}

}  // namespace quirelet::jbig2
