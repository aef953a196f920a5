/*
 * Geometry helpers for paths and their matrices: inverting a matrix, mapping a path in place,
 * bounding it, and turning rectangles into paths and back. The read-only walks share one visitor
 * that hands over every point of an element, control points included, and nothing for a close.
 * Recognising a rectangle builds on the bounds: the box is computed first, then each point is
 * compared with its corners. No state is kept between calls.
 */
#include "quirelet/pdf-interpret/path.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quirelet::pdf_interpret {

namespace {

// Corners closer than this count as the same corner: producers round coordinates differently
// for each side of the same rectangle.
constexpr double kRectTolerance = 1.0 / 256.0;

template <typename Visit>
void for_each_point(std::span<const PathElement> path, Visit&& visit) {
  for (const PathElement& element : path) {
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, path_el::MoveTo> || std::is_same_v<E, path_el::LineTo>) {
            visit(e.p);
          } else if constexpr (std::is_same_v<E, path_el::QuadTo>) {
            visit(e.p1);
            visit(e.p2);
          } else if constexpr (std::is_same_v<E, path_el::CurveTo>) {
            visit(e.p1);
            visit(e.p2);
            visit(e.p3);
          }
        },
        element);
  }
}

// The limit itself still counts as near: 10 and 10.003 match, 10 and 10.005 do not. A NaN on
// either side never matches.
bool near(double a, double b) noexcept {
  return std::abs(a - b) <= kRectTolerance;
}

}  // namespace

// Matrices are laid out as x' = m0 x + m2 y + m4 and y' = m1 x + m3 y + m5. For {2, 0, 0, 4, 6, 8}
// the determinant is 8 and the inverse scales by 0.5 and 0.25 with offsets -3 and -2.
std::optional<Matrix> invert(const Matrix& m) noexcept {
  const double det = m[0] * m[3] - m[1] * m[2];
  // Only an exact zero, an infinity or a NaN is refused; a tiny determinant still gives an
  // inverse, with very large entries.
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  const double a = m[3] / det;
  const double b = -m[1] / det;
  const double c = -m[2] / det;
  const double d = m[0] / det;
  // The offset is passed through the inverted linear part and negated, so that it undoes the
  // original translation.
  return Matrix{a, b, c, d, -(m[4] * a + m[5] * c), -(m[4] * b + m[5] * d)};
}

// Mapping the control points is enough for curves, because an affine map of a Bézier curve is the
// curve of the mapped points.
void transform_path(Path& path, const Matrix& m) noexcept {
  for (PathElement& element : path) {
    std::visit(
        [&](auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, path_el::MoveTo> || std::is_same_v<E, path_el::LineTo>) {
            e.p = transform_point(m, e.p);
          } else if constexpr (std::is_same_v<E, path_el::QuadTo>) {
            e.p1 = transform_point(m, e.p1);
            e.p2 = transform_point(m, e.p2);
          } else if constexpr (std::is_same_v<E, path_el::CurveTo>) {
            e.p1 = transform_point(m, e.p1);
            e.p2 = transform_point(m, e.p2);
            e.p3 = transform_point(m, e.p3);
          }
        },
        element);
  }
}

// The box encloses control points too, so it may be larger than the drawn curve but never cuts
// into it.
Rect path_bounds(std::span<const PathElement> path) noexcept {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The box starts inside out, so the first point sets all four sides.
  Rect box{kInf, kInf, -kInf, -kInf};
  bool any = false;
  for_each_point(path, [&](Point p) {
    any = true;
    box.x0 = std::min(box.x0, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.x1 = std::max(box.x1, p.x);
    box.y1 = std::max(box.y1, p.y);
  });
  return any ? box : Rect{};
}

bool has_segment(std::span<const PathElement> path) noexcept {
  return std::ranges::any_of(path, [](const PathElement& e) {
    return std::holds_alternative<path_el::LineTo>(e) || std::holds_alternative<path_el::QuadTo>(e) ||
           std::holds_alternative<path_el::CurveTo>(e);
  });
}

// These five elements are a form that path_to_rect reads back as a rectangle.
void append_rect_path(Path& path, const Rect& rect) {
  path.emplace_back(path_el::MoveTo{{rect.x0, rect.y0}});
  path.emplace_back(path_el::LineTo{{rect.x1, rect.y0}});
  path.emplace_back(path_el::LineTo{{rect.x1, rect.y1}});
  path.emplace_back(path_el::LineTo{{rect.x0, rect.y1}});
  path.emplace_back(path_el::ClosePath{});
}

std::optional<Rect> path_to_rect(std::span<const PathElement> path) noexcept {
  // Five elements fit a move, three lines and a close, or a move and four lines with the last one
  // back at the start.
  if (path.size() != 5) return std::nullopt;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const bool line_or_close =
        std::holds_alternative<path_el::LineTo>(path[i]) || std::holds_alternative<path_el::ClosePath>(path[i]);
    const bool allowed = line_or_close || (i == 0 && std::holds_alternative<path_el::MoveTo>(path[i]));
    if (!allowed) return std::nullopt;
  }
  bool any = false;
  for_each_point(path, [&](Point) { any = true; });
  // Five closes pass the checks above yet hold no point to measure.
  if (!any) return std::nullopt;
  const Rect box = path_bounds(path);
  std::array<bool, 4> corner_hit{};
  bool on_edges = true;
  for_each_point(path, [&](Point p) {
    const bool left = near(p.x, box.x0);
    const bool right = near(p.x, box.x1);
    const bool bottom = near(p.y, box.y0);
    const bool top = near(p.y, box.y1);
    // A point must lie on a vertical and a horizontal side at once, which only corners do. In a
    // box from 0 to 10, (10, 0) passes and (5, 0) turns the path down.
    if (!(left || right) || !(bottom || top)) on_edges = false;
    corner_hit[0] = corner_hit[0] || (left && bottom);
    corner_hit[1] = corner_hit[1] || (left && top);
    corner_hit[2] = corner_hit[2] || (right && bottom);
    corner_hit[3] = corner_hit[3] || (right && top);
  });
  // Points at corners are not enough: a path that visits only three of them is a triangle, so each
  // corner must have been hit.
  if (!on_edges || !std::ranges::all_of(corner_hit, [](bool hit) { return hit; })) return std::nullopt;
  return box;
}

}  // namespace quirelet::pdf_interpret
