#pragma once
// Shrinking 8-bit samples with the Catmull-Rom filter in fixed point: the same filter as the
// general resampler, without its float conversion of every source sample, which made a page of
// scanned fax masks spend most of its time converting bytes to floats and back.
#include <cstdint>
#include <vector>

namespace quirelet::pdf_raster {

// sw x sh samples of 1 or 3 interleaved 8-bit channels (no alpha) to dw x dh, where
// 1 <= dw <= sw and 1 <= dh <= sh; the edges repeat their outermost samples.
[[nodiscard]] std::vector<std::uint8_t> shrink_samples(const std::vector<std::uint8_t>& samples, std::uint32_t sw,
                                                       std::uint32_t sh, std::uint32_t dw, std::uint32_t dh,
                                                       std::uint32_t channels);

}  // namespace quirelet::pdf_raster
