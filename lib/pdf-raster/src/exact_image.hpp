#pragma once
// Images whose sample grid lands pixel for pixel on the device (a scan at the resolution it was
// made at, upright, turned by quarter turns or mirrored), drawn straight from their samples into
// the canvas: the nearest sample of each device pixel is then the one under its centre, so no
// premultiplied four-byte copy of the image is made for the rasteriser to sample, and the pixels
// are those the rasteriser gives.
#include <cstdint>
#include <optional>
#include <span>

#include "quirelet/pdf-interpret/typed_values.hpp"

namespace quirelet::pdf_raster {

// Where the sample under each device pixel's centre lies: sample (i, j) of device pixel (x, y)
// is (i0 + (x - x0) * di_dx + (y - y0) * di_dy, j0 + (x - x0) * dj_dx + (y - y0) * dj_dy). The
// device box x0..x1, y0..y1 (exclusive) is the image's.
struct PixelMapping {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  std::int64_t i0 = 0;
  std::int64_t j0 = 0;
  int di_dx = 0;
  int dj_dx = 0;
  int di_dy = 0;
  int dj_dy = 0;
};

// The mapping of a width x height grid under `grid_to_device`, when that transform is a quarter
// turn or mirror of the axes with unit scale and a whole-pixel offset, as the rasteriser sees
// it; none otherwise. With `nearest` (the nearest pixel sampled, or the smoothing filter, which
// Cairo drops for a grid whose scale is 1 and whose offset is whole), the grid's corners need
// only land within the rasteriser's rounding of whole pixels and its scale round to exactly 1:
// every pixel centre then lies far nearer its own sample's centre than any edge, so numbers read
// from a file as single-precision floats (a scale of 0.99999996) still map pixel for pixel.
// Without, the transform must be that within far less than the fixed-point step.
[[nodiscard]] std::optional<PixelMapping> exact_pixel_mapping(const pdf_interpret::Matrix& grid_to_device,
                                                              std::uint32_t width, std::uint32_t height,
                                                              bool nearest = false) noexcept;

// Rows from the top without padding, `channels` bytes a pixel.
struct SampleGrid {
  std::span<const std::uint8_t> samples;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 1;
};

// Premultiplied ARGB32 words and the device pixels that may change, x1 and y1 exclusive (inside
// the surface and within the mapping's box).
struct ExactTarget {
  std::uint8_t* data = nullptr;
  std::ptrdiff_t stride = 0;
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
};

// Opaque grey (one channel) or RGB (three) samples replace the pixels, as an opaque image drawn
// source over does.
void copy_opaque_samples(const PixelMapping& mapping, const SampleGrid& grid, const ExactTarget& target) noexcept;
// `color` (premultiplied ARGB32) composited source over through one-channel coverage.
void composite_through_coverage(const PixelMapping& mapping, const SampleGrid& coverage, std::uint32_t color,
                                const ExactTarget& target) noexcept;

}  // namespace quirelet::pdf_raster
