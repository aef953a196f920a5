// Numeric tokens: integers, reals, the look-ahead that turns "n g R" into a reference, and the
// numbers of an object header.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "syntax.hpp"

namespace quirelet::cos::syntax {
namespace {

constexpr std::uint64_t kMaxObjectNumber = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kMaxGeneration = std::numeric_limits<std::uint16_t>::max();

[[nodiscard]] std::string_view drop_leading_plus(std::string_view text) noexcept {
  const std::size_t first = text.find_first_not_of('+');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// from_chars leaves the value alone when it is out of range; the nearest double is then an
// infinity or a zero, told apart by the decimal magnitude of the leading significant digit.
[[nodiscard]] double out_of_range_value(std::string_view text) noexcept {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // The power of ten of the first non-zero digit: 0 for "5", 2 for "500", -1 for ".5".
  std::optional<std::int64_t> first_integer;   // its index among the integer digits
  std::optional<std::int64_t> first_fraction;  // its index among the fraction digits
  std::int64_t integer_digits = 0;
  std::int64_t fraction_digits = 0;
  bool in_fraction = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      in_fraction = true;
    } else if (in_fraction) {
      if (!first_integer && !first_fraction && text[i] != '0') first_fraction = fraction_digits;
      ++fraction_digits;
    } else {
      if (!first_integer && text[i] != '0') first_integer = integer_digits;
      ++integer_digits;
    }
  }
  std::int64_t magnitude = 0;
  if (first_integer) {
    magnitude = integer_digits - *first_integer - 1;
  } else if (first_fraction) {
    magnitude = -*first_fraction - 1;
  } else {
    return negative ? -0.0 : 0.0;
  }
  std::int64_t exponent = 0;
  bool exponent_negative = false;
  if (i < text.size()) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    constexpr std::int64_t kCap = std::int64_t{1} << 40;
    for (; i < text.size(); ++i) exponent = std::min(kCap, exponent * 10 + (text[i] - '0'));
  }
  const std::int64_t scale = magnitude + (exponent_negative ? -exponent : exponent);
  const double value = scale >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -value : value;
}

struct RealPrefix {
  double value = 0.0;
  std::size_t length = 0;
};

// The longest leading part of `text` that is a decimal floating-point number (an optional minus,
// digits with at most one period, an optional exponent, or inf, infinity, nan in any case).
[[nodiscard]] std::optional<RealPrefix> read_real_prefix(std::string_view text) noexcept {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::invalid_argument) return std::nullopt;
  const auto length = static_cast<std::size_t>(end - text.data());
  if (error == std::errc::result_out_of_range) value = out_of_range_value(text.substr(0, length));
  return RealPrefix{value, length};
}

// The whole token as a floating-point number; one leading '+' is allowed, unlike in from_chars.
[[nodiscard]] std::optional<double> read_real_exact(std::string_view token) noexcept {
  if (!token.empty() && token.front() == '+') {
    token.remove_prefix(1);
    if (!token.empty() && (token.front() == '+' || token.front() == '-')) return std::nullopt;
  }
  const std::optional<RealPrefix> real = read_real_prefix(token);
  if (!real || real->length != token.size()) return std::nullopt;
  return real->value;
}

// A token with a period never fails: damaged writers emit "--1.5" or "1.2.3", and the longest
// readable leading part is kept (0.0 when there is none).
[[nodiscard]] double read_real_with_period(std::string_view token) {
  std::string_view text = drop_leading_plus(token);
  std::string squeezed;
  if (text.find("--") != std::string_view::npos) {
    squeezed.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      squeezed.push_back(text[i]);
      if (text[i] == '-' && i + 1 < text.size() && text[i + 1] == '-') ++i;
    }
    text = squeezed;
  }
  const std::optional<RealPrefix> real = read_real_prefix(text);
  return real ? real->value : 0.0;
}

[[nodiscard]] std::optional<std::int64_t> read_integer(std::string_view text) noexcept {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The generation of a reference: capped at 65535 while it fits in 32 bits, 0 beyond that.
[[nodiscard]] std::uint16_t generation_of(std::string_view digits) noexcept {
  std::uint64_t value = 0;
  for (const char digit : digits) {
    value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    if (value > kMaxObjectNumber) return 0;
  }
  return static_cast<std::uint16_t>(std::min(value, kMaxGeneration));
}

// After a non-negative Integer: "n g R" becomes a Reference; anything else leaves the cursor
// just after n, so the next tokens are read again by the caller.
[[nodiscard]] CosObject integer_or_reference(CosCursor& cursor, std::int64_t number) {
  if (number < 0 || static_cast<std::uint64_t>(number) > kMaxObjectNumber) return CosObject(number);
  const std::size_t after_number = cursor.position();
  cursor.skip_whitespace();
  if (!cursor.at_end() && is_digit(cursor.peek())) {
    const std::string_view generation = base::text_view(cursor.read_regular());
    const bool all_digits = std::all_of(generation.begin(), generation.end(),
                                        [](char c) { return is_digit(static_cast<std::uint8_t>(c)); });
    if (all_digits && cursor.match_keyword("R")) {
      return CosObject(ObjectId{static_cast<std::uint32_t>(number), generation_of(generation)});
    }
  }
  cursor.set_position(after_number);
  return CosObject(number);
}

}  // namespace

// Most numbers in a file are plain digits, and the general reading costs several scans.
std::optional<std::int64_t> plain_digits(std::span<const std::uint8_t> token) noexcept {
  constexpr std::size_t kMaxPlainDigits = 18;
  if (token.empty() || token.size() > kMaxPlainDigits) return std::nullopt;
  std::int64_t value = 0;
  for (const std::uint8_t b : token) {
    if (!is_digit(b)) return std::nullopt;
    value = value * 10 + (b - '0');
  }
  return value;
}

bool makes_reference(std::int64_t number, std::span<const std::uint8_t> generation,
                     std::span<const std::uint8_t> keyword) noexcept {
  // As integer_or_reference reads them: a generation of digits only, then the keyword R with a
  // boundary after it, which is what a token of exactly "R" is.
  return number >= 0 && static_cast<std::uint64_t>(number) <= kMaxObjectNumber && !generation.empty() &&
         std::ranges::all_of(generation, is_digit) && base::text_view(keyword) == "R";
}

std::expected<CosObject, CosError> parse_number(CosCursor& cursor) {
  const std::size_t start = cursor.position();
  const std::span<const std::uint8_t> token = cursor.read_regular();
  if (const std::optional<std::int64_t> integer = plain_digits(token)) return integer_or_reference(cursor, *integer);
  if (!base::is_valid_utf8(token)) return std::unexpected(CosError::syntax("bad number", cursor.position()));
  const std::string_view text = base::text_view(token);
  if (text.find('.') != std::string_view::npos) return CosObject(read_real_with_period(text));
  if (const std::optional<std::int64_t> integer = read_integer(drop_leading_plus(text))) {
    return integer_or_reference(cursor, *integer);
  }
  // Exponents and integers past 64 bits are still numbers, read as reals.
  if (const std::optional<double> real = read_real_exact(text)) return CosObject(*real);
  return std::unexpected(CosError::syntax("bad number " + std::string(text), start));
}

std::optional<std::uint64_t> parse_header_number(std::span<const std::uint8_t> token) noexcept {
  std::string_view text = base::text_view(token);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || !is_digit(static_cast<std::uint8_t>(text.front()))) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace quirelet::cos::syntax
