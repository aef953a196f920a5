#pragma once
// The loan and annuity arithmetic of the FormCalc financial functions, in plain doubles. The
// functions with preconditions return the script's error text when one fails.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace quirelet::js::formcalc {

// Future value of `periods` payments of `amount` at `rate` per period.
[[nodiscard]] double future_value(double amount, double rate, double periods) noexcept;
// Present value of the same payments.
[[nodiscard]] double present_value(double amount, double rate, double periods) noexcept;
// The payment per period that repays `principal`.
[[nodiscard]] std::expected<double, std::string> payment(double principal, double rate, double periods);
// The rate per period that grows `present` into `future`.
[[nodiscard]] std::expected<double, std::string> growth_rate(double future, double present, double periods);
// The number of payments of `payment` at `rate` that reach `future`.
[[nodiscard]] std::expected<double, std::string> payment_term(double payment, double rate, double future);
// The number of periods at `rate` that grow `present` into `future`.
[[nodiscard]] std::expected<double, std::string> compound_term(double rate, double future, double present);
// The values discounted at `rate`, the first by one period.
[[nodiscard]] double net_present_value(double rate, std::span<const double> values) noexcept;
// The annual rate (twelve times the monthly one) of a loan repaid by `periods` monthly payments.
[[nodiscard]] std::expected<double, std::string> annual_rate(double principal, double payment, double periods);

// The interest paid and the principal repaid over some months of a loan, and how many months
// were walked to find them (each one a step of the run).
struct Amortisation {
  double interest = 0;
  double principal = 0;
  std::uint32_t months_walked = 0;
};
// Walks the loan from month 1 through the last month asked for (at most 10,000) or until it is
// repaid, adding up the months from `first_month` on.
[[nodiscard]] Amortisation amortise(double principal, double rate, double payment, double first_month,
                                    double month_count) noexcept;

}  // namespace quirelet::js::formcalc
