#pragma once
// What every region segment shares: the region segment information that opens its data,
// the adaptive template pixels of the arithmetic templates, and the decoded result.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/jbig2/bitmap.hpp"
#include "quirelet/jbig2/error.hpp"
#include "quirelet/jbig2/reader.hpp"

namespace quirelet::jbig2 {

// The 17-byte region segment information field (T.88 7.4.1).
struct RegionSegmentInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  CombinationOperator external_operator = CombinationOperator::Or;  // flags bits 0-2
  bool colour_extension = false;                                    // flags bit 3
};

// Reads the field at the reader's position. Short data: UnexpectedEof; a flags byte of 16 or
// more, or an operator of 5 or more: RegionError 0.
[[nodiscard]] Jbig2Result<RegionSegmentInfo> read_region_segment_info(Jbig2Reader& reader) noexcept;

// One adaptive template pixel, relative to the pixel being decoded. Read from signed bytes,
// but wider: a pattern dictionary places its first AT pixel at -HDPW, down to -255.
struct AtPixel {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(const AtPixel&, const AtPixel&) = default;
};

// Up to four AT pixels; templates 1-3 use only the first, the others stay (0, 0).
using AtPixels = std::array<AtPixel, 4>;

// Reads four (x, y) signed-byte pairs for template 0, else one. Each must lie before the
// current pixel (y < 0, or y = 0 and x < 0), else TemplateError 1; short data: UnexpectedEof.
[[nodiscard]] Jbig2Result<AtPixels> read_at_pixels(Jbig2Reader& reader, std::uint8_t gb_template) noexcept;

// The two AT pixels of refinement template 0, read as four signed bytes (x1, y1, x2, y2)
// without a position check; short data: UnexpectedEof.
using RefinementAtPixels = std::array<AtPixel, 2>;
[[nodiscard]] Jbig2Result<RefinementAtPixels> read_refinement_at_pixels(Jbig2Reader& reader) noexcept;

// The nominal AT pixels of a generic template (T.88 6.2.5.3).
[[nodiscard]] AtPixels nominal_at_pixels(std::uint8_t gb_template) noexcept;

// Clears the reusable context buffer and sizes it to `count` zero states; the span views it.
[[nodiscard]] std::span<std::uint8_t> reset_context_states(std::vector<std::uint8_t>& buffer, std::size_t count);

// A decoded region: its bitmap (x and y from the region information) and its external
// combination operator, with which the page decoder places it.
struct DecodedRegion {
  Jbig2Bitmap bitmap;
  CombinationOperator external_operator = CombinationOperator::Or;
};

}  // namespace quirelet::jbig2
