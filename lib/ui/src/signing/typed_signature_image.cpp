// Each pixel row is filled by the even-odd rule along the line through its middle.
#include "signing/typed_signature_image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "quirelet/fonts/glyph_outline.hpp"

namespace quirelet::gui {
namespace {

constexpr std::uint32_t kMaxSide = 4096;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000U;  // R, G, B 0 and A 255 in memory order

}  // namespace

std::vector<std::uint32_t> render_typed_signature(std::string_view text, std::uint32_t width, std::uint32_t height) {
  if (width > kMaxSide || height > kMaxSide) return {};
  std::vector<std::uint32_t> pixels(std::size_t{width} * height, 0);
  const fonts::SignatureOutline outline = fonts::draw_signature_text_outlines(text);
  const auto [min_x, min_y, max_x, max_y] = fonts::outline_bounds(outline);
  if (!(min_x <= max_x) || !(min_y <= max_y)) return pixels;
  const double box_w = std::max(max_x - min_x, 0.01);
  const double box_h = std::max(max_y - min_y, 0.1);
  const double w = width;
  const double h = height;
  const double s = std::min(0.95 * w / box_w, 0.9 * h / box_h);
  const double left = (w - s * box_w) / 2;
  const double middle = (max_y + min_y) / 2 * s + h / 2;
  // Each edge is kept with the rows whose middles it crosses, so a row meets only its own edges:
  // a row that went through every edge of the text made each typed letter cost the whole name
  // again for every row.
  struct Edge {
    std::array<double, 2> a, b;
  };
  std::vector<std::vector<Edge>> starting(height);
  for (const fonts::Contour& contour : outline.contours) {
    const auto mapped = [&](std::size_t i) -> std::array<double, 2> {
      const fonts::OutlinePoint& p = contour[i % contour.size()];
      return {(p.x - min_x) * s + left, middle - p.y * s};
    };
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const std::array<double, 2> a = mapped(i);
      const std::array<double, 2> b = mapped(i + 1);
      // The rows whose middle y has exactly one end of the edge at or above it.
      const double low = std::min(a[1], b[1]);
      const double high = std::max(a[1], b[1]);
      const double first = std::max(std::ceil(low - 0.5), 0.0);
      const double last = std::min(std::ceil(high - 0.5), h);
      if (!(first < last)) continue;
      starting[static_cast<std::size_t>(first)].push_back({a, b});
    }
  }
  std::vector<Edge> active;
  std::vector<double> crossings;
  for (std::uint32_t row = 0; row < height; ++row) {
    const double y = row + 0.5;
    std::erase_if(active, [&](const Edge& e) { return (e.a[1] <= y) == (e.b[1] <= y); });
    active.insert(active.end(), starting[row].begin(), starting[row].end());
    crossings.clear();
    for (const Edge& e : active) {
      if ((e.a[1] <= y) == (e.b[1] <= y)) continue;
      crossings.push_back(e.a[0] + (y - e.a[1]) / (e.b[1] - e.a[1]) * (e.b[0] - e.a[0]));
    }
    std::ranges::sort(crossings);
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const double from = std::clamp(std::round(crossings[i]), 0.0, w);
      const double to = std::clamp(std::round(crossings[i + 1]), 0.0, w);
      for (auto x = static_cast<std::uint32_t>(from); x < static_cast<std::uint32_t>(to); ++x) {
        pixels[std::size_t{row} * width + x] = kOpaqueBlack;
      }
    }
  }
  return pixels;
}

}  // namespace quirelet::gui
