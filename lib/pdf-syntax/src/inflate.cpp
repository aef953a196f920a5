#include "quirelet/pdf-syntax/inflate.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "huffman_fill.hpp"
#include "quirelet/pdf-syntax/huffman_table.hpp"

namespace quirelet::pdf_syntax {
namespace {

// A table in either form: the fixed ones are compile-time arrays, dynamic ones vectors.
struct TableView {
  const std::uint32_t* entries;
  std::size_t size;  // 2^index_bits, except for the one-entry table of a code without symbols
  unsigned index_bits;
};

TableView view_of(const HuffmanTable& table) noexcept {
  return {table.entries.data(), table.entries.size(), table.index_bits};
}

template <std::size_t Symbols, unsigned Bits>
struct FixedTable {
  std::array<std::uint32_t, std::size_t{1} << Bits> entries{};
  constexpr explicit FixedTable(const std::array<std::uint8_t, Symbols>& lengths) {
    detail::fill_huffman_entries(lengths, Bits, entries);
  }
};

constexpr std::array<std::uint8_t, 288> fixed_literal_lengths() {
  std::array<std::uint8_t, 288> lengths{};
  for (std::size_t s = 0; s < lengths.size(); ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  return lengths;
}
constexpr std::array<std::uint8_t, 32> fixed_distance_lengths() {
  std::array<std::uint8_t, 32> lengths{};
  lengths.fill(5);
  return lengths;
}

constexpr FixedTable<288, 9> kFixedLiterals(fixed_literal_lengths());
constexpr FixedTable<32, 5> kFixedDistances(fixed_distance_lengths());

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                             33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Loads input bytes above the held bits until `n` bits are held or the input is exhausted;
// true when `n` bits are held. `n` never exceeds 15, so the 32-bit buffer cannot overflow.
inline bool fill_bits(InflateState& s, unsigned n) noexcept {
  while (s.bit_count < n && s.input_position < s.input.size()) {
    s.bit_buffer |= std::uint32_t{s.input[s.input_position++]} << s.bit_count;
    s.bit_count = static_cast<std::uint8_t>(s.bit_count + 8);
  }
  return s.bit_count >= n;
}

inline std::uint32_t take_bits(InflateState& s, unsigned n) noexcept {
  const std::uint32_t value = s.bit_buffer & ((std::uint32_t{1} << n) - 1);
  s.bit_buffer >>= n;
  s.bit_count = static_cast<std::uint8_t>(s.bit_count - n);
  return value;
}

// Reads `n` extra bits, or nothing when the input cannot supply them.
inline bool read_bits(InflateState& s, unsigned n, std::uint32_t& value) noexcept {
  if (!fill_bits(s, n)) return false;
  value = take_bits(s, n);
  return true;
}

// A field of a block header: one byte is loaded when too few bits are held.
inline bool read_header_field(InflateState& s, unsigned n, std::uint32_t& value) noexcept {
  if (s.bit_count < n) {
    if (s.input_position >= s.input.size()) return false;
    s.bit_buffer |= std::uint32_t{s.input[s.input_position++]} << s.bit_count;
    s.bit_count = static_cast<std::uint8_t>(s.bit_count + 8);
  }
  value = take_bits(s, n);
  return true;
}

// Looks up the held bits, however few; an entry is only good when its code is within them.
inline bool decode_symbol(InflateState& s, TableView table, std::uint32_t& symbol) noexcept {
  fill_bits(s, table.index_bits);
  // A table without codes has one entry but a one-bit index; past it there is no code either.
  const std::size_t index = s.bit_buffer & ((std::uint32_t{1} << table.index_bits) - 1);
  const std::uint32_t entry = index < table.size ? table.entries[index] : 0;
  const std::uint32_t length = entry >> 16;
  if (length == 0 || length > s.bit_count) return false;
  take_bits(s, length);
  symbol = entry & 0xFFFF;
  return true;
}

// The tables a dynamic block describes; false (the state is then finished) on damage.
bool read_dynamic_tables(InflateState& s, HuffmanTable& literals, HuffmanTable& distances) {
  std::uint32_t hlit = 0;
  std::uint32_t hdist = 0;
  std::uint32_t hclen = 0;
  if (!read_header_field(s, 5, hlit) || !read_header_field(s, 5, hdist) || !read_header_field(s, 4, hclen)) {
    return false;
  }
  std::array<std::uint8_t, 19> code_length_lengths{};
  for (std::uint32_t i = 0; i < hclen + 4; ++i) {
    std::uint32_t length = 0;
    if (!read_header_field(s, 3, length)) return false;
    code_length_lengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(length);
  }
  HuffmanTable code_lengths;
  build_huffman_table_into(code_length_lengths, code_lengths);
  const TableView view = view_of(code_lengths);

  const std::size_t literal_count = hlit + 257;
  const std::size_t total = literal_count + hdist + 1;  // at most 288 + 32
  std::array<std::uint8_t, 320> lengths{};
  std::size_t i = 0;
  while (i < total) {
    std::uint32_t symbol = 0;
    if (!decode_symbol(s, view, symbol)) return false;
    if (symbol < 16) {
      lengths[i++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint32_t extra = 0;
    std::uint8_t value = 0;
    std::size_t repeat = 0;
    if (symbol == 16) {
      if (!read_bits(s, 2, extra)) return false;
      value = i > 0 ? lengths[i - 1] : 0;
      repeat = 3 + extra;
    } else if (symbol == 17) {
      if (!read_bits(s, 3, extra)) return false;
      repeat = 3 + extra;
    } else {
      if (!read_bits(s, 7, extra)) return false;
      repeat = 11 + extra;
    }
    for (const std::size_t end = std::min(total, i + repeat); i < end; ++i) lengths[i] = value;
  }
  const std::span<const std::uint8_t> all(lengths.data(), total);
  build_huffman_table_into(all.first(literal_count), literals);
  build_huffman_table_into(all.subspan(literal_count), distances);
  return true;
}

// Copies a match from `distance` back; a distance before the start of the output copies
// nothing, and the copy stops at the limit.
inline void copy_match(InflateState& s, std::size_t length, std::size_t distance) {
  std::vector<std::uint8_t>& out = s.output;
  if (distance > out.size() || length == 0) return;
  const std::uint64_t room = s.output_limit - out.size();
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length, room));
  const std::size_t start = out.size();
  out.resize(start + n);
  std::uint8_t* dest = out.data() + start;
  const std::uint8_t* src = dest - distance;
  for (std::size_t i = 0; i < n; ++i) dest[i] = src[i];  // overlapping copies repeat bytes
}

void inflate_symbols(InflateState& s, TableView literals, TableView distances) {
  while (s.output.size() < s.output_limit) {
    std::uint32_t symbol = 0;
    if (!decode_symbol(s, literals, symbol)) [[unlikely]] {
      s.finished = true;
      return;
    }
    if (symbol < 256) {
      s.output.push_back(static_cast<std::uint8_t>(symbol));
      continue;
    }
    if (symbol == 256) return;
    std::size_t length = 0;  // 286 and 287 name no length but still read a distance
    if (symbol <= 285) {
      const std::size_t index = symbol - 257;
      std::uint32_t extra = 0;
      if (!read_bits(s, kLengthExtra[index], extra)) {
        s.finished = true;
        return;
      }
      length = kLengthBase[index] + extra;
    }
    std::uint32_t distance_symbol = 0;
    std::uint32_t extra = 0;
    if (!decode_symbol(s, distances, distance_symbol) || distance_symbol >= 30 ||
        !read_bits(s, kDistanceExtra[distance_symbol], extra)) {
      s.finished = true;
      return;
    }
    copy_match(s, length, kDistanceBase[distance_symbol] + extra);
  }
}

// Byte-aligned data of a stored block: the whole bytes still held come first.
inline bool next_aligned_byte(InflateState& s, std::uint8_t& byte) noexcept {
  if (s.bit_count >= 8) {
    byte = static_cast<std::uint8_t>(take_bits(s, 8));
    return true;
  }
  if (s.input_position >= s.input.size()) return false;
  byte = s.input[s.input_position++];
  return true;
}

void inflate_stored_block(InflateState& s) {
  take_bits(s, s.bit_count % 8);
  std::uint32_t header = 0;  // LEN, then NLEN, least significant byte first
  for (unsigned i = 0; i < 4; ++i) {
    std::uint8_t byte = 0;
    if (!next_aligned_byte(s, byte)) {
      s.finished = true;
      return;
    }
    header |= std::uint32_t{byte} << (8 * i);
  }
  const std::size_t length = header & 0xFFFF;  // NLEN is not checked
  std::size_t copied = 0;
  while (copied < length && s.bit_count >= 8) {
    const auto byte = static_cast<std::uint8_t>(take_bits(s, 8));
    if (s.output.size() < s.output_limit) s.output.push_back(byte);
    ++copied;
  }
  const std::size_t available = std::min(length - copied, s.input.size() - s.input_position);
  const std::uint64_t room = s.output_limit - std::min<std::uint64_t>(s.output_limit, s.output.size());
  const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(available, room));
  const std::uint8_t* src = s.input.data() + s.input_position;
  s.output.insert(s.output.end(), src, src + kept);
  s.input_position += available;
  if (copied + available < length) s.finished = true;
}

}  // namespace

void inflate_huffman_block(InflateState& state, bool fixed) {
  if (fixed) {
    inflate_symbols(state, {kFixedLiterals.entries.data(), kFixedLiterals.entries.size(), 9},
                    {kFixedDistances.entries.data(), kFixedDistances.entries.size(), 5});
    return;
  }
  HuffmanTable literals;
  HuffmanTable distances;
  if (!read_dynamic_tables(state, literals, distances)) {
    state.finished = true;
    return;
  }
  inflate_symbols(state, view_of(literals), view_of(distances));
}

std::vector<std::uint8_t> inflate_tolerant(InflateState& state) {
  while (!state.finished) {
    // Bits still held when the input runs out are not enough for another block.
    if (state.input_position >= state.input.size()) {
      state.finished = true;
      break;
    }
    if (state.output.size() >= state.output_limit) break;
    if (state.bit_count < 3) {
      state.bit_buffer |= std::uint32_t{state.input[state.input_position++]} << state.bit_count;
      state.bit_count = static_cast<std::uint8_t>(state.bit_count + 8);
    }
    const std::uint32_t header = take_bits(state, 3);
    if ((header & 1) != 0) state.finished = true;  // the last block is still decoded
    switch (header >> 1) {
      case 0: inflate_stored_block(state); break;
      case 1: inflate_huffman_block(state, true); break;
      case 2: inflate_huffman_block(state, false); break;
      default: state.finished = true; break;
    }
  }
  return std::exchange(state.output, {});
}

std::vector<std::uint8_t> inflate_tolerant(std::span<const std::uint8_t> input, std::uint64_t output_limit) {
  InflateState state;
  state.input = input;
  state.output_limit = output_limit;
  return inflate_tolerant(state);
}

}  // namespace quirelet::pdf_syntax
