#pragma once
// Soft masks become coverage masks by running their group form on a private device of the
// target's size and reducing the pixels to alpha or luminance.
#include <array>
#include <memory>

#include "quirelet/pdf-interpret/graphics_state_params.hpp"
#include "raster_mask.hpp"

namespace quirelet::pdf_raster {

// The coverage mask of `mask` for a width x height target; null only when no surface of that
// size can be made.
[[nodiscard]] SharedRasterMask render_soft_mask(const pdf_interpret::SoftMask& mask, int width, int height);

// The mask's backdrop colour as 8-bit RGBA (opaque black when it has no colour space).
[[nodiscard]] std::array<std::uint8_t, 4> backdrop_bytes(const pdf_interpret::SoftMask& mask);

// The mask bytes of premultiplied RGBA pixels: the alpha bytes, or the luminance of the stored
// colour.
[[nodiscard]] std::vector<std::uint8_t> coverage_from_pixels(std::span<const std::uint8_t> rgba,
                                                             pdf_interpret::SoftMaskKind kind);
// Every byte v replaced by the transfer function's first output at v / 255.
void apply_mask_transfer(std::vector<std::uint8_t>& coverage, const pdf_interpret::PdfFunction& transfer);

}  // namespace quirelet::pdf_raster
