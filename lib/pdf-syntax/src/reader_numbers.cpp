// The one number grammar and its conversions to each result type.
#include <array>
#include <cmath>
#include <limits>

#include "quirelet/pdf-syntax/chars.hpp"
#include "quirelet/pdf-syntax/reader.hpp"

namespace quirelet::pdf_syntax {

namespace {

constexpr std::array<double, 20> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                                 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// Fraction digits can outnumber the table because leading zeros count as well: "0." followed by 25
// zeros asks for exponent 25. A very large exponent gives infinity, which read_number has to allow
// for.
double power_of_ten(std::uint32_t exponent) noexcept {
  if (exponent < kPowersOfTen.size()) return kPowersOfTen[exponent];
  return std::pow(10.0, static_cast<double>(exponent));
}

// Stays at the maximum, since wrapping to 0 would lose the scale of an extremely long number.
std::uint32_t saturating_increment(std::uint32_t value) noexcept {
  return value == std::numeric_limits<std::uint32_t>::max() ? value : value + 1;
}

// Checks before casting, because a bare cast would wrap: 300 as a uint8_t would become 44.
template <typename T>
std::optional<T> in_range(std::int64_t value, std::int64_t low, std::int64_t high) noexcept {
  if (value < low || value > high) return std::nullopt;
  return static_cast<T>(value);
}

}  // namespace

// Gives an integer when there is no dot and the value fits in 64 signed bits, otherwise a real. So
// "5" is an integer and "5." a real. When nothing is returned, the position is back at the start.
std::optional<SyntaxNumber> SyntaxReader::read_number() noexcept {
  const std::size_t start = pos_;
  bool negative = false;
  if (pos_ < data_.size() && (data_[pos_] == '+' || data_[pos_] == '-')) {
    negative = data_[pos_] == '-';
    ++pos_;
  }

  std::uint64_t mantissa = 0;
  bool dot = false;
  bool any_digit = false;
  std::uint32_t fraction_digits = 0;
  std::uint32_t dropped_digits = 0;
  while (pos_ < data_.size()) {
    const std::uint8_t byte = data_[pos_];
    if (is_digit(byte)) {
      any_digit = true;
      const std::uint64_t digit = byte - '0';
      // Tests for overflow before multiplying. A digit that does not fit is dropped: before the
      // dot it is counted, to be multiplied back as a power of ten; after the dot only precision
      // is lost. Twenty nines keep nineteen and count one dropped, giving about 1e20.
      if (mantissa <= (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
        mantissa = mantissa * 10 + digit;
        if (dot) fraction_digits = saturating_increment(fraction_digits);
      } else if (!dot) {
        dropped_digits = saturating_increment(dropped_digits);
      }
      ++pos_;
    } else if (byte == '.' && !dot) {
      dot = true;
      ++pos_;
    } else if (byte == '-' && any_digit) {
      // Writers emit things like "12-34"; the tail is swallowed so the next token starts clean.
      ++pos_;
      while (pos_ < data_.size() && (is_digit(data_[pos_]) || data_[pos_] == '-')) ++pos_;
      break;
    } else {
      break;
    }
  }

  if (!any_digit) {
    // A lone "-" or "." reads as 0, while a lone "+" is no number.
    if (negative || dot) return SyntaxNumber::integer(0);
    pos_ = start;
    return std::nullopt;
  }
  // A number must end at white space, a delimiter or the end of the data. "12abc" and "1.2.3" are
  // refused whole instead of yielding a first part.
  if (pos_ < data_.size() && is_regular(data_[pos_])) {
    pos_ = start;
    return std::nullopt;
  }

  constexpr std::uint64_t kTwoPow63 = std::uint64_t{1} << 63;
  if (!dot && dropped_digits == 0) {
    if (mantissa < kTwoPow63) {
      const auto value = static_cast<std::int64_t>(mantissa);
      return SyntaxNumber::integer(negative ? -value : value);
    }
    // The lowest int64_t has no positive counterpart, so it cannot be made by negating and is
    // returned directly.
    if (mantissa == kTwoPow63 && negative) return SyntaxNumber::integer(std::numeric_limits<std::int64_t>::min());
  }
  double value = static_cast<double>(mantissa) * power_of_ten(dropped_digits);
  // Must come before the division: with an infinite power of ten as divisor, infinity over
  // infinity would be NaN, while a finite value gives 0.
  if (!std::isfinite(value)) value = std::numeric_limits<double>::max();
  // "12.50" arrives as mantissa 1250 with 2 fraction digits, and 1250 / 100 is 12.5.
  if (dot) value /= power_of_ten(fraction_digits);
  return SyntaxNumber::real(negative ? -value : value);
}

// The narrower integer readers all go through here. When one of them rejects a value as out of
// range, the position stays after the number, so a caller wanting another attempt must restore it.
std::optional<std::int64_t> SyntaxReader::read_i64() noexcept {
  const std::optional<SyntaxNumber> number = read_number();
  if (!number) return std::nullopt;
  return number->as_i64();
}

std::optional<std::int32_t> SyntaxReader::read_i32() noexcept {
  const std::optional<std::int64_t> value = read_i64();
  if (!value) return std::nullopt;
  return in_range<std::int32_t>(*value, std::numeric_limits<std::int32_t>::min(),
                                std::numeric_limits<std::int32_t>::max());
}

std::optional<std::uint32_t> SyntaxReader::read_u32() noexcept {
  const std::optional<std::int64_t> value = read_i64();
  if (!value) return std::nullopt;
  // "-1" gives nothing instead of wrapping to 4294967295.
  return in_range<std::uint32_t>(*value, 0, std::numeric_limits<std::uint32_t>::max());
}

std::optional<std::uint16_t> SyntaxReader::read_u16() noexcept {
  const std::optional<std::int64_t> value = read_i64();
  if (!value) return std::nullopt;
  return in_range<std::uint16_t>(*value, 0, std::numeric_limits<std::uint16_t>::max());
}

std::optional<std::uint8_t> SyntaxReader::read_u8() noexcept {
  const std::optional<std::int64_t> value = read_i64();
  if (!value) return std::nullopt;
  return in_range<std::uint8_t>(*value, 0, std::numeric_limits<std::uint8_t>::max());
}

std::optional<std::size_t> SyntaxReader::read_usize() noexcept {
  const std::optional<std::int64_t> value = read_i64();
  if (!value) return std::nullopt;
  // The upper bound is the int64_t maximum because read_i64 cannot deliver more, and in_range
  // takes its bounds as int64_t.
  return in_range<std::size_t>(*value, 0, std::numeric_limits<std::int64_t>::max());
}

std::optional<double> SyntaxReader::read_f64() noexcept {
  const std::optional<SyntaxNumber> number = read_number();
  if (!number) return std::nullopt;
  return number->as_f64();
}

std::optional<float> SyntaxReader::read_f32() noexcept {
  const std::optional<double> value = read_f64();
  if (!value) return std::nullopt;
  // Narrowing an out-of-range double is undefined, so the overflow to infinity is spelled out.
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  // 1e39 is a finite double but too large for a float, so it becomes infinity and not a failure.
  if (*value > kFloatMax) return std::numeric_limits<float>::infinity();
  if (*value < -kFloatMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(*value);
}

}  // namespace quirelet::pdf_syntax
