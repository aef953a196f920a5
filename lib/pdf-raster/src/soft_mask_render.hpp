#pragma once
// Soft masks become coverage masks by running their group form on a private device of the
// target's size and reducing the pixels to alpha or luminance.
#include <array>
#include <cstdint>
#include <memory>

#include "quirelet/pdf-interpret/graphics_state_params.hpp"
#include "raster_mask.hpp"

namespace quirelet::pdf_raster {

// The coverage mask of `mask` for a width x height target, its shadings drawn in bands of
// `shading_band_rows` (as RasterSettings has them); null only when no surface of that size can
// be made.
[[nodiscard]] SharedRasterMask render_soft_mask(const pdf_interpret::SoftMask& mask, int width, int height,
                                                int shading_band_rows = 0);

// The mask's backdrop colour as 8-bit RGBA (opaque black when it has no colour space).
[[nodiscard]] std::array<std::uint8_t, 4> backdrop_bytes(const pdf_interpret::SoftMask& mask);

// The mask byte of one canvas pixel (Cairo's premultiplied ARGB word): its alpha, or the
// luminance of its stored colour.
[[nodiscard]] std::uint8_t pixel_coverage(std::uint32_t argb, pdf_interpret::SoftMaskKind kind) noexcept;
// What the transfer function makes of each mask byte v: its first output at v / 255; without a
// function every byte stays as it is.
[[nodiscard]] std::array<std::uint8_t, 256> mask_transfer_table(const pdf_interpret::PdfFunction* transfer);

}  // namespace quirelet::pdf_raster
