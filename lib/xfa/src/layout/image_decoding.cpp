// PNG and GIF pictures decoded to the 8-bit samples of an image XObject and its soft mask.
#include "quirelet/xfa/image_decoding.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "quirelet/base/gif_data.hpp"
#include "quirelet/xfa/layout_steps.hpp"
#include "quirelet/xfa/value.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 65535
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace quirelet::xfa {

namespace {

// What the GIF decoder may allocate for one picture.
constexpr std::uint64_t kMaxGifDecodedBytes = 80'000'000;
// What the PNG decoder may allocate for one picture's frame: 64 MiB.
constexpr std::size_t kPngDecoderMemory = 67'108'864;
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

std::string pixel_limit_note() {
  return "an image has more than " + std::to_string(kMaxImagePixels / 1'000'000) + " million pixels and is left out";
}

bool too_large(std::uint64_t width, std::uint64_t height) {
  return width >= kMaxImageSide || height >= kMaxImageSide || width * height > kMaxImagePixels;
}

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

bool is_png(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 8 && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

bool is_gif(std::span<const std::uint8_t> bytes) {
  return starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a");
}

// Splits interleaved pixels into colour samples and, when the last channel is alpha, the alpha
// plane; an alpha plane that is opaque everywhere is dropped.
DecodedImage split_pixels(std::span<const std::uint8_t> pixels, std::size_t channels, bool has_alpha,
                          std::uint32_t width, std::uint32_t height) {
  const std::size_t colour = has_alpha ? channels - 1 : channels;
  const std::size_t count = std::size_t{width} * height;
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.colour_space = colour == 1 ? "DeviceGray" : "DeviceRGB";
  image.samples.reserve(count * colour);
  std::vector<std::uint8_t> alpha;
  if (has_alpha) alpha.reserve(count);
  bool translucent = false;
  for (std::size_t at = 0; at + channels <= pixels.size() && at / channels < count; at += channels) {
    image.samples.insert(image.samples.end(), pixels.begin() + static_cast<std::ptrdiff_t>(at),
                         pixels.begin() + static_cast<std::ptrdiff_t>(at + colour));
    if (has_alpha) {
      alpha.push_back(pixels[at + colour]);
      translucent = translucent || alpha.back() != 255;
    }
  }
  if (translucent) image.alpha = std::move(alpha);
  return image;
}

struct PngReader {
  png_image image{};
  PngReader() { image.version = PNG_IMAGE_VERSION; }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  ~PngReader() { png_image_free(&image); }
};

std::expected<DecodedImage, std::string> decode_png(std::span<const std::uint8_t> bytes) {
  PngReader png;
  if (png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()) == 0) {
    return std::unexpected(image_error_note(png.image.message));
  }
  if (too_large(png.image.width, png.image.height)) return std::unexpected(pixel_limit_note());
  // Palettes, low bit depths and transparency chunks come out expanded, 16-bit samples as 8.
  png.image.format &= ~static_cast<png_uint_32>(PNG_FORMAT_FLAG_LINEAR | PNG_FORMAT_FLAG_COLORMAP);
  const std::size_t buffer = PNG_IMAGE_SIZE(png.image);
  if (buffer == 0) return std::unexpected(image_failure_note("image too large"));
  if (buffer > kPngDecoderMemory) {
    return std::unexpected(image_error_note("the picture needs more than the decoder's 64 MiB of memory"));
  }
  std::vector<std::uint8_t> frame(buffer);
  if (png_image_finish_read(&png.image, nullptr, frame.data(), 0, nullptr) == 0) {
    return std::unexpected(image_error_note(png.image.message));
  }
  const std::size_t channels = PNG_IMAGE_PIXEL_CHANNELS(png.image.format);
  const std::size_t line = PNG_IMAGE_ROW_STRIDE(png.image);
  if (frame.size() < line * png.image.height) return std::unexpected(short_image_data_note());
  const bool has_alpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  return split_pixels(frame, channels, has_alpha, png.image.width, png.image.height);
}

struct StbFree {
  void operator()(stbi_uc* pixels) const noexcept { stbi_image_free(pixels); }
};

std::expected<DecodedImage, std::string> decode_gif(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return std::unexpected(pixel_limit_note());
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) {
    return std::unexpected(image_error_note(stbi_failure_reason()));
  }
  if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) * 4 > kMaxGifDecodedBytes) {
    return std::unexpected(pixel_limit_note());
  }
  if (base::gif_picture_exceeds_data(bytes)) return std::unexpected(short_image_data_note());
  std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4));
  if (!pixels) return std::unexpected(image_error_note(stbi_failure_reason()));
  if (width <= 0 || height <= 0 || too_large(std::uint64_t(width), std::uint64_t(height))) {
    return std::unexpected(pixel_limit_note());
  }
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  const std::span<const std::uint8_t> rgba(pixels.get(), std::size_t{w} * h * 4);
  bool grey = true;
  for (std::size_t at = 0; at < rgba.size() && grey; at += 4)
    grey = rgba[at] == rgba[at + 1] && rgba[at] == rgba[at + 2];
  if (!grey) return split_pixels(rgba, 4, true, w, h);
  // A grey picture keeps one sample per pixel: its red byte.
  std::vector<std::uint8_t> grey_alpha;
  grey_alpha.reserve(rgba.size() / 2);
  for (std::size_t at = 0; at < rgba.size(); at += 4) {
    grey_alpha.push_back(rgba[at]);
    grey_alpha.push_back(rgba[at + 3]);
  }
  return split_pixels(grey_alpha, 2, true, w, h);
}

}  // namespace

std::expected<DecodedImage, std::string> decode_image_samples(std::span<const std::uint8_t> bytes) {
  const auto size = image_pixel_size(bytes);
  if (!size) return std::unexpected(image_failure_note("unreadable header"));
  if (too_large(size->first, size->second)) return std::unexpected(pixel_limit_note());
  if (is_png(bytes)) return decode_png(bytes);
  if (is_gif(bytes)) return decode_gif(bytes);
  return std::unexpected(image_failure_note("not a PNG or GIF"));
}

}  // namespace quirelet::xfa
