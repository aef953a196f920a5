#pragma once
// Window pictures: the framebuffer read back after drawing, cut to a region given in points,
// encoded as PNG.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quirelet::ui::shell {

// RGBA, 8 bits per channel, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Region in points: left, top, right, bottom.
using PointRegion = std::array<double, 4>;

// The pixels of `region` (points × `ppp`, rounded half away from zero, clamped to the image);
// "the region is outside the window" when nothing is left.
[[nodiscard]] std::expected<Image, std::string> crop_to_region(const Image& image, const PointRegion& region,
                                                               double ppp);
// Undoes premultiplied alpha for pixels whose alpha is strictly between 0 and 255.
void unpremultiply(Image& image);
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Image& image);
// Any PNG as RGBA; the decoder's message on failure.
[[nodiscard]] std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes);

// Reads the current OpenGL framebuffer (the frame just drawn, before the buffers swap).
[[nodiscard]] Image read_framebuffer(int width, int height);

}  // namespace quirelet::ui::shell
