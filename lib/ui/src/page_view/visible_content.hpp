#pragma once
// Where a page's drawn content lies (pixels that are not paper white) and the zoom that makes
// it fill the view's width.
#include <cstdint>
#include <optional>
#include <span>

namespace quirelet::gui {

// Fractions of the image: [left, right) x [top, bottom).
struct InkBounds {
  float left = 0;
  float top = 0;
  float right = 1;
  float bottom = 1;
};

// None for an empty image or one without ink (alpha 17 or more and a channel below 240).
[[nodiscard]] std::optional<InkBounds> ink_bounds(std::span<const std::uint32_t> rgba, std::uint32_t width,
                                                  std::uint32_t height);

struct VisibleFit {
  float zoom = 1;
  float left = 0;  // the content's top-left corner as fractions of the page on screen
  float top = 0;
};

[[nodiscard]] VisibleFit fit_to_content(const InkBounds& bounds, std::uint16_t view_rotation, float page_width,
                                        float viewport_width, float zoom);

}  // namespace quirelet::gui
