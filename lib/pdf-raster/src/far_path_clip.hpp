#pragma once
// Paths that reach beyond what the rasterisers' fixed point holds (Cairo keeps device
// coordinates in 24.8, FreeType's outline rasteriser in 26.6): past that range a coordinate
// wraps around, and a page-wide background rectangle of a few million points, drawn at a high
// resolution, comes out as a band or not at all. Such a path is cut to a window around the
// target first.
#include "quirelet/pdf-interpret/path.hpp"

namespace quirelet::pdf_raster {

// Device coordinates within this distance of the origin are safe for both rasterisers.
inline constexpr double kSafeDeviceCoordinate = 4'000'000;

// Whether a shape whose device-space points span `bounds` reaches beyond the safe range; no for
// bounds without a point (x0 > x1).
[[nodiscard]] bool beyond_safe_range(const pdf_interpret::Rect& bounds) noexcept;

// `path` mapped by `m` into device space and cut to `window`, a device rectangle inside the
// safe range, for a fill: every subpath closed and every point inside the window keeping its
// winding number, so that either fill rule fills the same pixels there. A subpath wholly inside
// the window is kept as it is; the others become lines, flat to a small fraction of a pixel.
[[nodiscard]] pdf_interpret::Path clip_far_fill(const pdf_interpret::Path& path, const pdf_interpret::Matrix& m,
                                                const pdf_interpret::Rect& window);

// The same for a stroke: the stretches of each subpath inside the window, each a subpath of its
// own. The window must leave room around the target for the stroke's reach (its caps and joins
// at the cuts fall there), and a dash pattern would not stay in step across the cuts.
[[nodiscard]] pdf_interpret::Path clip_far_stroke(const pdf_interpret::Path& path, const pdf_interpret::Matrix& m,
                                                  const pdf_interpret::Rect& window);

}  // namespace quirelet::pdf_raster
