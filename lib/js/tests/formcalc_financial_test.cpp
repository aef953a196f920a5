// The loan and annuity arithmetic of the FormCalc financial functions against hand-computed figures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../src/formcalc/library/financial.hpp"

namespace quirelet::js::formcalc {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FormCalcFinancial, ValuesOfAnnuities) {
  EXPECT_NEAR(future_value(100, 0.05, 10), 1257.79, 0.005);
  EXPECT_DOUBLE_EQ(future_value(100, 0, 10), 1000);
  EXPECT_NEAR(present_value(100, 0.05, 10), 772.17, 0.005);
  EXPECT_DOUBLE_EQ(present_value(100, 0, 10), 1000);
  // A NaN rate takes the formula with the rate, not the zero-rate shortcut.
  EXPECT_TRUE(std::isnan(future_value(100, kNaN, 10)));
  EXPECT_TRUE(std::isnan(present_value(100, kNaN, 10)));
}

TEST(FormCalcFinancial, PaymentsRatesAndTerms) {
  EXPECT_NEAR(*payment(30000, 0.085 / 12, 12 * 5), 615.50, 0.005);
  EXPECT_DOUBLE_EQ(*payment(1200, 0, 12), 100);
  EXPECT_NEAR(*growth_rate(110, 100, 1), 0.1, 1e-12);
  EXPECT_NEAR(*growth_rate(121, 100, 2), 0.1, 1e-12);
  // ln(1500 * 0.05 / 475 + 1) / ln(1.05)
  EXPECT_NEAR(*payment_term(475, 0.05, 1500), 3.00478, 0.00001);
  EXPECT_NEAR(*compound_term(0.1, 121, 100), 2, 1e-12);
  const auto apr = annual_rate(35000, 269.50, 360);
  ASSERT_TRUE(apr.has_value());
  EXPECT_NEAR(*apr, 0.0852, 0.00005);
  // The monthly rate it found gives back the payment.
  const double monthly = *apr / 12;
  EXPECT_NEAR(35000 * monthly / (1 - std::pow(1 + monthly, -360)), 269.50, 1e-6);
  // No monthly rate up to 100 % makes the payment: the search ends at its top.
  EXPECT_NEAR(*annual_rate(100, 1000, 1), 12, 1e-12);
}

TEST(FormCalcFinancial, PreconditionsNameTheFunction) {
  struct Case {
    const char* name;
    std::expected<double, std::string> got;
    const char* error;
  };
  const Case cases[] = {
      {"pmt without periods", payment(1000, 0.1, 0), "Pmt needs a positive number of periods"},
      {"pmt with NaN periods", payment(1000, 0.1, kNaN), "Pmt needs a positive number of periods"},
      {"rate with zero", growth_rate(0, 100, 1), "Rate needs positive arguments"},
      {"rate with a negative", growth_rate(110, -100, 1), "Rate needs positive arguments"},
      {"rate with NaN", growth_rate(110, 100, kNaN), "Rate needs positive arguments"},
      {"term with zero payment", payment_term(0, 0.1, 100), "Term needs positive arguments"},
      {"term with zero rate", payment_term(10, 0, 100), "Term needs positive arguments"},
      {"term with zero future", payment_term(10, 0.1, 0), "Term needs positive arguments"},
      {"cterm with zero rate", compound_term(0, 121, 100), "CTerm needs positive arguments"},
      {"cterm with zero present", compound_term(0.1, 121, 0), "CTerm needs positive arguments"},
      {"apr with a negative payment", annual_rate(35000, -269.50, 360), "Apr needs positive arguments"},
      {"apr without periods", annual_rate(35000, 269.50, 0), "Apr needs positive arguments"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.got.has_value());
    EXPECT_EQ(c.got.error(), c.error);
  }
}

TEST(FormCalcFinancial, NetPresentValue) {
  const double values[] = {110, 121};
  EXPECT_NEAR(net_present_value(0.1, values), 200, 1e-9);
  const double none[] = {0.0};
  EXPECT_EQ(net_present_value(0.1, std::span<const double>(none, 0)), 0);
  EXPECT_TRUE(std::signbit(net_present_value(0.1, std::span<const double>(none, 0))));
  const double three[] = {100, 100, 100};
  EXPECT_NEAR(net_present_value(0, three), 300, 1e-12);
}

TEST(FormCalcFinancial, AmortisationMonthByMonth) {
  // 1000 at 1 % a month repaid by 100: month 1 pays 10 interest and 90 principal, month 2 9.10
  // and 90.90.
  Amortisation first = amortise(1000, 0.01, 100, 1, 1);
  EXPECT_NEAR(first.interest, 10, 1e-9);
  EXPECT_NEAR(first.principal, 90, 1e-9);
  EXPECT_EQ(first.months_walked, 1u);
  Amortisation two = amortise(1000, 0.01, 100, 1, 2);
  EXPECT_NEAR(two.interest, 19.1, 1e-9);
  EXPECT_NEAR(two.principal, 180.9, 1e-9);
  Amortisation second = amortise(1000, 0.01, 100, 2, 1);
  EXPECT_NEAR(second.interest, 9.1, 1e-9);
  EXPECT_NEAR(second.principal, 90.9, 1e-9);
  EXPECT_EQ(second.months_walked, 2u);
  // A start or count below 1 counts as 1.
  Amortisation low = amortise(1000, 0.01, 100, -5, 0);
  EXPECT_NEAR(low.interest, 10, 1e-9);
  EXPECT_EQ(low.months_walked, 1u);
}

TEST(FormCalcFinancial, AmortisationOverTheWholeLoan) {
  const double principal = 1000;
  const double rate = 0.01;
  const double pay = 100;
  const Amortisation whole = amortise(principal, rate, pay, 1, 100);
  EXPECT_NEAR(whole.principal, principal, 1e-9);
  // Every month but the last pays the full payment; the last one only the remaining balance.
  const std::uint32_t months = whole.months_walked;
  EXPECT_EQ(months, 11u);
  double paid = 0;
  for (std::uint32_t m = 1; m <= months; ++m) {
    const Amortisation one = amortise(principal, rate, pay, m, 1);
    if (m < months) {
      EXPECT_NEAR(one.interest + one.principal, pay, 1e-9) << m;
    }
    paid += one.interest + one.principal;
  }
  EXPECT_NEAR(paid, whole.interest + whole.principal, 1e-9);
  EXPECT_LT(amortise(principal, rate, pay, months, 1).interest + amortise(principal, rate, pay, months, 1).principal,
            pay);
  // Past the month of the last payment nothing is paid.
  const Amortisation later = amortise(principal, rate, pay, 20, 5);
  EXPECT_EQ(later.interest, 0);
  EXPECT_EQ(later.principal, 0);
  EXPECT_EQ(later.months_walked, months);
}

TEST(FormCalcFinancial, AmortisationThatNeverEnds) {
  // The payment does not cover the interest, so the walk runs to the 10,000-month cap.
  const Amortisation growing = amortise(1000, 0.1, 50, 1, 1e9);
  EXPECT_EQ(growing.months_walked, 10'000u);
  EXPECT_LT(growing.principal, 0);
  EXPECT_EQ(amortise(1000, 0.1, 50, 1e12, 1).months_walked, 10'000u);
  EXPECT_EQ(amortise(1000, 0.1, 50, 1e12, 1).interest, 0);
  EXPECT_EQ(amortise(1000, 0.1, 50, kNaN, kNaN).months_walked, 1u);
}

}  // namespace
}  // namespace quirelet::js::formcalc
