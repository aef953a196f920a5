// The two ways premultiplied RGBA pixels leave the program: straight alpha for PNG, and
// composited over white for the formats without alpha.
#include <algorithm>

#include "quirelet/engine/page_image_encoding.hpp"

namespace quirelet::engine {

std::vector<std::uint8_t> flatten_onto_white(std::span<const std::uint8_t> pixels) {
  const std::size_t count = pixels.size() / 4;
  std::vector<std::uint8_t> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* in = pixels.data() + i * 4;
    const unsigned cover = 255u - in[3];
    std::uint8_t* out = rgb.data() + i * 3;
    for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(std::min(255u, in[c] + cover));
  }
  return rgb;
}

std::vector<std::uint8_t> unpremultiply(std::span<const std::uint8_t> pixels) {
  std::vector<std::uint8_t> copy(pixels.begin(), pixels.end());
  const std::size_t count = copy.size() / 4;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* pixel = copy.data() + i * 4;
    const unsigned alpha = pixel[3];
    // Opaque and fully transparent pixels keep their bytes; only partial cover is divided.
    if (alpha == 0 || alpha == 255) continue;
    for (int c = 0; c < 3; ++c) {
      pixel[c] = static_cast<std::uint8_t>(std::min(255u, (pixel[c] * 255u + alpha / 2) / alpha));
    }
  }
  return copy;
}

}  // namespace quirelet::engine
