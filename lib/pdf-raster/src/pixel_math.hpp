#pragma once
// Premultiplied 8-bit pixel arithmetic with the rounding pixman uses, so that pixels composited
// here are the bytes Cairo would have made of the same operation.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "quirelet/pdf-interpret/colour_convert.hpp"

namespace quirelet::pdf_raster {

// Two channels at once, in the bytes 0x00FF00FF of a word: each times a / 255, rounded.
[[nodiscard]] inline std::uint32_t mul_pair(std::uint32_t x, std::uint32_t a) noexcept {
  std::uint32_t t = (x & 0x00FF00FFU) * a + 0x00800080U;
  t = (t + ((t >> 8) & 0x00FF00FFU)) >> 8;
  return t & 0x00FF00FFU;
}

// The sum of two such pairs, saturated at 255 per channel.
[[nodiscard]] inline std::uint32_t add_pair(std::uint32_t x, std::uint32_t y) noexcept {
  std::uint32_t t = x + y;
  t |= 0x01000100U - ((t >> 8) & 0x00FF00FFU);
  return t & 0x00FF00FFU;
}

// `top` + `under` x (255 - top's alpha) / 255 per channel: source over for 0xAARRGGBB words.
[[nodiscard]] inline std::uint32_t over(std::uint32_t top, std::uint32_t under) noexcept {
  const std::uint32_t keep = 255 - (top >> 24);
  return add_pair(top & 0x00FF00FFU, mul_pair(under, keep)) |
         (add_pair((top >> 8) & 0x00FF00FFU, mul_pair(under >> 8, keep)) << 8);
}

// One channel of straight colour times alpha, as Cairo stores a source colour (16 bits) and
// pixman narrows it (the high byte).
[[nodiscard]] inline std::uint32_t premultiplied_channel(double v) noexcept {
  return static_cast<std::uint32_t>(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0) * 65535.0 + 0.5) >> 8;
}

// Straight RGBA in 0..1 as a premultiplied 0xAARRGGBB word.
[[nodiscard]] inline std::uint32_t premultiplied_word(const pdf_interpret::RgbaColor& color) noexcept {
  const double alpha = std::isnan(color[3]) ? 0.0 : std::clamp<double>(color[3], 0.0, 1.0);
  const auto channel = [&](float v) { return premultiplied_channel((std::isnan(v) ? 0.0 : v) * alpha); };
  return (premultiplied_channel(alpha) << 24) | (channel(color[0]) << 16) | (channel(color[1]) << 8) |
         channel(color[2]);
}

}  // namespace quirelet::pdf_raster
