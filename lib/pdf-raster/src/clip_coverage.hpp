#pragma once
// The coverage of a clip that is not a rectangle, kept as runs of pixels per row, so that solid
// fills under it are clipped by multiplying their own coverage instead of having Cairo work the
// clip out again for every fill. Most of a clip's pixels are open whole or shut whole: only the
// levels of the pixels between (its edges) are kept, and a fill pays for them alone.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quirelet::pdf_raster {

struct ClipCoverage {
  // A stretch of one row from device column `from` to `to` (exclusive) the clip leaves open:
  // whole when `levels` is kOpen, otherwise by the levels kept from index `levels` on.
  struct Run {
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::uint32_t levels = 0;
  };
  static constexpr std::uint32_t kOpen = UINT32_MAX;

  // The device pixel the box starts at, `width` x `height` pixels. Every pixel outside, and
  // every pixel inside in no run, is clipped away whole.
  int x0 = 0;
  int y0 = 0;
  int width = 0;
  int height = 0;
  // Row r's runs are runs[row_runs[r]] up to runs[row_runs[r + 1]], left to right.
  std::vector<std::uint32_t> row_runs;
  std::vector<Run> runs;
  std::vector<std::uint8_t> levels;
};

// The clip `apply` sets on a Cairo context whose device pixels are those of the box from (x0,
// y0), width x height pixels, painted there as Cairo's own clip covers them. Null when Cairo
// cannot make the surface, or when more than `max_levels` pixels lie on the clip's edges.
[[nodiscard]] std::shared_ptr<const ClipCoverage> paint_clip_coverage(int x0, int y0, int width, int height,
                                                                      const std::function<void(cairo_t*)>& apply,
                                                                      std::size_t max_levels);

// `count` levels of coverage for the pixels from (x, y) on, inside the clip's box, scaled by
// the clip's own there.
void clip_row_coverage(const ClipCoverage& clip, std::ptrdiff_t x, std::ptrdiff_t y, std::uint8_t* row, int count);

}  // namespace quirelet::pdf_raster
