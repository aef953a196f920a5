// The two ways premultiplied RGBA pixels leave the program: straight alpha for PNG, and
// composited over white for the formats without alpha.
#include "pixel_conversion.hpp"

#include <algorithm>
#include <cstring>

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

void unpremultiply_into(std::span<const std::uint8_t> premultiplied, std::span<std::uint8_t> straight) {
  const std::size_t count = premultiplied.size() / 4;
  const std::uint8_t* in = premultiplied.data();
  std::uint8_t* out = straight.data();
  // Most rows of a page have no partly transparent pixel: one branch-free scan finds them and
  // they are copied whole (a count rather than a flag, as the vectoriser takes integer sums).
  std::size_t partial = 0;
  for (std::size_t i = 0; i < count; ++i) partial += static_cast<std::uint8_t>(in[i * 4 + 3] - 1) < 254 ? 1 : 0;
  if (partial == 0) {
    if (out != in) std::memmove(out, in, count * 4);
    return;
  }
  for (std::size_t i = 0; i < count * 4; i += 4) {
    const unsigned alpha = in[i + 3];
    // Opaque and fully transparent pixels keep their bytes; only partial cover is divided.
    if (alpha == 0 || alpha == 255) {
      std::memmove(out + i, in + i, 4);
      continue;
    }
    for (std::size_t c = 0; c < 3; ++c) {
      out[i + c] = static_cast<std::uint8_t>(std::min(255u, (in[i + c] * 255u + alpha / 2) / alpha));
    }
    out[i + 3] = static_cast<std::uint8_t>(alpha);
  }
}

std::vector<std::uint8_t> unpremultiply(std::span<const std::uint8_t> pixels) {
  std::vector<std::uint8_t> copy(pixels.begin(), pixels.end());
  unpremultiply_into(copy, copy);
  return copy;
}

}  // namespace quirelet::engine
