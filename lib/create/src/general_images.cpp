// GIF (first frame) and BMP files through a general decoder, as 8-bit RGBA.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>

#include "byte_reading.hpp"
#include "quirelet/base/gif_data.hpp"
#include "quirelet/create/image_intake.hpp"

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
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS (1 << 16)
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace quirelet::create {
namespace {

// What the decoder may allocate for one picture.
constexpr std::uint64_t kMaxDecoderBytes = std::uint64_t{512} << 20;

struct StbFree {
  void operator()(stbi_uc* pixels) const noexcept { stbi_image_free(pixels); }
};

using detail::le16;
using detail::le32;

// The first bytes of a file with zeros past its end, as the decoder reads a file cut short.
std::array<std::uint8_t, 64> padded_head(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, 64> head{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), head.size()), head.begin());
  return head;
}

// Whether an uncompressed BMP holds fewer bytes than its rows need (the last row's padding
// aside). The decoder reads the missing bytes as zeros, so a file of a few dozen bytes that
// names a picture of a hundred million pixels would be decoded in full, for seconds and half a
// gigabyte, into a picture that is not in the file; a file that ends inside its own header is
// read the same way. The decoder reads no compressed BMP, so none can be that short honestly.
bool bmp_pixels_cut_short(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 18) return false;
  const std::array<std::uint8_t, 64> head = padded_head(bytes);
  const std::uint64_t header = le32(head, 14);
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint64_t bits = 0;
  std::uint64_t compression = 0;
  if (header == 12) {
    width = le16(head, 18);
    height = le16(head, 20);
    bits = le16(head, 24);
  } else if (header >= 40) {
    width = le32(head, 18);
    // Negative heights (rows top down) count by their size.
    const auto signed_height = static_cast<std::int32_t>(le32(head, 22));
    height = static_cast<std::uint64_t>(std::abs(std::int64_t{signed_height}));
    bits = le16(head, 28);
    compression = le32(head, 30);
  } else {
    return false;
  }
  // Rows are raw unless the decoder refuses the method: RLE (1, 2), or 4 and up read as a
  // signed number, so that a method with its top bit set passes as raw rows.
  const auto method = static_cast<std::int32_t>(compression);
  const bool uncompressed = method != 1 && method != 2 && method < 4;
  if (!uncompressed || width == 0 || height == 0 || width > (1u << 16) || height > (1u << 16) || bits > 64)
    return false;
  const std::uint64_t stride = (width * bits + 31) / 32 * 4;
  const std::uint64_t needed = 14 + header + stride * (height - 1) + (width * bits + 7) / 8;
  return bytes.size() < needed;
}

// What the decoder allocates per pixel of the picture: four bytes for the picture, and for a
// GIF four more for the background and one for the history of the frames.
std::uint64_t decoder_bytes_per_pixel(GeneralFormat format) {
  return format == GeneralFormat::Gif ? 9 : 4;
}

}  // namespace

std::expected<PreparedImage, OpenError> decode_general_image(std::string_view name, std::span<const std::uint8_t> bytes,
                                                             GeneralFormat format) {
  const char* kind = format == GeneralFormat::Gif ? "GIF" : "BMP";
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return std::unexpected(file_error(name, std::string("the ") + kind + " file is too large"));
  }
  const auto* data = bytes.data();
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0) {
    return std::unexpected(
        file_error(name, std::string("not a readable ") + kind + " image (" + stbi_failure_reason() + ")"));
  }
  if (width <= 0 || height <= 0)
    return std::unexpected(file_error(name, std::string("the ") + kind + " image has no pixels"));
  if (std::uint64_t(width) * std::uint64_t(height) * decoder_bytes_per_pixel(format) > kMaxDecoderBytes) {
    return std::unexpected(file_error(name, "image too large"));
  }
  if (format == GeneralFormat::Bmp && bmp_pixels_cut_short(bytes)) {
    return std::unexpected(file_error(name, "not a readable BMP image (its pixel data is cut short)"));
  }
  if (format == GeneralFormat::Gif && base::gif_picture_exceeds_data(bytes)) {
    return std::unexpected(file_error(name, "not a readable GIF image (its pixel data is cut short)"));
  }
  std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 4));
  if (!pixels) {
    return std::unexpected(
        file_error(name, std::string("not a readable ") + kind + " image (" + stbi_failure_reason() + ")"));
  }
  if (width <= 0 || height <= 0)
    return std::unexpected(file_error(name, std::string("the ") + kind + " image has no pixels"));
  const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
  return PreparedImage::from_rgba({pixels.get(), size}, static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height), 72, 72);
}

}  // namespace quirelet::create
