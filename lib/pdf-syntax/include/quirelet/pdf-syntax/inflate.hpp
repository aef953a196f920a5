#pragma once
// The tolerant deflate decoder: the last resort for FlateDecode data that zlib refuses. It
// has no error result; it keeps everything it decoded before the first damage.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quirelet::pdf_syntax {

// One tolerant decode, owned by the caller. Bits are taken from the least significant end of
// `bit_buffer` (deflate bit order) and input enters above the bits already held, one byte at
// a time.
struct InflateState {
  std::vector<std::uint8_t> output;
  std::span<const std::uint8_t> input;  // borrowed; must outlive the decode
  std::size_t input_position = 0;
  std::uint64_t output_limit = 0;
  std::uint32_t bit_buffer = 0;
  bool finished = false;  // set by the final block, by damage or by missing input
  std::uint8_t bit_count = 0;
};

// Decodes blocks until the final block, the end of the input, damage or the output limit,
// then hands over the output (at most `output_limit` bytes) and leaves the state's output
// empty. A state that is already finished gives its output at once. No Adler-32 is read.
[[nodiscard]] std::vector<std::uint8_t> inflate_tolerant(InflateState& state);

// Decodes one Huffman-coded block, with the fixed codes or, when `fixed` is false, the codes
// its header describes. Damage or missing input marks the state finished; every byte written
// before that stays in the output.
void inflate_huffman_block(InflateState& state, bool fixed);

// Raw deflate `input` decoded tolerantly into at most `output_limit` bytes.
[[nodiscard]] std::vector<std::uint8_t> inflate_tolerant(std::span<const std::uint8_t> input,
                                                         std::uint64_t output_limit);

}  // namespace quirelet::pdf_syntax
