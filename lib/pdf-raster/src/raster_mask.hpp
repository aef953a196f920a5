#pragma once
// A coverage mask over the whole target: one byte per device pixel (0 hides, 255 shows), held as
// a Cairo A8 surface. Immutable once built and shared between the layers that use it.
#include <cstdint>
#include <memory>
#include <span>

#include "cairo_handles.hpp"

namespace quirelet::pdf_raster {

struct RasterMask {
  SurfacePtr surface;  // CAIRO_FORMAT_A8
  int width = 0;
  int height = 0;
};
using SharedRasterMask = std::shared_ptr<const RasterMask>;

// A mask of width x height from one coverage byte per pixel, rows from the top; null when
// the byte count is wrong or Cairo cannot make the surface.
[[nodiscard]] SharedRasterMask mask_from_coverage(std::span<const std::uint8_t> coverage, int width, int height);
// The same mask with every coverage value multiplied by `opacity` (0..1).
[[nodiscard]] SharedRasterMask scaled_mask(const RasterMask& mask, float opacity);

}  // namespace quirelet::pdf_raster
