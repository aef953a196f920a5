#pragma once
// The columns of one row that can hold a point inside a triangle, so that a wide triangle's rows
// skip the columns of its bounding box that lie plainly outside it. Each edge's crossing of the
// row cuts the bounding box's columns, widened by far more than the rounding of the edge tests,
// so the exact test still decides every column left and none it would accept is cut away. A
// triangle too thin for its orientation to be sure, or an edge whose crossing is not well
// defined, cuts nothing.
// The same margins, taken the other way, give the columns deep enough inside every edge that
// the test cannot fail there: those are stored without being tested.
#include <array>
#include <cstdint>
#include <utility>

#include "quirelet/pdf-interpret/path.hpp"

namespace quirelet::pdf_interpret {

class RowSpans {
 public:
  // The triangle (a, b, c) in device space over the columns [first_column, column_end) and the
  // rows [first_row, row_end) of its bounding box.
  RowSpans(Point a, Point b, Point c, std::uint32_t first_column, std::uint32_t column_end, std::uint32_t first_row,
           std::uint32_t row_end) noexcept;

  // The columns of one row: [first, end) may hold a point inside, and [sure_first, sure_end),
  // within them and empty when there are none, surely do.
  struct Span {
    std::uint32_t first, end, sure_first, sure_end;
  };

  // [first, end) of the columns to test in row y.
  [[nodiscard]] std::pair<std::uint32_t, std::uint32_t> columns(std::uint32_t y) const noexcept;
  // Those and the columns surely inside.
  [[nodiscard]] Span span(std::uint32_t y) const noexcept;

 private:
  static constexpr double kSure = 1e-9;  // many times the relative rounding of a double
  static constexpr double kFar = 1e15;   // past this the products lose whole pixels

  struct Edge {
    Point from;
    double dx = 0, dy = 0, hx = 0, hy = 0;
  };
  // The span of row y, its sure part worked out only when asked for.
  template <bool kWithSure>
  [[nodiscard]] Span cut(std::uint32_t y) const noexcept;

  std::array<Edge, 3> edges_{};
  std::uint32_t first_, end_;
  bool cut_ = false, positive_ = false;
};

}  // namespace quirelet::pdf_interpret
