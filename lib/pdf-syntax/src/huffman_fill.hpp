#pragma once
// Private: the canonical-code assignment shared by the run-time table builder and the
// compile-time fixed deflate tables.
#include <cstddef>
#include <cstdint>
#include <span>

namespace quirelet::pdf_syntax::detail {

inline constexpr unsigned kMaxCodeLength = 15;

constexpr std::uint32_t reverse_bits(std::uint32_t code, unsigned length) noexcept {
  std::uint32_t reversed = 0;
  for (unsigned i = 0; i < length; ++i) {
    reversed = (reversed << 1) | (code & 1u);
    code >>= 1;
  }
  return reversed;
}

// The longest length of at most kMaxCodeLength; longer ones are beyond any deflate code and
// get no code at all.
constexpr unsigned longest_code(std::span<const std::uint8_t> lengths) noexcept {
  unsigned longest = 0;
  for (const std::uint8_t length : lengths) {
    if (length <= kMaxCodeLength && length > longest) longest = length;
  }
  return longest;
}

// Fills `entries` (2^longest of them, all zero) with the codes of `lengths`.
constexpr void fill_huffman_entries(std::span<const std::uint8_t> lengths, unsigned longest,
                                    std::span<std::uint32_t> entries) noexcept {
  const std::size_t size = entries.size();
  std::uint32_t code = 0;
  for (unsigned length = 1; length <= longest; ++length) {
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
      if (lengths[symbol] != length) continue;
      // An over-subscribed set runs out of codes of this length; such a code has no place.
      if (code < (std::uint32_t{1} << length)) {
        const std::uint32_t entry = (length << 16) | static_cast<std::uint32_t>(symbol & 0xFFFF);
        for (std::size_t i = reverse_bits(code, length); i < size; i += std::size_t{1} << length) entries[i] = entry;
      }
      ++code;
    }
    code <<= 1;
  }
}

}  // namespace quirelet::pdf_syntax::detail
