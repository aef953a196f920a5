/*
 * Reads six-number matrices from operand lists, multiplies and inverts them, and bounds
 * transformed rectangles, all without shared state. Operands that form no matrix and matrices
 * refused for inversion come back as an empty optional, while NaN corners and non-numeric items
 * are left out of their results instead.
 */
#include "quirelet/content/geometry.hpp"

#include <cmath>
#include <limits>

namespace quirelet::content {

Matrix Matrix::concat(const Matrix& m1, const Matrix& m2) noexcept {
  return {
      m1.a * m2.a + m1.b * m2.c, m1.a * m2.b + m1.b * m2.d,        m1.c * m2.a + m1.d * m2.c,
      m1.c * m2.b + m1.d * m2.d, m1.e * m2.a + m1.f * m2.c + m2.e, m1.e * m2.b + m1.f * m2.d + m2.f,
  };
}

std::optional<Matrix> matrix_from_six_operands(std::span<const cos::CosObject> operands) noexcept {
  if (operands.size() != 6) return std::nullopt;
  double values[6];
  for (std::size_t i = 0; i < 6; ++i) {
    const std::optional<double> number = operands[i].as_number();
    if (!number) return std::nullopt;
    values[i] = *number;
  }
  return Matrix{values[0], values[1], values[2], values[3], values[4], values[5]};
}

std::optional<Matrix> matrix_from_operands(std::span<const cos::CosObject> operands) noexcept {
  if (operands.size() < 6) return std::nullopt;
  // `last(6)` needs at least six elements, which the check above ensures. In X 1 0 0 1 5 6 the
  // name is cut off before types are tested.
  return matrix_from_six_operands(operands.last(6));
}

namespace {

// Grows the bounds by one coordinate; NaN would poison min and max, so it is left out.
void widen(double value, double& low, double& high) noexcept {
  if (std::isnan(value)) return;
  // Two separate tests, since the first value has to set both ends: from the inverted start, 5
  // becomes low and high at once.
  if (value < low) low = value;
  if (value > high) high = value;
}

}  // namespace

std::optional<Matrix> invert(const Matrix& m) noexcept {
  const double det = m.a * m.d - m.b * m.c;
  // The limit is absolute: a uniform scale of 1e-7 has the determinant 1e-14 and is refused.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
  // The last two entries undo the translation: [2 0 0 2 10 0] has determinant 4 and gets e = -20 /
  // 4 = -5.
  return Matrix{
      m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det};
}

Rect transform_rect_bounds(const Matrix& m, const Rect& rect) noexcept {
  constexpr double kLargest = std::numeric_limits<double>::max();
  Rect bounds{kLargest, kLargest, -kLargest, -kLargest};
  const double xs[2] = {rect.x0, rect.x1};
  const double ys[2] = {rect.y0, rect.y1};
  for (const double y : ys) {
    for (const double x : xs) {
      widen(m.a * x + m.c * y + m.e, bounds.x0, bounds.x1);
      widen(m.b * x + m.d * y + m.f, bounds.y0, bounds.y1);
    }
  }
  return bounds;
}

std::vector<double> collect_numbers(std::span<const cos::CosObject> objects) {
  std::vector<double> numbers;
  for (const cos::CosObject& object : objects) {
    if (const std::optional<double> number = object.as_number()) numbers.push_back(*number);
  }
  return numbers;
}

}  // namespace quirelet::content
