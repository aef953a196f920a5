#pragma once
// What the clipboard holds for a new PDF, and the picture made into an image file for the
// image builder: a PNG is decoded and checked, then encoded again as 8-bit RGBA; BMP and JPEG
// pictures go to the builder as they are.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/document_tab.hpp"
#include "quirelet/engine/created_documents.hpp"
#include "quirelet/engine/engine.hpp"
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
[[nodiscard]] std::expected<engine::ImageInput, std::string> clipboard_pixels_file(const ui::shell::Image& pixels);
[[nodiscard]] std::expected<engine::ImageInput, std::string> clipboard_picture_file(
    const platform::ClipboardImage& picture);

// The pixels of a page area copied as a picture, at `scale` pixels per page point.
struct SnapshotRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  float scale = 1;
  friend bool operator==(const SnapshotRect&, const SnapshotRect&) = default;
};
// At most this many pixels are copied at once.
inline constexpr std::uint64_t kMaxSnapshotPixels = 64'000'000;
// `area` (x0, y0, x1, y1 in page points) at the screen's pixels per point (2 when unknown) times
// the zoom, the scale held within 0.5 to 8; "the area is too large at this zoom" beyond the limit.
[[nodiscard]] std::expected<SnapshotRect, std::string> snapshot_rect(const std::array<double, 4>& area,
                                                                     std::optional<float> pixels_per_point, float zoom);
// Renders `area` (page points) of page `page` of `tab` afresh at the tab's zoom and puts it on
// the clipboard as a picture; the picture's size in pixels, or why not.
[[nodiscard]] std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> copy_page_area_image(
    const engine::Engine& engine, const DocumentTab& tab, std::uint64_t page, const std::array<double, 4>& area,
    std::optional<float> pixels_per_point);

}  // namespace quirelet::gui
