#pragma once
// A rendered page leaves the program as a PNG, JPEG or TIFF file. Every encoder takes the
// rasteriser's pixels as they are: width × height pixels, rows from the top, four bytes R, G, B,
// A per pixel with the colours premultiplied by alpha; the buffer holds exactly 4 × width ×
// height bytes. The result is the whole file, or the failing encoder's own message.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace quirelet::engine {

using EncodedImage = std::expected<std::vector<std::uint8_t>, std::string>;

// RGBA with the premultiplication undone; deflate level 6, each row with the filter of the
// smallest sum of absolute values; no chunk but IHDR, IDAT and IEND, so the file carries no resolution.
[[nodiscard]] EncodedImage encode_page_png(std::uint32_t width, std::uint32_t height,
                                           std::span<const std::uint8_t> pixels);
// Flattened onto white; baseline, three components; quality 0 counts as 1, above 100 as 100.
[[nodiscard]] EncodedImage encode_page_jpeg(std::uint32_t width, std::uint32_t height,
                                            std::span<const std::uint8_t> pixels, std::uint8_t quality);
// Flattened onto white; little-endian, uncompressed RGB in strips of about a million bytes.
[[nodiscard]] EncodedImage encode_page_tiff(std::uint32_t width, std::uint32_t height,
                                            std::span<const std::uint8_t> pixels);

// The pixels composited over white, three bytes per pixel: C + (255 − A), capped at 255.
[[nodiscard]] std::vector<std::uint8_t> flatten_onto_white(std::span<const std::uint8_t> pixels);
// A copy with the premultiplication undone for partly transparent pixels.
[[nodiscard]] std::vector<std::uint8_t> unpremultiply(std::span<const std::uint8_t> pixels);

}  // namespace quirelet::engine
