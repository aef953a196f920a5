#pragma once
// The coverage of a clip that is not a rectangle, kept as runs of pixels per row, so that solid
// fills under it are clipped by multiplying their own coverage instead of having Cairo work the
// clip out again for every fill. Most of a clip's pixels are open whole or shut whole: only the
// levels of the pixels between (its edges) are kept, and a fill pays for them alone. The rows
// are painted in bands, each the first time a fill reaches it: a page-sized clip around every
// line of a page's text is then painted where that line is, not over the whole page per line.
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
  // Rows painted at a time: a page-sized clip at a high resolution never needs its whole box of
  // levels at once.
  static constexpr int kBandRows = 128;

  // The rows from band * kBandRows on, once painted.
  struct Band {
    bool painted = false;
    // The band's row r has the runs runs[row_runs[r]] up to runs[row_runs[r + 1]], left to right.
    std::vector<std::uint32_t> row_runs;
    std::vector<Run> runs;
    std::vector<std::uint8_t> levels;
  };

  // The device pixel the box starts at, `width` x `height` pixels. Every pixel outside, and
  // every pixel inside in no run, is clipped away whole.
  int x0 = 0;
  int y0 = 0;
  int width = 0;
  int height = 0;
  std::vector<Band> bands;
  // Sets the clip on a context in device space, for the bands painted later.
  std::function<void(cairo_t*)> apply;
  // The most edge levels the painted bands may hold, and what they hold.
  std::size_t max_levels = 0;
  std::size_t levels_held = 0;
};

// The coverage of the clip `apply` sets on a Cairo context whose device pixels are those of the
// box from (x0, y0), width x height pixels, as Cairo's own clip covers them; no band is painted
// yet.
[[nodiscard]] std::shared_ptr<ClipCoverage> unpainted_clip_coverage(int x0, int y0, int width, int height,
                                                                    std::function<void(cairo_t*)> apply,
                                                                    std::size_t max_levels);

// Paints the bands holding the device rows from `y_from` to `y_to` (exclusive; rows outside the
// box are left out) that are not painted yet. False when Cairo cannot make the surface, or when
// more than `max_levels` pixels of the painted bands lie on the clip's edges.
[[nodiscard]] bool paint_clip_rows(ClipCoverage& clip, int y_from, int y_to);

// The coverage with every band painted; null where paint_clip_rows fails.
[[nodiscard]] std::shared_ptr<ClipCoverage> paint_clip_coverage(int x0, int y0, int width, int height,
                                                                std::function<void(cairo_t*)> apply,
                                                                std::size_t max_levels);

// `count` levels of coverage for the pixels from (x, y) on, inside the clip's box, scaled by
// the clip's own there. A band no fill had its rows painted for is painted now, whatever the
// limit; one Cairo cannot paint clips its pixels away.
void clip_row_coverage(ClipCoverage& clip, std::ptrdiff_t x, std::ptrdiff_t y, std::uint8_t* row, int count);

}  // namespace quirelet::pdf_raster
