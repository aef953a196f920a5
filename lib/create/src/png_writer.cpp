// Exported pictures as PNG files through libpng's whole-image writer: its messages are the
// encoder's own, and it keeps no state between calls.
#include <png.h>

#include "quirelet/create/image_export.hpp"

namespace quirelet::create {
namespace {

// Ties libpng's read or write state to a scope, so each early return frees it. Copying is off
// because two owners would free the same state. The version has to be set before any libpng call.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  ~PngImage() { png_image_free(&image); }
};

}  // namespace

// Takes packed rows, three bytes per pixel or four with alpha; bytes beyond the last row are
// ignored.
std::expected<std::vector<std::uint8_t>, std::string> encode_rgb_png(std::uint32_t width, std::uint32_t height,
                                                                     std::span<const std::uint8_t> pixels, bool alpha) {
  const std::size_t channels = alpha ? 4 : 3;
  // Dividing avoids the overflow that multiplying the sides could cause. A 2 by 3 RGB picture
  // needs 18 bytes: 18 / 3 / 2 is 3 and passes, 17 gives 2 and is refused.
  if (width == 0 || height == 0 || pixels.size() / channels / width < height) {
    return std::unexpected("the pixels do not fill the picture");
  }
  PngImage png;
  png.image.width = width;
  png.image.height = height;
  png.image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only works out the size, which the second call needs for its buffer.
  if (png_image_write_to_memory(&png.image, nullptr, &size, 0, pixels.data(), 0, nullptr) == 0) {
    return std::unexpected(std::string(png.image.message));
  }
  std::vector<std::uint8_t> bytes(size);
  if (png_image_write_to_memory(&png.image, bytes.data(), &size, 0, pixels.data(), 0, nullptr) == 0) {
    return std::unexpected(std::string(png.image.message));
  }
  // The second call sets size to the bytes really written, so any surplus is cut.
  bytes.resize(size);
  return bytes;
}

}  // namespace quirelet::create
