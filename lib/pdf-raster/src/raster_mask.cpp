/*
 * Builds A8 masks from packed coverage bytes. Scaling reads a mask into a new buffer and builds
 * another from it, so masks already shared stay unchanged.
 */
#include "raster_mask.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace quirelet::pdf_raster {

SharedRasterMask mask_from_coverage(std::span<const std::uint8_t> coverage, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  // Both sides are known to be positive here, so the casts cannot wrap.
  if (coverage.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return nullptr;
  SurfacePtr surface = make_image_surface(CAIRO_FORMAT_A8, width, height);
  if (!surface) return nullptr;
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
  const auto row = static_cast<std::size_t>(width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    // Copied row by row because Cairo pads its rows: 5 pixels take 8 bytes.
    std::memcpy(data + y * stride, coverage.data() + y * row, row);
  }
  cairo_surface_mark_dirty(surface.get());
  auto mask = std::make_shared<RasterMask>();
  mask->surface = std::move(surface);
  mask->width = width;
  mask->height = height;
  return mask;
}

SharedRasterMask scaled_mask(const RasterMask& mask, float opacity) {
  // A NaN or infinite opacity counts as 0 and hides everything.
  const float factor = std::clamp(std::isfinite(opacity) ? opacity : 0.0F, 0.0F, 1.0F);
  cairo_surface_t* source = mask.surface.get();
  cairo_surface_flush(source);
  const unsigned char* data = cairo_image_surface_get_data(source);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(source));
  const auto width = static_cast<std::size_t>(mask.width);
  std::vector<std::uint8_t> coverage(width * static_cast<std::size_t>(mask.height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(mask.height); ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      // Rounded to nearest: 255 at opacity 0.5 gives 127.5, stored as 128.
      coverage[y * width + x] = static_cast<std::uint8_t>(std::lround(data[y * stride + x] * factor));
    }
  }
  // Can be null if no surface can be made; RenderContext::pop_layer then draws nothing for that
  // layer.
  return mask_from_coverage(coverage, mask.width, mask.height);
}

}  // namespace quirelet::pdf_raster
