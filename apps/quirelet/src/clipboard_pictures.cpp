/*
 * Turns a clipboard picture into a named image file: a PNG is decoded and passes through the pixel
 * check, while other types keep their bytes, and any type but BMP is named as a JPEG.
 */
#include "clipboard_pictures.hpp"

#include <algorithm>

#include "quirelet/base/utf.hpp"

namespace quirelet::gui {

bool is_blank_text(std::string_view text) {
  return base::trim_unicode_white_space(text).empty();
}

std::expected<engine::ImageFile, std::string> clipboard_pixels_file(const ui::shell::Image& pixels) {
  // Negative sides become 0 before the cast, which would otherwise make them huge. The product is
  // taken in 64 bits: 2 × 3 pixels need 24 bytes.
  const auto expected_bytes =
      static_cast<std::uint64_t>(std::max(pixels.width, 0)) * static_cast<std::uint64_t>(std::max(pixels.height, 0)) * 4;
  if (pixels.width <= 0 || pixels.height <= 0 || pixels.rgba.size() != expected_bytes) {
    return std::unexpected(std::string("the clipboard image is empty or malformed"));
  }
  auto png = ui::shell::encode_png(pixels);
  if (!png) return std::unexpected(png.error());
  return engine::ImageFile{"Clipboard.png", std::move(*png)};
}

std::expected<engine::ImageFile, std::string> clipboard_picture_file(const platform::ClipboardImage& picture) {
  if (picture.media_type == "image/png") {
    auto pixels = ui::shell::decode_png(picture.bytes);
    if (!pixels) return std::unexpected(pixels.error());
    return clipboard_pixels_file(*pixels);
  }
  const char* name = picture.media_type == "image/bmp" ? "Clipboard.bmp" : "Clipboard.jpg";
  return engine::ImageFile{name, picture.bytes};
}

}  // namespace quirelet::gui
