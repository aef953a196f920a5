#pragma once
// Deflate data for the tests: zlib for well-formed streams, and a bit writer for streams
// that zlib would never write (damaged ones, odd block sequences).
#include <zlib.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace quirelet::pdf_syntax::fixtures {

using Bytes = std::vector<std::uint8_t>;

// `window_bits` 15 gives a zlib stream, -15 raw deflate; `strategy` is zlib's.
inline Bytes zlib_deflate(std::span<const std::uint8_t> data, int window_bits = 15, int level = 6,
                          int strategy = Z_DEFAULT_STRATEGY) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, window_bits, 8, strategy) != Z_OK) return {};
  Bytes out(deflateBound(&zs, data.size()) + 16);
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  out.resize(rc == Z_STREAM_END ? zs.total_out : 0);
  deflateEnd(&zs);
  return out;
}

inline Bytes text_bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

// Deterministic mixed data: text-like runs, repeats and noise, so every block type and long
// matches occur.
inline Bytes sample_data(std::size_t size, std::uint32_t seed = 1) {
  Bytes out;
  out.reserve(size);
  std::uint32_t state = seed;
  const std::string_view words[] = {"stream ", "endobj ", "0 0 612 792 re f\n", "BT /F1 12 Tf ", "ET Q q "};
  while (out.size() < size) {
    state = state * 1664525u + 1013904223u;
    if ((state >> 28) < 11) {
      const std::string_view w = words[(state >> 8) % 5];
      out.insert(out.end(), w.begin(), w.end());
    } else {
      for (int i = 0; i < 16; ++i) {
        state = state * 1664525u + 1013904223u;
        out.push_back(static_cast<std::uint8_t>(state >> 24));
      }
    }
  }
  out.resize(size);
  return out;
}

// Writes deflate bits: plain values least significant bit first, Huffman codes first bit first.
class DeflateWriter {
 public:
  void bits(std::uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) bit((value >> i) & 1u);
  }
  void code(std::uint32_t code, unsigned length) {
    for (unsigned i = length; i-- > 0;) bit((code >> i) & 1u);
  }
  void block_header(bool final, unsigned type) {
    bits(final ? 1 : 0, 1);
    bits(type, 2);
  }
  // A symbol of the fixed literal/length code.
  void fixed_symbol(unsigned symbol) {
    if (symbol < 144)
      code(0x30 + symbol, 8);
    else if (symbol < 256)
      code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
      code(symbol - 256, 7);
    else
      code(0xC0 + symbol - 280, 8);
  }
  void fixed_literals(std::string_view text) {
    for (const char c : text) fixed_symbol(static_cast<std::uint8_t>(c));
  }
  void align() {
    while (count_ % 8 != 0) bit(0);
  }
  void byte(std::uint8_t b) { bits(b, 8); }
  [[nodiscard]] const Bytes& data() const { return out_; }

 private:
  void bit(unsigned b) {
    if (count_ % 8 == 0) out_.push_back(0);
    if (b != 0) out_.back() = static_cast<std::uint8_t>(out_.back() | (1u << (count_ % 8)));
    ++count_;
  }
  Bytes out_;
  std::size_t count_ = 0;
};

// Canonical codes of RFC 1951 for `lengths`, computed the way that document describes.
inline std::vector<std::pair<std::uint32_t, unsigned>> canonical_codes(std::span<const std::uint8_t> lengths) {
  unsigned count[16] = {};
  for (const std::uint8_t l : lengths) ++count[l];
  count[0] = 0;
  std::uint32_t next[16] = {};
  std::uint32_t code = 0;
  for (unsigned bits = 1; bits < 16; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  std::vector<std::pair<std::uint32_t, unsigned>> codes(lengths.size());
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) codes[s] = {next[lengths[s]]++, lengths[s]};
  }
  return codes;
}

// The header of a dynamic block whose code lengths are written one by one with a code-length
// code of sixteen 4-bit codes (for lengths 0 to 15). Returns the literal/length codes.
inline std::vector<std::pair<std::uint32_t, unsigned>> dynamic_header(DeflateWriter& w,
                                                                      std::span<const std::uint8_t> literal_lengths,
                                                                      std::span<const std::uint8_t> distance_lengths) {
  w.bits(static_cast<std::uint32_t>(literal_lengths.size() - 257), 5);
  w.bits(static_cast<std::uint32_t>(distance_lengths.size() - 1), 5);
  w.bits(19 - 4, 4);
  constexpr unsigned kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  for (const unsigned symbol : kOrder) w.bits(symbol < 16 ? 4 : 0, 3);
  // Sixteen symbols of length 4: symbol s has the code s.
  for (const std::uint8_t l : literal_lengths) w.code(l, 4);
  for (const std::uint8_t l : distance_lengths) w.code(l, 4);
  return canonical_codes(literal_lengths);
}

}  // namespace quirelet::pdf_syntax::fixtures
