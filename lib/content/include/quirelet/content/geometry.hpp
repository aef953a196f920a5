#pragma once
// The few geometry operations that editing content needs: reading a matrix from operands,
// multiplying matrices and bounding a transformed rectangle. Nothing is clamped or normalised.
#include <optional>
#include <span>
#include <vector>

#include "quirelet/cos/object.hpp"

namespace quirelet::content {

// The transformation [a b c d e f]: a point (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct Matrix {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double e = 0;
  double f = 0;

  // m1 × m2: applies m1 first and m2 second, so "cm" with M turns the CTM into concat(M, CTM).
  [[nodiscard]] static Matrix concat(const Matrix& m1, const Matrix& m2) noexcept;

  friend bool operator==(const Matrix&, const Matrix&) = default;
};

struct Rect {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// A matrix from exactly six Integer or Real operands; anything else gives nothing.
[[nodiscard]] std::optional<Matrix> matrix_from_six_operands(std::span<const cos::CosObject> operands) noexcept;

// A matrix from the last six of six or more operands, which must all be numbers.
[[nodiscard]] std::optional<Matrix> matrix_from_operands(std::span<const cos::CosObject> operands) noexcept;

// The inverse, or none when the determinant is not finite or its magnitude is below 1e-12.
[[nodiscard]] std::optional<Matrix> invert(const Matrix& m) noexcept;

// The axis-aligned bounds of the rectangle's four transformed corners. A NaN coordinate is left
// out; when every corner is NaN the result is (max, max, lowest, lowest) of double.
[[nodiscard]] Rect transform_rect_bounds(const Matrix& matrix, const Rect& rect) noexcept;

// The Integer and Real items in order, as doubles; every other item is skipped, so callers
// check the count they need themselves.
[[nodiscard]] std::vector<double> collect_numbers(std::span<const cos::CosObject> objects);

}  // namespace quirelet::content
