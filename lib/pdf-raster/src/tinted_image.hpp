#pragma once
// Separation and DeviceN image samples to RGB with each distinct colour through the tint
// transform and the alternate space once: a page-size image has few distinct colours but millions
// of pixels, and the function and the alternate's colour transform dominate its drawing.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/pdf-interpret/colour_space.hpp"

namespace quirelet::pdf_raster {

// Whether `space` (past a Pattern wrapper) is a Separation or DeviceN space.
[[nodiscard]] bool is_tinted_space(const pdf_interpret::ColorSpace& space) noexcept;

// The RGB bytes of `samples` (one byte per component, 0..255 for 0..1) in the Separation or
// DeviceN `space`: byte for byte what ColorSpace::convert_to_rgb8 gives for the same samples as
// floats. Nothing when the space is not tinted, cannot convert, or its tint transform does not
// give one alternate colour per input colour (the caller's whole-run conversion decides then).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> tinted_image_to_rgb(const pdf_interpret::ColorSpace& space,
                                                                           std::span<const std::uint8_t> samples);

}  // namespace quirelet::pdf_raster
