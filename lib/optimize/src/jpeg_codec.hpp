#pragma once
// Private: baseline JPEG encoding and decoding in memory through libjpeg-turbo, with its
// errors turned into empty results.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quirelet::optimize {

struct DecodedJpeg {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // 8-bit gray or RGB as asked
};

// Decodes baseline or progressive data to 8-bit gray (components 1) or RGB (3); nothing when
// the data is damaged, the colour cannot be converted or the image exceeds `limit` bytes.
[[nodiscard]] std::optional<DecodedJpeg> decode_jpeg(std::span<const std::uint8_t> data, unsigned components,
                                                     std::uint64_t limit);
// Baseline JFIF with 1 x 1 sampling and the standard tables scaled to `quality` (1..100);
// nothing for a side of 65,536 or more.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> encode_jpeg(std::span<const std::uint8_t> pixels,
                                                                   std::uint32_t width, std::uint32_t height,
                                                                   unsigned components, int quality);

}  // namespace quirelet::optimize
