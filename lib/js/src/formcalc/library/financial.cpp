/*
 * Computes annuity, growth and loan figures from plain doubles, without touching script state. The
 * closed formulas divide by the rate or by a term that vanishes with it, so the value and payment
 * functions take a zero rate separately. Functions with preconditions test them before any
 * arithmetic and return an error text. The annual rate has no closed form here and is searched for
 * with the same payment formula that serves the payment itself, while amortisation is walked month
 * by month.
 */
#include "financial.hpp"

#include <algorithm>
#include <cmath>

namespace quirelet::js::formcalc {
namespace {

constexpr double kLastMonth = 10'000;

// The payment of a loan at `rate`; a zero rate (not NaN) spreads the principal evenly.
double payment_at(double principal, double rate, double periods) noexcept {
  // At rate 0 the general formula would be 0 / 0, since 1 - 1^-n is 0.
  if (rate == 0) return principal / periods;
  return principal * rate / (1 - std::pow(1 + rate, -periods));
}

// Clamping comes before the cast because converting a double outside the 32-bit range is
// undefined.
std::uint32_t to_month(double value) noexcept {
  return static_cast<std::uint32_t>(std::clamp(std::trunc(value), 0.0, 4'294'967'295.0));
}

}  // namespace

double future_value(double amount, double rate, double periods) noexcept {
  if (rate == 0) return amount * periods;
  return amount * (std::pow(1 + rate, periods) - 1) / rate;
}

double present_value(double amount, double rate, double periods) noexcept {
  if (rate == 0) return amount * periods;
  return amount * (1 - std::pow(1 + rate, -periods)) / rate;
}

std::expected<double, std::string> payment(double principal, double rate, double periods) {
  // Written as a negated comparison so that NaN is refused too; the checks below follow the same
  // pattern.
  if (!(periods > 0)) return std::unexpected("Pmt needs a positive number of periods");
  return payment_at(principal, rate, periods);
}

std::expected<double, std::string> growth_rate(double future, double present, double periods) {
  if (!(future > 0 && present > 0 && periods > 0)) return std::unexpected("Rate needs positive arguments");
  return std::pow(future / present, 1 / periods) - 1;
}

std::expected<double, std::string> payment_term(double payment, double rate, double future) {
  if (!(payment > 0 && rate > 0 && future > 0)) return std::unexpected("Term needs positive arguments");
  return std::log(future * rate / payment + 1) / std::log(1 + rate);
}

std::expected<double, std::string> compound_term(double rate, double future, double present) {
  if (!(rate > 0 && future > 0 && present > 0)) return std::unexpected("CTerm needs positive arguments");
  return std::log(future / present) / std::log(1 + rate);
}

double net_present_value(double rate, std::span<const double> values) noexcept {
  // Negative zero leaves every addend unchanged, even -0.0, whereas a start of +0.0 would lose
  // that sign. An empty span therefore gives -0.0.
  double sum = -0.0;
  double period = 0;
  for (const double value : values) sum += value / std::pow(1 + rate, ++period);
  return sum;
}

std::expected<double, std::string> annual_rate(double principal, double payment, double periods) {
  if (!(principal > 0 && payment > 0 && periods > 0)) return std::unexpected("Apr needs positive arguments");
  // Bisects the monthly rate between 0 and 1, relying on the payment rising with the rate. A
  // payment above what a monthly rate of 1 demands drives the search to the upper end, a result of
  // 12.
  double lo = 0;
  double hi = 1;
  for (int halving = 0; halving < 200; ++halving) {
    const double x = (lo + hi) / 2;
    if (payment_at(principal, x, periods) > payment)
      hi = x;
    else
      lo = x;
  }
  return (lo + hi) / 2 * 12;
}

Amortisation amortise(double principal, double rate, double payment, double first_month, double month_count) noexcept {
  // Values below 1 and NaN both fail the comparison and become 1. Asking for 2 months from month 3
  // gives first 3 and last 4.
  const double start = first_month > 1 ? first_month : 1;
  const double months = month_count > 1 ? month_count : 1;
  const std::uint32_t first = to_month(start);
  const std::uint32_t last = to_month(std::min(start + months - 1, kLastMonth));
  Amortisation totals;
  double balance = principal;
  for (std::uint32_t month = 1; month <= last; ++month) {
    ++totals.months_walked;
    const double interest = rate * balance;
    // The last payment covers no more than what is still owed. With 1000 at 0.01 and payments of
    // 600, month 1 repays 590 and month 2 the remaining 410, not 595.90. A payment below the
    // interest makes this part negative, so the balance grows and the month limit ends the walk.
    const double principal_part = std::min(payment - interest, balance);
    if (month >= first) {
      totals.interest += interest;
      totals.principal += principal_part;
    }
    balance -= principal_part;
    if (!(balance > 0)) break;
  }
  return totals;
}

}  // namespace quirelet::js::formcalc
