#pragma once
// Halftone regions (T.88 6.6 and 7.4.5): a grid of cells whose gray values pick the patterns
// of a pattern dictionary drawn at the grid positions.
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/jbig2/bitmap.hpp"
#include "quirelet/jbig2/error.hpp"
#include "quirelet/jbig2/pattern_dictionary.hpp"
#include "quirelet/jbig2/region.hpp"

namespace quirelet::jbig2 {

struct HalftoneRegionHeader {
  std::uint32_t hgw = 0;  // grid width in cells
  std::uint32_t hgh = 0;  // grid height in cells
  std::int32_t hgx = 0;   // grid origin, 1/256 pixel
  std::int32_t hgy = 0;
  std::span<const std::uint8_t> data;  // the coded gray-scale image (borrowed)
  std::uint16_t hrx = 0;               // grid vector, 1/256 pixel
  std::uint16_t hry = 0;
  RegionSegmentInfo region;
  bool hmmr = false;
  bool henableskip = false;
  bool hdefpixel = false;
  std::uint8_t htemplate = 0;
  CombinationOperator hcombop = CombinationOperator::Or;
};

// Reads a halftone region segment's data. Short data: UnexpectedEof; bad region flags or an
// HCOMBOP of 5 or more: RegionError 0; a grid side of 65,536 or more or over 2^28 cells:
// LimitError 1 (checked before the grid origin is read). Borrows `data`.
[[nodiscard]] Jbig2Result<HalftoneRegionHeader> parse_halftone_region_header(std::span<const std::uint8_t> data);

// Draws the region into `target`, which already holds HDEFPIXEL everywhere and has the
// region's size (the page on the whole-page path): gray-scale decoding, then the patterns
// placed on the grid with HCOMBOP. A gray value not below the pattern count: RegionError 3,
// with the cells drawn so far left in the target; MMR failure: RegionError 2. The context
// buffer is reused for arithmetic planes.
[[nodiscard]] Jbig2Result<void> render_halftone(const HalftoneRegionHeader& header, const PatternDictionary& dictionary,
                                                Jbig2Bitmap& target, std::vector<std::uint8_t>& context_buffer);

// Makes the region bitmap filled with HDEFPIXEL (LimitError 0 beyond the limits), draws the
// region into it and returns it at the region's place with the external operator.
[[nodiscard]] Jbig2Result<DecodedRegion> decode_halftone_region(const HalftoneRegionHeader& header,
                                                                const PatternDictionary& dictionary,
                                                                std::vector<std::uint8_t>& context_buffer);

}  // namespace quirelet::jbig2
