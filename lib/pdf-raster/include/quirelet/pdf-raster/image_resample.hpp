#pragma once
// Resizing image samples with the Catmull-Rom filter, within a memory budget modelled on what
// the resampler needs, into buffers we allocate ourselves.
#include <cstdint>
#include <optional>
#include <vector>

namespace quirelet::pdf_raster {

// Bytes of one axis's weight table when `source` samples become `target`.
[[nodiscard]] std::uint64_t resample_weights_bytes(std::uint64_t source, std::uint64_t target) noexcept;
// Whether resampling sw x sh (c channels, `sample_bytes` bytes of samples) to dw x dh stays
// inside the size and memory limits.
[[nodiscard]] bool resample_fits_budget(std::uint64_t sw, std::uint64_t sh, std::uint64_t dw, std::uint64_t dh,
                                        std::uint64_t channels, std::uint64_t sample_bytes) noexcept;
// Resamples 8-bit samples of 1, 3 or 4 channels (4: straight RGBA, alpha premultiplied while
// filtering); none when the budget refuses it or the resampler fails.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> resample_image(const std::vector<std::uint8_t>& samples,
                                                                      std::uint32_t sw, std::uint32_t sh,
                                                                      std::uint32_t dw, std::uint32_t dh,
                                                                      std::uint32_t channels);

}  // namespace quirelet::pdf_raster
