#pragma once
// Paths as the interpreter builds and hands them on: user-space paths from the construction
// operators and glyph outlines, device-space paths for clips, and the small geometry they need.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "quirelet/pdf-interpret/typed_values.hpp"

namespace quirelet::pdf_interpret {

struct Point {
  double x = 0;
  double y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

// A rectangle (x0, y0, x1, y1); the interpreter keeps x0 <= x1 and y0 <= y1 where it makes one.
struct Rect {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

namespace path_el {
struct MoveTo {
  Point p;
  friend constexpr bool operator==(const MoveTo&, const MoveTo&) = default;
};
struct LineTo {
  Point p;
  friend constexpr bool operator==(const LineTo&, const LineTo&) = default;
};
struct QuadTo {
  Point p1, p2;
  friend constexpr bool operator==(const QuadTo&, const QuadTo&) = default;
};
struct CurveTo {
  Point p1, p2, p3;
  friend constexpr bool operator==(const CurveTo&, const CurveTo&) = default;
};
struct ClosePath {
  friend constexpr bool operator==(const ClosePath&, const ClosePath&) = default;
};
}  // namespace path_el

// One path element, in the order move, line, quadratic curve, cubic curve, close.
using PathElement =
    std::variant<path_el::MoveTo, path_el::LineTo, path_el::QuadTo, path_el::CurveTo, path_el::ClosePath>;
using Path = std::vector<PathElement>;

enum class FillRule : std::uint8_t { NonZero, EvenOdd };

inline constexpr Matrix kIdentityMatrix{1, 0, 0, 1, 0, 0};

// M x N: M applied first, then N.
[[nodiscard]] constexpr Matrix multiply(const Matrix& m, const Matrix& n) noexcept {
  return {m[0] * n[0] + m[1] * n[2], m[0] * n[1] + m[1] * n[3],        m[2] * n[0] + m[3] * n[2],
          m[2] * n[1] + m[3] * n[3], m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
}
[[nodiscard]] constexpr Point transform_point(const Matrix& m, Point p) noexcept {
  return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]};
}
// The inverse, or none for a singular (or non-finite) matrix.
[[nodiscard]] std::optional<Matrix> invert(const Matrix& m) noexcept;

// Every point of `path` mapped through `m`, in place.
void transform_path(Path& path, const Matrix& m) noexcept;
// The box of every point of every element (curve control points included, so the box holds
// the curves); all zeros for an empty path.
[[nodiscard]] Rect path_bounds(std::span<const PathElement> path) noexcept;
// True when the path has at least one line or curve element.
[[nodiscard]] bool has_segment(std::span<const PathElement> path) noexcept;
// Appends the closed rectangle (x0, y0)-(x1, y1) as move, three lines and close.
void append_rect_path(Path& path, const Rect& rect);

// The rectangle a five-element path outlines when it is one axis-aligned rectangle: its
// corners all reached within 1/256 and no curve or later move; none otherwise.
[[nodiscard]] std::optional<Rect> path_to_rect(std::span<const PathElement> path) noexcept;

}  // namespace quirelet::pdf_interpret
