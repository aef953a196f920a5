// The frame header of JPEG data, read without decoding anything, so the data can be embedded
// as it is.
#include <algorithm>
#include <array>

#include "quirelet/xfa/image_decoding.hpp"

namespace quirelet::xfa {

namespace {

// Bounds the marker search. Each skipped stray byte costs a step just as a whole segment does, so
// long padding can use up the limit.
constexpr std::size_t kMaxJpegSteps = 10'000;

std::uint32_t be16(std::span<const std::uint8_t> b, std::size_t at) {
  // The caller must make sure that at + 1 is inside the data. Bytes 0x01 0x2C give 300.
  return (std::uint32_t{b[at]} << 8) | b[at + 1];
}

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                     [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

bool is_frame_marker(std::uint8_t m) {
  // The three excluded codes lie in the same range but start no frame: Huffman tables, a reserved
  // code and arithmetic coding conditions.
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
    // Moves one byte only, since the second of two 0xFF bytes may itself begin the marker.
    if (bytes[p] != 0xFF || m == 0xFF) {
      skip = 1;
    } else if ((m >= 0xD0 && m <= 0xD9) || m == 0x01) {
      // These markers stand alone, with no length field to read.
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
    // Seen only when this segment comes before the frame header, because the search returns there.
    if (m == 0xEE && p + 9 <= n && starts_with(bytes.subspan(p + 4), "Adobe")) adobe = true;
    if (is_frame_marker(m)) {
      // From the marker, height is at offset 5, width at 7 and the component count at 9, so ten
      // bytes must be present.
      if (p + 9 >= n) return std::nullopt;
      const std::uint32_t height = be16(bytes, p + 5);
      const std::uint32_t width = be16(bytes, p + 7);
      if (width == 0 || height == 0) return std::nullopt;
      return JpegHeader{width, height, bytes[p + 9], adobe};
    }
    // The stated length includes its own two bytes but not the marker: 16 moves on by 18.
    p += 2 + segment;
    if (p + 4 > n) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quirelet::xfa
