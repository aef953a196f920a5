#pragma once
// Image XObjects, inline images and image masks decoded into 8-bit samples: colour as grey or
// RGB, alpha from a soft mask, a stencil mask, a colour key or the codec's own channel.
#include <cstdint>
#include <optional>
#include <vector>

#include "quirelet/pdf-interpret/image_header.hpp"
#include "quirelet/pdf-interpret/typed_values.hpp"
#include "quirelet/pdf-syntax/image_limits.hpp"

namespace quirelet::pdf_raster {

// The scale factors take the delivered sample grid to the grid the image's data decodes to:
// decoding may deliver fewer samples than that when the image is shown much smaller.
struct ImagePixels {
  std::vector<std::uint8_t> samples;  // rows from the top, no padding
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 3;  // 1 grey, 3 RGB
  bool interpolate = false;
  float scale_x = 1;
  float scale_y = 1;
};

// Coverage: 255 shows the image (or paints the stencil), 0 hides it.
struct AlphaMask {
  std::vector<std::uint8_t> samples;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool interpolate = false;
  float scale_x = 1;
  float scale_y = 1;
};

struct RasterImage {
  ImagePixels color;
  std::optional<AlphaMask> alpha;
};

// Largest sample grid decoded at all.
using pdf_syntax::kMaxImageArea;

// The size in device pixels an image will cover: the lengths of its two edges under the
// transform of its pixel grid, rounded up. 0 for an axis that cannot be measured.
struct DecodeHint {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
[[nodiscard]] DecodeHint image_decode_hint(const pdf_interpret::Matrix& transform, std::uint32_t width,
                                           std::uint32_t height) noexcept;

// With a hint, a grid more than twice the size it is shown at along an axis is box-averaged
// while it is unpacked by the whole factor that keeps it at least twice that size, so the
// resampler only does the last part of the shrinking and no full-size copy is made. A JPEG or
// JPEG 2000 image (not a mask, nor one with a Matte) is first decoded at the codec's smallest
// reduced scale that still covers the shown size.
[[nodiscard]] std::optional<RasterImage> load_image_xobject(const pdf_interpret::ImageXObject& image,
                                                            DecodeHint hint = {});
// The stencil of an image mask (ImageMask true): coverage of the paint.
[[nodiscard]] std::optional<AlphaMask> decode_mask_image(const pdf_interpret::ImageXObject& image,
                                                         DecodeHint hint = {});

}  // namespace quirelet::pdf_raster
