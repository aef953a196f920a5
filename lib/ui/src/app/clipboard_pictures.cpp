/*
 * Turns clipboard pictures into named image files and works out the pixel rectangle for copying
 * part of a page. A PNG goes through clipboard_pixels_file after decoding, so both entry points
 * share one size check; other pictures keep their bytes and gain only a name. The functions share
 * no state and return failures as text.
 */
#include "app/clipboard_pictures.hpp"

#include <algorithm>
#include <cmath>

#include "quirelet/base/utf.hpp"

namespace quirelet::gui {

bool is_blank_text(std::string_view text) {
  return base::trim_unicode_white_space(text).empty();
}

std::expected<engine::ImageInput, std::string> clipboard_pixels_file(const ui::shell::Image& pixels) {
  // Negative sides count as 0 before the cast, which would otherwise turn them into huge unsigned
  // values.
  const auto expected_bytes = static_cast<std::uint64_t>(std::max(pixels.width, 0)) *
                              static_cast<std::uint64_t>(std::max(pixels.height, 0)) * 4;
  if (pixels.width <= 0 || pixels.height <= 0 || pixels.rgba.size() != expected_bytes) {
    return std::unexpected(std::string("the clipboard image is empty or malformed"));
  }
  auto png = ui::shell::encode_png(pixels);
  if (!png) return std::unexpected(png.error());
  return engine::ImageInput{"Clipboard.png", std::move(*png)};
}

std::expected<engine::ImageInput, std::string> clipboard_picture_file(const platform::ClipboardImage& picture) {
  if (picture.media_type == "image/png") {
    auto pixels = ui::shell::decode_png(picture.bytes);
    if (!pixels) return std::unexpected(pixels.error());
    return clipboard_pixels_file(*pixels);
  }
  const char* name = picture.media_type == "image/bmp" ? "Clipboard.bmp" : "Clipboard.jpg";
  return engine::ImageInput{name, picture.bytes};
}

namespace {

// Negative values become 0 and values past the 32-bit range its largest value.
std::uint32_t to_pixels(double value) {
  // Written as a negated test so that NaN also gives 0; converting NaN to an integer is undefined.
  if (!(value > 0)) return 0;
  if (value >= 4294967295.0) return 4294967295U;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::expected<SnapshotRect, std::string> snapshot_rect(const std::array<double, 4>& area,
                                                       std::optional<float> pixels_per_point, float zoom) {
  // With an unknown screen density and zoom 1.5 the scale is 2 × 1.5 = 3; an x range of 10.5 to 20
  // then gives x = 31 and width = 29.
  const float scale = std::clamp(pixels_per_point.value_or(2.0F) * zoom, 0.5F, 8.0F);
  SnapshotRect rect;
  rect.scale = scale;
  rect.x = to_pixels(std::floor(area[0] * scale));
  rect.y = to_pixels(std::floor(area[1] * scale));
  rect.width = std::max<std::uint32_t>(1, to_pixels(std::ceil((area[2] - area[0]) * scale)));
  rect.height = std::max<std::uint32_t>(1, to_pixels(std::ceil((area[3] - area[1]) * scale)));
  // Multiplied in 64 bits: 65536 × 65536 would wrap to 0 in 32 bits and pass the limit.
  if (std::uint64_t{rect.width} * rect.height > kMaxSnapshotPixels) {
    return std::unexpected(std::string("the area is too large at this zoom"));
  }
  return rect;
}

}  // namespace quirelet::gui
