/*
 * Reads the window's pixels back from OpenGL, cuts a rectangle out of an image, and turns
 * premultiplied colours into straight ones. The functions keep no state and share only the image
 * layout: four bytes a pixel, top row first, no padding between rows. Reading needs a current GL
 * context and takes the back buffer, so it belongs after drawing and before the swap.
 */
#include "quirelet/ui/shell/screenshot.hpp"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quirelet::ui::shell {
namespace {

// The result lies in 0..limit: 10.25 points at 2 pixels a point make 20.5, hence 21. The negated
// test also sends NaN to 0, and capping before the cast keeps a huge double from overflowing long.
long to_pixel(double points, double ppp, int limit) {
  const double scaled = std::round(points * ppp);  // halves away from zero
  if (!(scaled > 0)) return 0;
  return static_cast<long>(std::min(scaled, static_cast<double>(limit)));
}

}  // namespace

std::expected<Image, std::string> crop_to_region(const Image& image, const PointRegion& region, double ppp) {
  // The region holds four edges, not a corner and a size. Rounding each edge by itself lets
  // neighbouring regions meet without a gap or overlap.
  const long left = to_pixel(region[0], ppp, image.width);
  const long top = to_pixel(region[1], ppp, image.height);
  const long right = to_pixel(region[2], ppp, image.width);
  const long bottom = to_pixel(region[3], ppp, image.height);
  // A region wholly outside has been clamped to a single edge by now, so it ends up empty here.
  if (right <= left || bottom <= top) return std::unexpected(std::string("the region is outside the window"));
  Image out;
  out.width = static_cast<int>(right - left);
  out.height = static_cast<int>(bottom - top);
  out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  const std::size_t row_bytes = static_cast<std::size_t>(out.width) * 4;
  for (long y = top; y < bottom; ++y) {
    const std::size_t from =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(left)) * 4;
    std::memcpy(out.rgba.data() + static_cast<std::size_t>(y - top) * row_bytes, image.rgba.data() + from, row_bytes);
  }
  return out;
}

void unpremultiply(Image& image) {
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    const std::uint8_t a = image.rgba[i + 3];
    // Alpha 0 would divide by zero and has no colour to recover; at 255 both forms are equal.
    if (a == 0 || a == 255) continue;
    // With alpha 128 a stored 64 becomes 127.5, and the added half makes it 128. The cap catches
    // colours larger than their alpha.
    const float factor = 255.0f / static_cast<float>(a);
    for (std::size_t c = 0; c < 3; ++c) {
      image.rgba[i + c] =
          static_cast<std::uint8_t>(std::min(255.0f, factor * static_cast<float>(image.rgba[i + c]) + 0.5f));
    }
  }
}

Image read_framebuffer(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> bottom_up(row_bytes * static_cast<std::size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  image.rgba.resize(bottom_up.size());
  // OpenGL counts rows from the bottom; the window has no transparency to show.
  for (int y = 0; y < height; ++y) {
    std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * row_bytes,
                bottom_up.data() + static_cast<std::size_t>(height - 1 - y) * row_bytes, row_bytes);
  }
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

}  // namespace quirelet::ui::shell
