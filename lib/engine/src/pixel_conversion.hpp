#pragma once
// Pixel conversions shared by the page-image encoders, on caller-owned buffers so an encoder can
// convert one row at a time.
#include <cstdint>
#include <span>

namespace quirelet::engine {

// Writes the whole pixels of `premultiplied` to `straight` (at least as long) with the
// premultiplication undone: a colour C of a pixel with alpha 1..254 becomes
// min(255, (C × 255 + A / 2) / A); alpha 0 and 255 pixels are copied unchanged. The two spans may
// be the same buffer.
void unpremultiply_into(std::span<const std::uint8_t> premultiplied, std::span<std::uint8_t> straight);

}  // namespace quirelet::engine
