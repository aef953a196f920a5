#pragma once
// Image XObjects, inline images and image masks decoded into 8-bit samples: colour as grey or
// RGB, alpha from a soft mask, a stencil mask, a colour key or the codec's own channel.
#include <cstdint>
#include <optional>
#include <vector>

#include "quirelet/pdf-interpret/image_header.hpp"

namespace quirelet::pdf_raster {

struct ImagePixels {
  std::vector<std::uint8_t> samples;  // rows from the top, no padding
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 3;  // 1 grey, 3 RGB
  bool interpolate = false;
};

// Coverage: 255 shows the image (or paints the stencil), 0 hides it.
struct AlphaPixels {
  std::vector<std::uint8_t> samples;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool interpolate = false;
};

struct DecodedImage {
  ImagePixels color;
  std::optional<AlphaPixels> alpha;
};

// Largest sample grid decoded at all.
inline constexpr std::uint64_t kMaxImageArea = 0x10000000;

[[nodiscard]] std::optional<DecodedImage> load_image_xobject(const pdf_interpret::ImageXObject& image);
// The stencil of an image mask (ImageMask true): coverage of the paint.
[[nodiscard]] std::optional<AlphaPixels> load_image_mask(const pdf_interpret::ImageXObject& image);

}  // namespace quirelet::pdf_raster
