#include "clip_coverage.hpp"

#include <cstring>

#include "cairo_handles.hpp"

namespace quirelet::pdf_raster {

std::shared_ptr<const ClipCoverage> paint_clip_coverage(int x0, int y0, int width, int height,
                                                        const std::function<void(cairo_t*)>& apply) {
  auto clip = std::make_shared<ClipCoverage>();
  clip->x0 = x0;
  clip->y0 = y0;
  if (width <= 0 || height <= 0) return clip;
  SurfacePtr surface = make_image_surface(CAIRO_FORMAT_A8, width, height);
  if (!surface) return nullptr;
  // The device offset puts device pixel (x0, y0) at the surface's first byte, so the clip's
  // paths are given in device space as they are to the page's context.
  cairo_surface_set_device_offset(surface.get(), -x0, -y0);
  {
    CairoPtr cr(cairo_create(surface.get()));
    apply(cr.get());
    cairo_paint(cr.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  }
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  clip->width = width;
  clip->height = height;
  clip->levels.resize(std::size_t(width) * std::size_t(height));
  for (int row = 0; row < height; ++row)
    std::memcpy(clip->levels.data() + std::size_t(row) * std::size_t(width), data + std::ptrdiff_t(row) * stride,
                std::size_t(width));
  return clip;
}

void clip_row_coverage(const ClipCoverage& clip, std::ptrdiff_t x, std::ptrdiff_t y, std::uint8_t* row, int count) {
  const std::uint8_t* levels = clip.levels.data() + (y - clip.y0) * clip.width + (x - clip.x0);
  for (int i = 0; i < count; ++i) {
    // Pixman's product of two 8-bit levels, the one Cairo's clip masks composite with.
    const unsigned int t = unsigned(row[i]) * levels[i] + 0x80U;
    row[i] = static_cast<std::uint8_t>(((t >> 8) + t) >> 8);
  }
}

}  // namespace quirelet::pdf_raster
