#pragma once
// Places halftone patterns on a region: patterns of up to 32 × 32 pixels that lie wholly
// inside come from the dictionary's pre-shifted rows, two word operations per row; the others
// go through the general composition, which clips.
#include <cstdint>

#include "quirelet/jbig2/bitmap.hpp"
#include "quirelet/jbig2/halftone_region.hpp"
#include "quirelet/jbig2/pattern_dictionary.hpp"

namespace quirelet::jbig2::detail {

// A grid position in whole pixels, as signed 32-bit values.
struct GridPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The top-left pixel of cell (ng, mg): the 1/256-pixel grid position, floored.
inline GridPoint grid_point(const HalftoneRegionHeader& header, std::uint32_t mg, std::uint32_t ng) noexcept {
  const std::int64_t x =
      (std::int64_t{header.hgx} + std::int64_t{mg} * header.hry + std::int64_t{ng} * header.hrx) >> 8;
  const std::int64_t y =
      (std::int64_t{header.hgy} + std::int64_t{mg} * header.hrx - std::int64_t{ng} * header.hry) >> 8;
  return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

class HalftonePainter {
 public:
  HalftonePainter(const PatternDictionary& dictionary, CombinationOperator op, Jbig2Bitmap& target) noexcept
      : dictionary_(dictionary), op_(op), target_(target) {}

  // Draws pattern `gray` (below the pattern count) with its top-left pixel at `at`.
  void draw(std::uint32_t gray, GridPoint at) const noexcept {
    const std::int64_t width = dictionary_.pattern_width;
    const std::int64_t height = dictionary_.pattern_height;
    const bool inside = at.x >= 0 && at.y >= 0 && at.x + width <= std::int64_t{target_.width} &&
                        at.y + height <= std::int64_t{target_.height};
    const std::size_t shift = static_cast<std::size_t>(at.x) % 32;
    const std::size_t first = ((std::size_t{gray} * 32 + shift) * 2 * dictionary_.pattern_height);
    if (inside && first + 2 * dictionary_.pattern_height <= dictionary_.preshifted_rows.size()) {
      draw_preshifted(first, static_cast<std::uint32_t>(at.x), static_cast<std::uint32_t>(at.y));
    } else {
      target_.combine(dictionary_.patterns[gray], at.x, at.y, op_);
    }
  }

 private:
  void draw_preshifted(std::size_t first, std::uint32_t x, std::uint32_t y) const noexcept {
    const std::uint32_t shift = x % 32;
    const std::uint32_t mask =
        dictionary_.pattern_width >= 32 ? 0xFFFFFFFFU : ~(0xFFFFFFFFU >> dictionary_.pattern_width);
    const std::uint32_t mask1 = mask >> shift;
    const std::uint32_t mask2 = shift == 0 ? 0 : mask << (32 - shift);
    const bool spills = shift != 0 && x / 32 + 1 < target_.stride;
    for (std::uint32_t r = 0; r < dictionary_.pattern_height; ++r) {
      std::uint32_t* word = target_.row(y + r) + x / 32;
      const std::uint32_t* rows = dictionary_.preshifted_rows.data() + first + std::size_t{r} * 2;
      word[0] = combine_word(word[0], rows[0], mask1);
      if (spills) word[1] = combine_word(word[1], rows[1], mask2);
    }
  }

  // The pattern bits `source` (0 outside `mask`) combined into `destination` inside `mask`.
  std::uint32_t combine_word(std::uint32_t destination, std::uint32_t source, std::uint32_t mask) const noexcept {
    switch (op_) {
      case CombinationOperator::Or: return destination | source;
      case CombinationOperator::And: return destination & (source | ~mask);
      case CombinationOperator::Xor: return destination ^ source;
      case CombinationOperator::Xnor: return (destination & ~mask) | (~(destination ^ source) & mask);
      case CombinationOperator::Replace: return (destination & ~mask) | source;
    }
    return destination;
  }

  const PatternDictionary& dictionary_;
  CombinationOperator op_;
  Jbig2Bitmap& target_;
};

}  // namespace quirelet::jbig2::detail
