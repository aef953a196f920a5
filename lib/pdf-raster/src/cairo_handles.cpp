/*
 * Creates Cairo image surfaces and checks their status, since Cairo reports failure through an
 * error surface, not null.
 */
#include "cairo_handles.hpp"

namespace quirelet::pdf_raster {

SurfacePtr make_image_surface(cairo_format_t format, int width, int height) {
  SurfacePtr surface(cairo_image_surface_create(format, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return surface;
}

}  // namespace quirelet::pdf_raster
