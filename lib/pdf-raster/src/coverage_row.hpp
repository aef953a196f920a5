#pragma once
// One row of a solid colour drawn through 8-bit coverage: each pixel takes the colour scaled
// by its coverage, source over, with the rounding of pixel_math.hpp, so the bytes are those of
// compositing pixel by pixel.
#include <cstdint>

namespace quirelet::pdf_raster {

// `count` premultiplied ARGB32 words from `pixels`, each composited under `source` (a
// premultiplied 0xAARRGGBB word) scaled by the byte at the same index of `coverage`. A
// coverage of 0 leaves its pixel as it was.
void composite_coverage_row(std::uint32_t* pixels, const std::uint8_t* coverage, int count,
                            std::uint32_t source) noexcept;

// The same, one pixel at a time: the rule the row above must match, and its tail.
void composite_coverage_scalar(std::uint32_t* pixels, const std::uint8_t* coverage, int count,
                               std::uint32_t source) noexcept;

}  // namespace quirelet::pdf_raster
