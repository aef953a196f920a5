// White space, comments, numbers and object ids.
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "parser_input.hpp"
#include "quirelet/base/chars.hpp"
#include "quirelet/pdf-reader/parser.hpp"

namespace quirelet::pdf_reader {

using detail::count_digits;
using detail::is_digit;

bool is_pdf_whitespace(std::uint8_t byte) noexcept {
  return base::is_pdf_white_space(byte);
}

std::optional<ParseInput> parse_eol(ParseInput input) noexcept {
  if (input.empty()) return std::nullopt;
  if (input[0] == '\r') return input.size() >= 2 && input[1] == '\n' ? input.subspan(2) : input.subspan(1);
  if (input[0] == '\n') return input.subspan(1);
  return std::nullopt;
}

std::optional<ParseInput> parse_comment(ParseInput input) noexcept {
  if (input.empty() || input[0] != '%') return std::nullopt;
  for (std::size_t i = 1; i < input.size(); ++i) {
    if (input[i] == '\r' || input[i] == '\n') return parse_eol(input.subspan(i));
  }
  return std::nullopt;
}

ParseInput skip_gap(ParseInput input) noexcept {
  while (!input.empty()) {
    if (is_pdf_whitespace(input[0])) {
      input = input.subspan(1);
    } else if (const auto rest = parse_comment(input)) {
      input = *rest;
    } else {
      break;
    }
  }
  return input;
}

namespace {

template <typename T>
ParseResult<T> parse_unsigned_digits(ParseInput input) noexcept {
  const std::size_t n = count_digits(input);
  if (n == 0) return std::unexpected(ParseFailure::Soft);
  T value{};
  const auto* first = reinterpret_cast<const char*>(input.data());
  const auto [end, ec] = std::from_chars(first, first + n, value);
  if (ec != std::errc() || end != first + n) return std::unexpected(ParseFailure::Soft);
  return Parsed<T>{value, input.subspan(n)};
}

std::size_t sign_length(ParseInput input) noexcept {
  return !input.empty() && (input[0] == '+' || input[0] == '-') ? 1 : 0;
}

}  // namespace

ParseResult<std::uint32_t> parse_u32_digits(ParseInput input) noexcept {
  return parse_unsigned_digits<std::uint32_t>(input);
}
ParseResult<std::uint64_t> parse_u64_digits(ParseInput input) noexcept {
  return parse_unsigned_digits<std::uint64_t>(input);
}

ParseResult<std::int64_t> parse_integer(ParseInput input) noexcept {
  const std::size_t sign = sign_length(input);
  const std::size_t digits = count_digits(input.subspan(sign));
  if (digits == 0) return std::unexpected(ParseFailure::Soft);
  // from_chars takes '-' but not '+', so a plus sign is stepped over.
  const std::size_t skip = sign == 1 && input[0] == '+' ? 1 : 0;
  const auto* first = reinterpret_cast<const char*>(input.data()) + skip;
  const auto* last = reinterpret_cast<const char*>(input.data()) + sign + digits;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) return std::unexpected(ParseFailure::Soft);
  return Parsed<std::int64_t>{value, input.subspan(sign + digits)};
}

ParseResult<float> parse_real(ParseInput input) noexcept {
  const std::size_t sign = sign_length(input);
  ParseInput body = input.subspan(sign);
  const std::size_t whole = count_digits(body);
  if (whole >= body.size() || body[whole] != '.') return std::unexpected(ParseFailure::Soft);
  const std::size_t fraction = count_digits(body.subspan(whole + 1));
  if (whole == 0 && fraction == 0) return std::unexpected(ParseFailure::Soft);
  const std::size_t length = sign + whole + 1 + fraction;
  const bool negative = sign == 1 && input[0] == '-';
  const auto* first = reinterpret_cast<const char*>(body.data());
  const auto* last = reinterpret_cast<const char*>(input.data()) + length;
  float value = 0;
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the float range the value is infinite; below it, the nearest float is zero.
    bool any_whole = false;
    for (std::size_t i = 0; i < whole; ++i) any_whole = any_whole || body[i] != '0';
    value = any_whole ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (ec != std::errc() || end != last) {
    return std::unexpected(ParseFailure::Soft);
  }
  return Parsed<float>{negative ? -value : value, input.subspan(length)};
}

ParseResult<ObjectId> parse_object_id(ParseInput input) noexcept {
  const auto number = parse_u32_digits(input);
  if (!number) return std::unexpected(ParseFailure::Soft);
  const auto generation = parse_unsigned_digits<std::uint16_t>(skip_gap(number->rest));
  if (!generation) return std::unexpected(ParseFailure::Soft);
  return Parsed<ObjectId>{ObjectId{number->value, generation->value}, skip_gap(generation->rest)};
}

}  // namespace quirelet::pdf_reader
