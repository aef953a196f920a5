/*
 * Implements the shared text rules: trimming Unicode white space, reading numbers strictly, and
 * finding UTF-8 boundaries. The number readers do not trim, so callers pass text through trim
 * first where spaces are allowed. They accept the whole text or nothing, reporting failure as no
 * value. parse_signed builds on parse_unsigned, and trim handles the front of the text itself and
 * leaves the end to trailing_white_space.
 */
#include "text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::xfa::detail {

bool is_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// Length of the white space at the end of `text`, stepping back whole UTF-8 characters.
std::size_t trailing_white_space(std::string_view text) {
  // Continuation bytes have the form 10xxxxxx, so the step back goes over them to the lead byte,
  // four bytes at most. U+3000, stored as E3 80 80, is found by stepping back two bytes from its
  // last one.
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    std::size_t pos = start;
    const char32_t c = base::next_code_point(base::byte_view(text), pos);
    // The decoded character must finish exactly at the old end. If it does not, the bytes are
    // malformed and are left as text.
    if (pos != end || !is_white_space(c)) break;
    end = start;
  }
  return text.size() - end;
}

}  // namespace

std::string_view trim(std::string_view text) noexcept {
  const auto bytes = base::byte_view(text);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t next = pos;
    if (!is_white_space(base::next_code_point(bytes, next))) break;
    pos = next;
  }
  // The front goes first. For text that is all white space this leaves an empty view, so the
  // second step has nothing to count.
  text.remove_prefix(pos);
  text.remove_suffix(trailing_white_space(text));
  return text;
}

std::optional<std::uint64_t> parse_unsigned(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so the value cannot wrap. At 1844674407370955161 a next digit of 5
    // still fits and gives the 64-bit maximum, while 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::int64_t> parse_signed(std::string_view text) noexcept {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // parse_unsigned accepts a plus sign of its own, so "-+5" has to be refused here.
  if (text.empty() || text.front() == '+') return std::nullopt;
  const auto magnitude = parse_unsigned(text);
  if (!magnitude) return std::nullopt;
  if (negative) {
    // The negative side reaches one further than the positive: a magnitude of 9223372036854775808
    // is the smallest signed value. Negating while still unsigned avoids signed overflow.
    if (*magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - *magnitude);
  }
  if (*magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(*magnitude);
}

std::optional<double> parse_double(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // std::from_chars takes a minus but no plus, so the plus is removed by hand. Without this
    // check "+-5" would read as -5.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out-of-range numbers read as their infinite or zero limit rather than as no number.
  if (error == std::errc::result_out_of_range && end == text.data() + text.size()) {
    // from_chars leaves the value untouched on a range error, so the limit is chosen from the
    // text: "1e-400" gives 0 and "-1e400" gives negative infinity.
    const auto exponent = text.find_first_of("eE");
    const bool tiny = exponent != std::string_view::npos && exponent + 1 < text.size() && text[exponent + 1] == '-';
    if (tiny) return 0.0;
    return (text.front() == '-') ? -HUGE_VAL : HUGE_VAL;
  }
  // Left-over characters make the whole text unreadable, so "12x" is no number.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string zero_padded(std::uint64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Moves forward, not back: in the two bytes C3 A9 a limit of 1 gives 2. A limit past the end gives
// the size of the text.
std::size_t utf8_boundary_from(std::string_view text, std::size_t limit) noexcept {
  std::size_t pos = limit;
  while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  return std::min(pos, text.size());
}

}  // namespace quirelet::xfa::detail
