// PNG files decoded to 8-bit gray or RGB samples with their alpha split off.
#include <png.h>

#include <limits>

#include "byte_reading.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/create/image_intake.hpp"

namespace quirelet::create {
namespace {

// Decoded frames above this size are refused before anything is allocated: a small file can
// claim a size no machine can hold.
constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{512} << 20;

// The resolution of the physical-dimensions chunk when it is in pixels per metre.
std::pair<double, double> png_resolution(std::span<const std::uint8_t> bytes) {
  std::size_t at = 8;
  while (bytes.size() - at >= 12) {
    const std::uint32_t length = detail::be32(bytes, at);
    const std::string_view type = base::text_view(bytes.subspan(at + 4, 4));
    if (type == "IDAT" || type == "IEND" || length > bytes.size() - at - 12) break;
    if (type == "pHYs" && length >= 9) {
      const auto data = bytes.subspan(at + 8, length);
      const std::uint32_t x = detail::be32(data, 0);
      const std::uint32_t y = detail::be32(data, 4);
      if (data[8] == 1 && x != 0 && y != 0) return {x * 0.0254, y * 0.0254};
      break;
    }
    at += 12 + std::size_t{length};
  }
  return {72, 72};
}

struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  ~PngImage() { png_image_free(&image); }
};

}  // namespace

std::expected<PreparedImage, OpenError> decode_png_image(std::string_view name, std::span<const std::uint8_t> bytes) {
  PngImage png;
  if (png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()) == 0) {
    return std::unexpected(file_error(name, png.image.message));
  }
  // Palettes, low bit depths and transparency chunks come out expanded; 16-bit samples are
  // reduced to 8 bits.
  png.image.format &= ~static_cast<png_uint_32>(PNG_FORMAT_FLAG_LINEAR | PNG_FORMAT_FLAG_COLORMAP);
  const bool color = (png.image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  const bool has_alpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  const std::uint64_t channels = (color ? 3 : 1) + (has_alpha ? 1 : 0);
  const std::uint64_t width = png.image.width;
  const std::uint64_t height = png.image.height;
  if (width == 0 || height == 0 || width * channels > kMaxDecodedBytes / height) {
    return std::unexpected(file_error(name, "image too large"));
  }
  std::vector<std::uint8_t> frame(width * channels * height);
  if (png_image_finish_read(&png.image, nullptr, frame.data(), 0, nullptr) == 0) {
    return std::unexpected(file_error(name, png.image.message));
  }
  const std::size_t colour_bytes = color ? 3 : 1;
  PreparedImage image;
  image.data.reserve(width * height * colour_bytes);
  std::vector<std::uint8_t> alpha;
  bool translucent = false;
  for (std::size_t at = 0; at + channels <= frame.size(); at += channels) {
    image.data.insert(image.data.end(), frame.begin() + static_cast<std::ptrdiff_t>(at),
                      frame.begin() + static_cast<std::ptrdiff_t>(at + colour_bytes));
    if (has_alpha) {
      alpha.push_back(frame[at + colour_bytes]);
      translucent = translucent || alpha.back() != 255;
    }
  }
  image.dict.set("ColorSpace", cos::CosObject::new_name(color ? "DeviceRGB" : "DeviceGray"));
  image.dict.set("BitsPerComponent", cos::CosObject(8));
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  if (translucent) image.soft_mask = SoftMask{soft_mask_dictionary(image.width, image.height), std::move(alpha)};
  std::tie(image.x_dpi, image.y_dpi) = png_resolution(bytes);
  return image;
}

}  // namespace quirelet::create
