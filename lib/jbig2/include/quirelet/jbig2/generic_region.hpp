#pragma once
// Generic regions (T.88 6.2 and 7.4.6): the segment header, the arithmetic template decoding
// that pattern and symbol dictionaries also run, and the region decoding entry points.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/jbig2/bitmap.hpp"
#include "quirelet/jbig2/error.hpp"
#include "quirelet/jbig2/mq_decoder.hpp"
#include "quirelet/jbig2/region.hpp"

namespace quirelet::jbig2 {

struct GenericRegionHeader {
  std::span<const std::uint8_t> data;  // the coded data (a trailing row count excluded)
  AtPixels at_pixels{};                // all (0, 0) for MMR
  RegionSegmentInfo region;            // height replaced by the row count of an unknown length
  std::uint8_t gb_template = 0;        // GBTEMPLATE, 0-3
  bool mmr = false;
  bool tpgdon = false;
};

// Context states a generic template needs: 2^16, 2^13, 2^10, 2^10 for templates 0-3.
[[nodiscard]] constexpr std::size_t generic_context_count(std::uint8_t gb_template) noexcept {
  return gb_template == 0 ? 65536 : gb_template == 1 ? 8192 : 1024;
}

// Reads a generic region segment's data. With `length_unknown` (the segment header gave
// 0xFFFFFFFF) the last 4 bytes are the row count: above the height RegionError 1, else it
// becomes the height and is cut from the data. The header borrows `data`.
[[nodiscard]] Jbig2Result<GenericRegionHeader> parse_generic_region_header(std::span<const std::uint8_t> data,
                                                                           bool length_unknown) noexcept;

// The generic region's two entry points: the _segment one allocates, the plain one decodes into
// a given bitmap (the page, on the whole-page path); results are Jbig2Bitmap and DecodedRegion.

// Allocates the region bitmap (LimitError 0 beyond the limits) and decodes into it.
[[nodiscard]] Jbig2Result<DecodedRegion> decode_generic_region_segment(const GenericRegionHeader& header,
                                                                       std::vector<std::uint8_t>& context_buffer);

// Decodes into `target`, whose pixels must all be 0 and whose size is the region's. MMR goes
// through decode_mmr_bitmap; arithmetic data resets the context buffer and runs the template.
[[nodiscard]] Jbig2Result<void> decode_generic_region(const GenericRegionHeader& header, Jbig2Bitmap& target,
                                                      std::vector<std::uint8_t>& context_buffer);

// The arithmetic generic region decoding procedure (T.88 6.2.5) into an all-white `target`:
// as many rows as its height, each as wide as its width, or up to the row the decoder cannot
// afford past the end of its data (MqDecoder::afford), the rest left white. `states` must hold at least
// generic_context_count(gb_template) bytes; the decoder and the states stay with the caller,
// who may go on decoding with them. A template above 3 is read as 0. Cannot fail.
void decode_generic_arith(Jbig2Bitmap& target, MqDecoder& decoder, std::span<std::uint8_t> states,
                          std::uint8_t gb_template, bool tpgdon, const AtPixels& at_pixels) noexcept;

}  // namespace quirelet::jbig2
