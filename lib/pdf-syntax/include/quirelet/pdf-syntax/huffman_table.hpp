#pragma once
// Single-level lookup tables for the canonical Huffman codes of deflate data.
#include <cstdint>
#include <span>
#include <vector>

namespace quirelet::pdf_syntax {

// 2^index_bits entries. Entry i belongs to the code whose bits, read least significant first
// as the deflate bit reader delivers them, equal the low bits of i: the code length sits in
// bits 16 and up, the symbol in bits 0-15. An entry of 0 is reached by no code.
struct HuffmanTable {
  std::vector<std::uint32_t> entries;
  std::uint8_t index_bits = 1;
};

// The table for `lengths` (one per symbol, from symbol 0; 0 means no code, and so does a
// length above 15, which no deflate code has).
// Lengths that are all 0 give one zero entry with an index width of 1. Neither an incomplete
// nor an over-subscribed set is refused: the first leaves zero entries that decoders treat as
// invalid codes, the second leaves out the codes that no longer fit their length.
[[nodiscard]] HuffmanTable build_huffman_table(std::span<const std::uint8_t> lengths);

// The same, reusing the storage of `table` so that a decoder building a table per block does
// not allocate each time.
void build_huffman_table_into(std::span<const std::uint8_t> lengths, HuffmanTable& table);

}  // namespace quirelet::pdf_syntax
