#include "shading_row_spans.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quirelet::pdf_interpret {

RowSpans::RowSpans(Point a, Point b, Point c, std::uint32_t first_column, std::uint32_t column_end,
                   std::uint32_t first_row, std::uint32_t row_end) noexcept
    : first_(first_column), end_(column_end) {
  const std::array<Point, 3> from{a, b, c};
  const std::array<Point, 3> to{b, c, a};
  double reach = 0;  // what the edge products can grow to over the box
  for (std::size_t i = 0; i < 3; ++i) {
    Edge& e = edges_[i];
    e.from = from[i];
    e.dx = to[i].x - from[i].x;
    e.dy = to[i].y - from[i].y;
    e.hx = std::max(std::abs(first_column - e.from.x), std::abs(column_end - e.from.x));
    e.hy = std::max(std::abs(first_row - e.from.y), std::abs(row_end - e.from.y));
    reach += e.hy * std::abs(e.dx) + e.hx * std::abs(e.dy);
  }
  // The edge functions sum to twice the signed area everywhere, so with the area well clear of
  // their rounding no point can pass the test with all three signs against the orientation.
  const double area = (c.y - a.y) * (b.x - a.x) - (c.x - a.x) * (b.y - a.y);
  cut_ = std::abs(area) > kSure * reach && reach < kFar;
  positive_ = area > 0;
}

std::pair<std::uint32_t, std::uint32_t> RowSpans::columns(std::uint32_t y) const noexcept {
  if (!cut_) return {first_, end_};
  double lo = first_, hi = static_cast<double>(end_) - 1;
  for (const Edge& e : edges_) {
    if (e.dy == 0) continue;  // level edges constrain rows, not columns
    const double level = (y - e.from.y) * e.dx;
    const double crossing = e.from.x + level / e.dy;
    const double margin =
        1 + kSure * ((e.hy * std::abs(e.dx) + e.hx * std::abs(e.dy)) / std::abs(e.dy) + std::abs(crossing));
    if (!std::isfinite(crossing) || !(margin < kFar)) continue;
    // Inside on the positive side means (x - from.x) dy <= level: an upper bound when dy > 0.
    if ((e.dy > 0) == positive_)
      hi = std::min(hi, std::floor(crossing + margin));
    else
      lo = std::max(lo, std::ceil(crossing - margin));
  }
  if (!(lo <= hi)) return {first_, first_};
  return {static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi) + 1};
}

}  // namespace quirelet::pdf_interpret
