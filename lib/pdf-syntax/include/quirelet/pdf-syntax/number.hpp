#pragma once
#include <cstdint>
#include <variant>

namespace quirelet::pdf_syntax {

// A PDF number: Integer when it was written without a dot and fits 64 bits, Real otherwise.
class SyntaxNumber {
 public:
  constexpr SyntaxNumber() noexcept = default;
  [[nodiscard]] static constexpr SyntaxNumber integer(std::int64_t value) noexcept { return SyntaxNumber(value); }
  [[nodiscard]] static constexpr SyntaxNumber real(double value) noexcept { return SyntaxNumber(value); }

  [[nodiscard]] constexpr bool is_integer() const noexcept { return value_.index() == 0; }
  [[nodiscard]] constexpr bool is_real() const noexcept { return value_.index() == 1; }
  // Only valid for the matching kind.
  [[nodiscard]] constexpr std::int64_t integer_value() const noexcept { return std::get<0>(value_); }
  [[nodiscard]] constexpr double real_value() const noexcept { return std::get<1>(value_); }

  // The number as a double (an Integer converted).
  [[nodiscard]] constexpr double as_f64() const noexcept {
    return is_integer() ? static_cast<double>(integer_value()) : real_value();
  }
  // The number as a signed 64-bit integer: a Real truncated toward zero, saturating at the
  // 64-bit limits, NaN giving 0.
  [[nodiscard]] std::int64_t as_i64() const noexcept;

  friend constexpr bool operator==(const SyntaxNumber&, const SyntaxNumber&) = default;

 private:
  constexpr explicit SyntaxNumber(std::int64_t value) noexcept : value_(value) {}
  constexpr explicit SyntaxNumber(double value) noexcept : value_(value) {}
  std::variant<std::int64_t, double> value_{std::int64_t{0}};
};

}  // namespace quirelet::pdf_syntax
