#pragma once
// The pictures of XFA image fields and draws read for image XObjects: JPEG frame headers for
// embedding the data as it is, and PNG and GIF data decoded to 8-bit samples with their
// transparency split off.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quirelet::xfa {

// Most pixels a decoded picture may have, and the side it must stay below.
inline constexpr std::uint64_t kMaxImagePixels = 20'000'000;
inline constexpr std::uint64_t kMaxImageSide = 65'536;

struct JpegHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t components = 0;
  // An Adobe APP14 segment came before the frame header.
  bool adobe = false;
  friend bool operator==(const JpegHeader&, const JpegHeader&) = default;
};

struct DecodedImage {
  std::vector<std::uint8_t> samples;  // rows top to bottom, 1 (grey) or 3 (RGB) bytes per pixel
  // One byte per pixel, only when some pixel is not fully opaque.
  std::optional<std::vector<std::uint8_t>> alpha;
  std::string colour_space;  // "DeviceGray" or "DeviceRGB"
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The first frame header of JPEG data, or none.
[[nodiscard]] std::optional<JpegHeader> read_jpeg_header(std::span<const std::uint8_t> bytes);
// PNG or GIF data as samples, or the note telling why the picture is left out.
[[nodiscard]] std::expected<DecodedImage, std::string> decode_image_samples(std::span<const std::uint8_t> bytes);

}  // namespace quirelet::xfa
