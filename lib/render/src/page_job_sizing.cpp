/*
 * Works out the displayed size of a page and, from it and the request, the size, scale and origin
 * of the pixmap. A tile request is bounded by itself, without the page size; otherwise the scale
 * is lowered until the whole page fits the side and area limits.
 */
#include "page_job_sizing.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace quirelet::render {

namespace {

constexpr float kDegenerateSide = 1.0F / 4096.0F;
constexpr float kA4Width = 595.2756F;
constexpr float kA4Height = 841.8898F;

// min and max that return the other operand when one is NaN.
template <typename T>
T min_number(T a, T b) noexcept {
  return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b);
}
template <typename T>
T max_number(T a, T b) noexcept {
  return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b);
}

// One side of the visible box: never negative, NaN operands ignored.
double visible_side(double media0, double media1, double crop0, double crop1) noexcept {
  // The overlap runs from the greater low edge to the smaller high edge. Boxes that do not meet
  // give 0: for 0..100 and 200..300, low is 200 and high is 100, so the last line yields 200 -
  // 200.
  const double low = max_number(media0, crop0);
  const double high = min_number(media1, crop1);
  return max_number(high, low) - low;
}

float at_least_one_point(float side) noexcept {
  if (std::isnan(side)) return 1.0F;
  return static_cast<float>(std::max(static_cast<double>(side), 1.0));
}

std::uint32_t pixel_side(float side, float scale) noexcept {
  // The 0.01 absorbs rounding noise: 100.005 pixels stay 100 instead of becoming 101.
  const float pixels = std::ceil(side * scale - 0.01F);
  // The conversion to an integer is undefined for NaN and infinity, so they must leave here.
  if (!std::isfinite(pixels)) return 1;
  return static_cast<std::uint32_t>(std::clamp(pixels, 1.0F, kMaxPixmapSide));
}

PixmapPlan plan_tile(const RenderRequest& request) noexcept {
  PixmapPlan plan;
  // A zero side is raised to 1, so a tile always has at least one pixel.
  plan.width = std::clamp<std::uint32_t>(request.tile.width, 1, kMaxTileSide);
  plan.height = std::clamp<std::uint32_t>(request.tile.height, 1, kMaxTileSide);
  // A NaN scale stays NaN through a clamp; the smallest scale keeps such a tile drawable.
  plan.scale = std::isnan(request.scale) ? kMinScale : std::clamp(request.scale, kMinScale, kMaxScale);
  plan.origin = {static_cast<float>(request.tile.x), static_cast<float>(request.tile.y)};
  return plan;
}

PixmapPlan plan_scale(const RenderRequest& request, float width, float height) noexcept {
  const float w = std::max(width, 1.0F);
  const float h = std::max(height, 1.0F);
  const float side_cap = kMaxPixmapSide / std::max(w, h);
  // Both sides grow with the scale, so the area grows with its square. For 1000 x 1000 pt side_cap
  // is 8.192 and area_cap is 8, so a requested scale of 10 ends as 8, giving 8000 x 8000 pixels.
  const float area_cap = std::sqrt(kMaxPixmapArea / (w * h));
  float scale = min_number(min_number(request.scale, side_cap), area_cap);
  // A zero or negative request falls back to the largest scale the caps allow; a NaN one has
  // already been passed over by min_number. The lower bound keeps the scale positive when w * h
  // overflows and area_cap becomes 0.
  if (!(std::isfinite(scale) && scale > 0)) {
    scale = std::max(min_number(side_cap, area_cap), std::numeric_limits<float>::min());
  }
  PixmapPlan plan;
  plan.scale = scale;
  plan.width = pixel_side(width, scale);
  plan.height = pixel_side(height, scale);
  return plan;
}

}  // namespace

std::array<float, 2> display_page_size(const pdf_syntax::SyntaxPage& page) noexcept {
  const auto& media = page.media_box();
  const auto& crop = page.crop_box();
  auto width = static_cast<float>(visible_side(media.x0, media.x1, crop.x0, crop.x1));
  auto height = static_cast<float>(visible_side(media.y0, media.y1, crop.y0, crop.y1));
  // One degenerate side replaces both, so the page never keeps a real width beside a made-up
  // height. NaN fails both comparisons and is raised to 1 pt below.
  if (std::abs(width) <= kDegenerateSide || std::abs(height) <= kDegenerateSide) {
    width = kA4Width;
    height = kA4Height;
  } else {
    width = at_least_one_point(width);
    height = at_least_one_point(height);
  }
  // Comes last so that the A4 replacement is turned too: such a page with an odd rotation is
  // 841.8898 wide.
  if (page.rotation() % 2 == 1) std::swap(width, height);
  return {width, height};
}

PixmapPlan plan_pixmap(const RenderRequest& request, float width, float height) noexcept {
  return request.mode == RenderMode::Tile ? plan_tile(request) : plan_scale(request, width, height);
}

std::string format_page_size(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // Fixed notation needs 39 digits for the largest float and about 50 characters for tiny ones, so
  // the conversion always fits.
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
  return {buffer, end};
}

}  // namespace quirelet::render
