#pragma once
// How much of a GIF picture its data can hold, checked before a decoder fills the picture.
#include <cstdint>
#include <span>

namespace quirelet::base {

// The most pixels one byte of a GIF frame's compressed data can stand for: a code takes at
// least two bits and the longest string of the code table is 4096 pixels.
inline constexpr std::uint64_t kGifPixelsPerByte = 4 * 4096;

// Whether a GIF's picture has more pixels than its first frame's compressed data could hold,
// however well it compressed. Decoders fill what the data leaves out, the whole logical screen
// around a frame included (a frame never reaches past it), so a file of a few dozen bytes, with a
// frame of no pixels on a screen of 7000 x 7000, could otherwise take hundreds of megabytes and
// seconds; a file that ends before its first frame's data holds none. No verdict (false) when the
// file is laid out in a way a decoder refuses anyway.
[[nodiscard]] bool gif_picture_exceeds_data(std::span<const std::uint8_t> bytes) noexcept;

}  // namespace quirelet::base
