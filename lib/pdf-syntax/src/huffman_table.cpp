/*
 * Builds the lookup table for a set of canonical code lengths, sized by the longest usable one:
 * lengths {1, 2, 2} give 4 entries.
 */
#include "quirelet/pdf-syntax/huffman_table.hpp"

#include "huffman_fill.hpp"

namespace quirelet::pdf_syntax {

void build_huffman_table_into(std::span<const std::uint8_t> lengths, HuffmanTable& table) {
  const unsigned longest = detail::longest_code(lengths);
  // Without codes, index 1 lies past the single entry, so a reader must check the size.
  if (longest == 0) {
    table.entries.assign(1, 0);
    table.index_bits = 1;
    return;
  }
  table.entries.assign(std::size_t{1} << longest, 0);
  table.index_bits = static_cast<std::uint8_t>(longest);
  detail::fill_huffman_entries(lengths, longest, table.entries);
}

HuffmanTable build_huffman_table(std::span<const std::uint8_t> lengths) {
  HuffmanTable table;
  build_huffman_table_into(lengths, table);
  return table;
}

}  // namespace quirelet::pdf_syntax
