#pragma once
// Generic refinement (T.88 6.3 and 7.4.7): a bitmap coded as a correction of a reference.
// Refinement region segments use it, and so do text regions and symbol dictionaries.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/jbig2/bitmap.hpp"
#include "quirelet/jbig2/error.hpp"
#include "quirelet/jbig2/mq_decoder.hpp"
#include "quirelet/jbig2/region.hpp"

namespace quirelet::jbig2 {

struct RefinementRegionHeader {
  std::span<const std::uint8_t> data;  // the arithmetic coded data
  RegionSegmentInfo region;
  std::uint8_t gr_template = 0;  // GRTEMPLATE, 0 or 1
  bool tpgron = false;
  // GRATX1, GRATY1 then GRATX2, GRATY2 (template 0 only; otherwise both (0, 0)).
  RefinementAtPixels at_pixels{};
};

// Context states a refinement template needs: 8,192 for template 0, 1,024 for template 1.
[[nodiscard]] constexpr std::size_t refinement_context_count(std::uint8_t gr_template) noexcept {
  return gr_template == 0 ? 8192 : 1024;
}

// Reads the data of a refinement region segment (types 40, 42, 43); borrows `data`.
[[nodiscard]] Jbig2Result<RefinementRegionHeader> parse_refinement_region_header(
    std::span<const std::uint8_t> data) noexcept;

// Makes the region bitmap (LimitError 0 beyond the limits) and refines `reference` into it.
[[nodiscard]] Jbig2Result<DecodedRegion> decode_refinement_region_segment(const RefinementRegionHeader& header,
                                                                          const Jbig2Bitmap& reference,
                                                                          std::vector<std::uint8_t>& context_buffer);

// Refines into an all-0 `target` of the region's size. The region may not be wider or higher
// than the reference (RegionError 1); negative locations fail with LimitError 3. The offsets
// come from the reference's x and y minus the region's (the page sits at 0, 0).
[[nodiscard]] Jbig2Result<void> decode_refinement_region(const RefinementRegionHeader& header,
                                                         const Jbig2Bitmap& reference, Jbig2Bitmap& target,
                                                         std::vector<std::uint8_t>& context_buffer);

// The generic refinement decoding procedure (T.88 6.3.5.6) into an all-0 `target`; reference
// pixel (x - dx, y - dy) corresponds to target pixel (x, y). `states` must hold at least
// refinement_context_count(gr_template) bytes. Template 0 uses both AT pixels. Rows from the one
// the decoder cannot afford past the end of its data (MqDecoder::afford) on stay 0. Cannot fail.
void decode_generic_refinement(MqDecoder& decoder, std::span<std::uint8_t> states, Jbig2Bitmap& target,
                               const Jbig2Bitmap& reference, std::int32_t dx, std::int32_t dy, std::uint8_t gr_template,
                               const RefinementAtPixels& at_pixels, bool tpgron) noexcept;

}  // namespace quirelet::jbig2
