#pragma once
// What the clipboard holds for a new PDF, and the picture made into an image file for the
// image builder: a PNG is decoded and checked, then encoded again as 8-bit RGBA; BMP and JPEG
// pictures go to the builder as they are.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/engine/created_documents.hpp"
#include "quirelet/platform/clipboard_image.hpp"
#include "quirelet/ui/shell/screenshot.hpp"

namespace quirelet::gui {

struct ClipboardContent {
  std::optional<platform::ClipboardImage> picture;
  std::string text;
};

// True when the text holds nothing but white space.
[[nodiscard]] bool is_blank_text(std::string_view text);
// RGBA pixels as the PNG file "Clipboard.png"; "the clipboard image is empty or malformed" for a
// zero side or a byte count other than width × height × 4.
[[nodiscard]] std::expected<engine::ImageFile, std::string> clipboard_pixels_file(const ui::shell::Image& pixels);
[[nodiscard]] std::expected<engine::ImageFile, std::string> clipboard_picture_file(
    const platform::ClipboardImage& picture);

}  // namespace quirelet::gui
