#pragma once

namespace quirelet::pdf_syntax {

// A rectangle normalised so that x0 <= x1 and y0 <= y1.
struct SyntaxRect {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;

  friend constexpr bool operator==(const SyntaxRect&, const SyntaxRect&) = default;
};

}  // namespace quirelet::pdf_syntax
