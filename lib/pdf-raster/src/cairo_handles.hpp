#pragma once
// Cairo objects owned through unique_ptr, so every early return releases them.
#include <cairo.h>

#include <memory>

namespace quirelet::pdf_raster {

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const noexcept { cairo_surface_destroy(surface); }
};
struct CairoDeleter {
  void operator()(cairo_t* cr) const noexcept { cairo_destroy(cr); }
};
struct CairoPatternDeleter {
  void operator()(cairo_pattern_t* pattern) const noexcept { cairo_pattern_destroy(pattern); }
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, CairoPatternDeleter>;

// A new image surface, or null when Cairo refuses the size (or memory runs out).
[[nodiscard]] SurfacePtr make_image_surface(cairo_format_t format, int width, int height);

}  // namespace quirelet::pdf_raster
