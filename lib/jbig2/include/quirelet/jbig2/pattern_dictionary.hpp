#pragma once
// Pattern dictionaries (T.88 6.7 and 7.4.4): the patterns a halftone region paints with,
// coded side by side as one collective bitmap.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/jbig2/bitmap.hpp"
#include "quirelet/jbig2/error.hpp"

namespace quirelet::jbig2 {

struct PatternDictionary {
  // GRAYMAX + 1 patterns of pattern_width × pattern_height; pattern g is the one for gray g.
  std::vector<Jbig2Bitmap> patterns;
  std::uint32_t pattern_width = 0;   // HDPW
  std::uint32_t pattern_height = 0;  // HDPH
  // For patterns of at most 32 × 32 pixels: for pattern g, shift s (0-31) and row r the two
  // words at ((g * 32 + s) * HDPH + r) * 2, the row shifted right by s and the bits shifted
  // out of it (the row shifted left by 32 - s, 0 for s = 0). Empty for larger patterns, and
  // for dictionaries so large that the table would pass kMaxPreshiftedWords.
  std::vector<std::uint32_t> preshifted_rows;
};

// The pre-shifted table is a speed-up only; beyond this many words it is not built and the
// halftone painter composes those patterns in the general way.
inline constexpr std::size_t kMaxPreshiftedWords = std::size_t{1} << 22;

// Decodes a pattern dictionary segment's data (7-byte header, then MMR or arithmetic coded
// data). Short data or a zero pattern size: UnexpectedEof; GRAYMAX of 0xFFFFFFFF or a
// collective width of 65,536 or more: LimitError 0; MMR failure: RegionError 2. The context
// buffer is cleared and resized for the template.
[[nodiscard]] Jbig2Result<PatternDictionary> decode_pattern_dictionary(std::span<const std::uint8_t> data,
                                                                       std::vector<std::uint8_t>& context_buffer);

}  // namespace quirelet::jbig2
