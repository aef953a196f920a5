#pragma once
// How big a page job's page and pixmap are: the displayed page size in points, with degenerate
// boxes replaced, and the pixmap size and scale bounded so that no page can ask for an
// unreasonable amount of memory.
#include <array>
#include <cstdint>
#include <string>

#include "quirelet/pdf-syntax/page.hpp"
#include "quirelet/render/render_request.hpp"

namespace quirelet::render {

// Scale mode never goes past this many pixels a side, nor (before rounding) past kMaxPixmapArea.
inline constexpr float kMaxPixmapSide = 8192;
inline constexpr float kMaxPixmapArea = 64'000'000;
// Tile mode bounds each tile side.
inline constexpr std::uint32_t kMaxTileSide = 4096;
inline constexpr float kMinScale = 0.01F;
inline constexpr float kMaxScale = 400;

// The visible box (MediaBox cut to CropBox) as W x H points after the page's rotation: a side
// of at most 1/4096 pt gives the whole page the A4 size, other sides are raised to 1 pt.
[[nodiscard]] std::array<float, 2> display_page_size(const pdf_syntax::SyntaxPage& page) noexcept;

// The pixmap a drawing job makes and how the page is placed in it.
struct PixmapPlan {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float scale = 1;                    // pixels per point
  std::array<float, 2> origin{0, 0};  // the pixmap's top-left corner in the page image
};

// The plan for a page displayed at `width` x `height` points (finite, at least 0.5 each).
[[nodiscard]] PixmapPlan plan_pixmap(const RenderRequest& request, float width, float height) noexcept;

// A size in a message: the shortest decimal that reads back as the same float, "inf", "-inf" or
// "NaN".
[[nodiscard]] std::string format_page_size(float value);

}  // namespace quirelet::render
