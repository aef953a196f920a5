// The arithmetic, aggregate and unit functions of the FormCalc library over plain numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../src/formcalc/library/arithmetic.hpp"

namespace quirelet::js::formcalc {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FormCalcArithmetic, ModuloTakesTheSignOfTheDividend) {
  // -7 is -2 * 3 - 1, so the remainder is -1; a modulo that rounds the quotient down would give 2.
  EXPECT_EQ(*modulo(-7, 3), -1);
  EXPECT_EQ(*modulo(7, -3), 1);
  EXPECT_EQ(*modulo(7.5, 2), 1.5);
  EXPECT_TRUE(std::isnan(*modulo(1, kNaN)));
  ASSERT_FALSE(modulo(1, 0).has_value());
  EXPECT_EQ(modulo(1, 0).error(), "division by zero");
  EXPECT_EQ(modulo(0, -0.0).error(), "division by zero");
}

TEST(FormCalcArithmetic, RoundsHalvesAwayFromZero) {
  struct Case {
    double value;
    std::optional<double> places;
    double want;
  };
  // Absent, negative and NaN places all act as 0. A fraction is cut off, so 2.9 acts as 2, and 20
  // gives the same result as 12.
  const Case cases[] = {
      {12.5, std::nullopt, 13},
      {-0.5, std::nullopt, -1},
      {2.5, std::nullopt, 3},
      {-2.5, std::nullopt, -3},
      {3.14159, 2, 3.14},
      {3.14159, 2.9, 3.14},
      {1.23456789012345, 20, 1.234567890123},
      {1.23456789012345, 12, 1.234567890123},
      {3.7, -3, 4},
      {3.7, kNaN, 4},
      // 1.005 * 100 is just below 100.5 as a double.
      {1.005, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_DOUBLE_EQ(round_to_places(c.value, c.places), c.want);
  }
}

TEST(FormCalcArithmetic, Aggregates) {
  const std::vector<double> none;
  const std::vector<double> some = {1, 2.5, -4};
  const std::vector<double> with_nan = {kNaN, 3, kNaN, -1};
  const std::vector<double> all_nan = {kNaN, kNaN};
  EXPECT_EQ(sum_of(none), 0);
  // Zero and negative zero compare equal, so only the sign bit shows that an empty sum is -0.0.
  EXPECT_TRUE(std::signbit(sum_of(none)));
  EXPECT_DOUBLE_EQ(sum_of(some), -0.5);
  EXPECT_EQ(average_of(none), std::nullopt);
  EXPECT_DOUBLE_EQ(*average_of(some), -0.5 / 3);
  EXPECT_EQ(maximum_of(none), std::nullopt);
  EXPECT_EQ(minimum_of(none), std::nullopt);
  EXPECT_EQ(*maximum_of(some), 2.5);
  EXPECT_EQ(*minimum_of(some), -4);
  // NaN entries are passed over, even in first place, and come back only when there is nothing
  // else.
  EXPECT_EQ(*maximum_of(with_nan), 3);
  EXPECT_EQ(*minimum_of(with_nan), -1);
  EXPECT_TRUE(std::isnan(*maximum_of(all_nan)));
  EXPECT_TRUE(std::isnan(*minimum_of(all_nan)));
}

TEST(FormCalcArithmetic, UuidsFollowTheStepCount) {
  // Read as 128-bit hexadecimal numbers, the text for 2 is twice the text for 1: doubling the low
  // half carries one into the high half, which therefore ends in 2b and not 2a. The largest count
  // wraps modulo 2^128.
  EXPECT_EQ(uuid_text(0), "00000000000000000000000000000000");
  EXPECT_EQ(uuid_text(1), "9e3779b97f4a7c15f39cc0605cedc835");
  EXPECT_EQ(uuid_text(2), "3c6ef372fe94f82be73980c0b9db906a");
  EXPECT_EQ(uuid_text(std::numeric_limits<std::uint64_t>::max()), "556546a6dda34c1f0c633f9fa31237cb");
}

}  // namespace
}  // namespace quirelet::js::formcalc
