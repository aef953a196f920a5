// Pixel sizes read from image headers, without decoding anything.
#include <algorithm>
#include <array>

#include "quirelet/xfa/image_decoding.hpp"

namespace quirelet::xfa {

namespace {

constexpr std::size_t kMaxJpegSteps = 10'000;
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 8) | b[at + 1];
}

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (be16(b, at) << 16) | be16(b, at + 2);
}

std::uint32_t le16(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at + 1]} << 8) | b[at];
}

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                     [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

bool is_frame_marker(std::uint8_t m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

}  // namespace

std::optional<JpegHeader> read_jpeg_header(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  if (n < 6 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  std::size_t p = 2;
  bool adobe = false;
  for (std::size_t step = 0; step < kMaxJpegSteps; ++step) {
    if (p + 1 >= n) return std::nullopt;
    const std::uint8_t m = bytes[p + 1];
    std::size_t skip = 0;
    if (bytes[p] != 0xFF || m == 0xFF) {
      skip = 1;
    } else if ((m >= 0xD0 && m <= 0xD9) || m == 0x01) {
      skip = 2;
    }
    if (skip != 0) {
      p += skip;
      if (p + 4 > n) return std::nullopt;
      continue;
    }
    if (p + 3 >= n) return std::nullopt;
    // A stated length below 3 still steps over the two length bytes.
    const std::size_t stated = be16(bytes, p + 2);
    const std::size_t segment = stated < 3 ? 2 : stated;
    if (m == 0xEE && p + 9 <= n && starts_with(bytes.subspan(p + 4), "Adobe")) adobe = true;
    if (is_frame_marker(m)) {
      if (p + 9 >= n) return std::nullopt;
      const std::uint32_t height = be16(bytes, p + 5);
      const std::uint32_t width = be16(bytes, p + 7);
      if (width == 0 || height == 0) return std::nullopt;
      return JpegHeader{width, height, bytes[p + 9], adobe};
    }
    p += 2 + segment;
    if (p + 4 > n) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> read_image_size(std::span<const std::uint8_t> bytes) {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    const auto header = read_jpeg_header(bytes);
    if (!header) return std::nullopt;
    width = header->width;
    height = header->height;
  } else if (bytes.size() >= 24 && std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin()) &&
             starts_with(bytes.subspan(12), "IHDR")) {
    width = be32(bytes, 16);
    height = be32(bytes, 20);
  } else if (bytes.size() >= 10 && (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a"))) {
    width = le16(bytes, 6);
    height = le16(bytes, 8);
  }
  if (width == 0 || height == 0) return std::nullopt;
  return std::pair{width, height};
}

}  // namespace quirelet::xfa
