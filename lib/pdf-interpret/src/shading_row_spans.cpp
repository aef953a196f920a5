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

template <bool kWithSure>
[[gnu::always_inline]] inline RowSpans::Span RowSpans::cut(std::uint32_t y) const noexcept {
  if (!cut_) return {first_, end_, first_, first_};
  double lo = first_, hi = static_cast<double>(end_) - 1;
  // Past every edge's crossing by its margin the edge's test value is far larger than its
  // rounding and has the triangle's sign. A level edge's value is the same at every column (the
  // column's term is a zero): the row is surely inside it only when that value is not a zero and
  // has the triangle's sign. An edge whose crossing is not sure leaves nothing sure.
  double sure_lo = lo, sure_hi = hi;
  bool sure = true;
  for (const Edge& e : edges_) {
    if (e.dy == 0) {  // level edges constrain rows, not columns
      if constexpr (kWithSure) {
        const double level = (y - e.from.y) * e.dx;
        sure = sure && level != 0 && (level > 0) == positive_;
      }
      continue;
    }
    const double level = (y - e.from.y) * e.dx;
    const double crossing = e.from.x + level / e.dy;
    const double margin =
        1 + kSure * ((e.hy * std::abs(e.dx) + e.hx * std::abs(e.dy)) / std::abs(e.dy) + std::abs(crossing));
    if (!std::isfinite(crossing) || !(margin < kFar)) {
      sure = false;
      continue;
    }
    // Inside on the positive side means (x - from.x) dy <= level: an upper bound when dy > 0.
    if ((e.dy > 0) == positive_) {
      hi = std::min(hi, std::floor(crossing + margin));
      if constexpr (kWithSure) sure_hi = std::min(sure_hi, std::floor(crossing - margin));
    } else {
      lo = std::max(lo, std::ceil(crossing - margin));
      if constexpr (kWithSure) sure_lo = std::max(sure_lo, std::ceil(crossing + margin));
    }
  }
  if (!(lo <= hi)) return {first_, first_, first_, first_};
  const auto first = static_cast<std::uint32_t>(lo), end = static_cast<std::uint32_t>(hi) + 1;
  if (!kWithSure || !sure || !(sure_lo <= sure_hi)) return {first, end, first, first};
  // Within [lo, hi] already: the sure bounds only ever narrow the box's columns further.
  return {first, end, static_cast<std::uint32_t>(sure_lo), static_cast<std::uint32_t>(sure_hi) + 1};
}

std::pair<std::uint32_t, std::uint32_t> RowSpans::columns(std::uint32_t y) const noexcept {
  const Span s = cut<false>(y);
  return {s.first, s.end};
}

RowSpans::Span RowSpans::span(std::uint32_t y) const noexcept {
  return cut<true>(y);
}

}  // namespace quirelet::pdf_interpret
