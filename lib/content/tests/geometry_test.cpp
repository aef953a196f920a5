/*
 * Runs the matrix and rectangle helpers over small literal cases and compares whole results. The
 * comparisons are exact, with no tolerance, which works because the inputs and results are values
 * a double holds exactly. New rows need such values too. Where cases sit in a table, SCOPED_TRACE
 * puts the row's name into a failure message.
 */
#include "quirelet/content/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace quirelet::content {
namespace {

using cos::CosObject;

// Shared by both operand readers; a `want` of nullopt means the operands must be refused.
struct MatrixCase {
  std::string_view name;
  std::vector<CosObject> operands;
  std::optional<Matrix> want;
};

TEST(MatrixFromSixOperands, NeedsExactlySixNumbers) {
  const MatrixCase cases[] = {
      {"identity", {1, 0, 0, 1, 0, 0}, Matrix{1, 0, 0, 1, 0, 0}},
      {"integers and reals", {2, 0.5, -0.5, 2, 10, 20.25}, Matrix{2, 0.5, -0.5, 2, 10, 20.25}},
      {"five numbers", {1, 0, 0, 1, 0}, std::nullopt},
      {"seven numbers", {1, 0, 0, 1, 0, 0, 0}, std::nullopt},
      {"a name among them", {1, 0, 0, 1, 0, CosObject::new_name("X")}, std::nullopt},
      {"a null among them", {CosObject(), 0, 0, 1, 0, 0}, std::nullopt},
  };
  for (const MatrixCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matrix_from_six_operands(c.operands), c.want);
  }
}

// Only the last six count: a leading name does no harm, but in 1 0 0 1 0 true 0 the boolean falls
// inside them and the whole read fails.
TEST(MatrixFromOperands, ReadsTheLastSix) {
  const MatrixCase cases[] = {
      {"name before six numbers", {CosObject::new_name("X"), 1, 0, 0, 1, 5, 6}, Matrix{1, 0, 0, 1, 5, 6}},
      {"exactly six", {1, 2, 3, 4, 5, 6}, Matrix{1, 2, 3, 4, 5, 6}},
      {"fewer than six", {1, 0, 0, 1, 5}, std::nullopt},
      {"non-number among the last six", {1, 0, 0, 1, 0, true, 0}, std::nullopt},
      {"empty", {}, std::nullopt},
  };
  for (const MatrixCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matrix_from_operands(c.operands), c.want);
  }
}

TEST(MatrixConcat, AppliesTheFirstMatrixFirst) {
  const Matrix translate{1, 0, 0, 1, 10, 0};
  const Matrix scale{2, 0, 0, 2, 0, 0};
  // The order shows in e: translating first moves the origin to 10, which the scale doubles to 20;
  // scaling first leaves the 10 alone.
  EXPECT_EQ(Matrix::concat(translate, scale), (Matrix{2, 0, 0, 2, 20, 0}));
  EXPECT_EQ(Matrix::concat(scale, translate), (Matrix{2, 0, 0, 2, 10, 0}));
  const Matrix general{1, 2, 3, 4, 5, 6};
  const Matrix other{7, 8, 9, 10, 11, 12};
  // With no zeros, each product term shows, for instance e = 5·7 + 6·9 + 11 = 100.
  EXPECT_EQ(Matrix::concat(general, other), (Matrix{25, 28, 57, 64, 100, 112}));
}

struct BoundsCase {
  std::string_view name;
  Matrix matrix;
  Rect rect;
  Rect want;
};

// In the row with one NaN, x1 spoils y as well as x, because 0 · NaN is NaN. Only the two corners
// at x0 = 0 are left, hence the zero width. No expected value is NaN, so plain equality works.
TEST(TransformRectBounds, BoundsTheTransformedCorners) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kMax = std::numeric_limits<double>::max();
  const BoundsCase cases[] = {
      {"quarter turn", {0, 1, -1, 0, 0, 0}, {0, 0, 1, 1}, {-1, 0, 0, 1}},
      {"identity keeps the rectangle", {}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"corners given in reverse are normalised", {}, {3, 4, 1, 2}, {1, 2, 3, 4}},
      {"scale and translation", {2, 0, 0, 3, 10, 20}, {0, 0, 1, 1}, {10, 20, 12, 23}},
      {"a NaN coordinate is ignored", {1, 0, 0, 1, 0, 0}, {0, 0, kNan, 1}, {0, 0, 0, 1}},
      {"every corner NaN", {kNan, 0, 0, kNan, 0, 0}, {0, 0, 1, 1}, {kMax, kMax, -kMax, -kMax}},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(transform_rect_bounds(c.matrix, c.rect), c.want);
  }
}

// Neither true nor the string "4" is converted to a number.
TEST(CollectNumbers, KeepsIntegersAndRealsInOrder) {
  const std::vector<CosObject> objects = {1,    CosObject::new_name("X"),  2.5, CosObject(), -3,
                                          true, CosObject::new_string("4")};
  EXPECT_EQ(collect_numbers(objects), (std::vector<double>{1, 2.5, -3}));
  EXPECT_TRUE(collect_numbers({}).empty());
}

}  // namespace
}  // namespace quirelet::content
