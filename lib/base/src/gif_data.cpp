#include "quirelet/base/gif_data.hpp"

#include <algorithm>
#include <cstddef>

namespace quirelet::base {
namespace {

std::uint64_t le16(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
  return bytes[at] | (std::uint64_t{bytes[at + 1]} << 8);
}

// The bytes of a global or local colour table that the flags byte announces.
std::size_t colour_table(std::uint8_t flags) noexcept {
  return (flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0;
}

// Sub-blocks from `from` to their empty end, which `from` is left past; the data bytes they hold
// (those present).
std::uint64_t data_blocks(std::span<const std::uint8_t> bytes, std::size_t& from) noexcept {
  std::uint64_t total = 0;
  while (from < bytes.size() && bytes[from] != 0) {
    const std::size_t size = bytes[from];
    total += std::min(size, bytes.size() - from - 1);
    from += size + 1;
  }
  ++from;
  return total;
}

}  // namespace

bool gif_picture_exceeds_data(std::span<const std::uint8_t> bytes) noexcept {
  std::size_t at = 13;
  if (bytes.size() < at) return false;
  const std::uint64_t screen = le16(bytes, 6) * le16(bytes, 8);
  at += colour_table(bytes[10]);
  while (at < bytes.size()) {
    const std::uint8_t introducer = bytes[at];
    if (introducer == 0x21) {
      at += 2;
      data_blocks(bytes, at);
      continue;
    }
    if (introducer != 0x2C) return false;
    if (at + 10 > bytes.size()) break;
    const std::uint64_t frame = le16(bytes, at + 5) * le16(bytes, at + 7);
    at += 10 + colour_table(bytes[at + 9]) + 1;
    const std::uint64_t data = data_blocks(bytes, at);
    return std::max(frame, screen) > data * kGifPixelsPerByte;
  }
  // The file ends before its first frame's data: a decoder reads zeros for the rest and would
  // fill the whole screen from none of it.
  return screen > 0;
}

}  // namespace quirelet::base
