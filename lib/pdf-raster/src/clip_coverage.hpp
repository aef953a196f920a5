#pragma once
// The coverage of a clip that is not a rectangle, kept as 8-bit levels over the pixels it can
// open, so that solid fills under it are clipped by multiplying their own coverage instead of
// having Cairo work the clip out again for every fill.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quirelet::pdf_raster {

struct ClipCoverage {
  // The device pixel the levels start at; rows of `width` levels, `height` of them. Every
  // pixel outside is clipped away whole.
  int x0 = 0;
  int y0 = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> levels;
};

// The clip `apply` sets on a Cairo context whose device pixels are those of the box from (x0,
// y0), width x height pixels, painted there as Cairo's own clip covers them. Null when Cairo
// cannot make the surface.
[[nodiscard]] std::shared_ptr<const ClipCoverage> paint_clip_coverage(int x0, int y0, int width, int height,
                                                                      const std::function<void(cairo_t*)>& apply);

// `count` levels of coverage for the pixels from (x, y) on, inside the clip's box, scaled by
// the clip's own there.
void clip_row_coverage(const ClipCoverage& clip, std::ptrdiff_t x, std::ptrdiff_t y, std::uint8_t* row, int count);

}  // namespace quirelet::pdf_raster
