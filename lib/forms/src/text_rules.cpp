/*
 * Classifies characters, trims, counts and lower-cases UTF-8 text and reads decimal numbers for
 * form values. The character tests use fixed ranges and keep no state, so calls may come in any
 * order. Trimming decodes forwards from the front and, through a helper that finds the preceding
 * code point, backwards from the end. The number readers accept a text only as a whole: the wider
 * one tries the plain decimal first and then compares the lower-cased text with the words for
 * infinity and not-a-number.
 */
#include "quirelet/forms/text_rules.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::forms::detail {

// The listed code points are those with Unicode's White_Space property. The zero-width space
// U+200B and the byte order mark U+FEFF are not among them.
bool is_unicode_white_space(char32_t c) noexcept {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

// Decimal digits of ASCII, Arabic-Indic, extended Arabic-Indic, Devanagari and fullwidth forms,
// then the superscripts 1 to 3 and the fractions one quarter, one half and three quarters.
bool is_numeric(char32_t c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 0x660 && c <= 0x669) || (c >= 0x6F0 && c <= 0x6F9) ||
         (c >= 0x966 && c <= 0x96F) || (c >= 0xFF10 && c <= 0xFF19) || c == 0xB2 || c == 0xB3 || c == 0xB9 ||
         (c >= 0xBC && c <= 0xBE);
}

bool is_alphabetic(char32_t c) noexcept {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
  // The multiplication and division signs are the only non-letters from U+00C0 to U+00FF.
  if (c == 0xD7 || c == 0xF7) return false;
  // Has to run before the final return, which accepts whatever was not excluded and would take a
  // Devanagari digit for a letter.
  if (is_numeric(c) || is_unicode_white_space(c)) return false;
  // Punctuation, symbols and marks of the general blocks; letters of every script otherwise.
  if (c >= 0x2000 && c <= 0x2BFF) return false;
  if (c >= 0x3000 && c <= 0x303F) return false;
  if (c >= 0xFF00 && c <= 0xFF20) return false;
  if (c >= 0xFF3B && c <= 0xFF40) return false;
  if (c >= 0xFF5B && c <= 0xFF65) return false;
  // Surrogates and, on the next line, the private use area have no letters of their own.
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (c >= 0xE000 && c <= 0xF8FF) return false;
  if (c == 0xFFFD || c == 0xFEFF) return false;
  return c <= 0x10FFFF;
}

// Maps one code point to one code point by block offsets, and returns anything outside these
// blocks unchanged.
char32_t to_lower(char32_t c) noexcept {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0x80) return c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  // U+03A2 is an unassigned gap in the Greek capitals.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  // These Cyrillic capitals lie 80 below their small letters, not 32: U+0401 becomes U+0451.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  // U+0138 and U+0149 are small letters without a capital in this block, U+0130 is left unchanged,
  // and U+0178 has its partner outside the block, handled below.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x138 && c != 0x149 && c != 0x178) {
    // Latin Extended-A pairs: even upper, odd lower, with one shifted run.
    const bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // The capital comes first in each pair: U+0100 becomes U+0101, and in the shifted run U+0139
    // becomes U+013A.
    if (shifted ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
  }
  if (c == 0x178) return 0xFF;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  return c;
}

std::string lower_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  base::for_each_code_point(text, [&](char32_t c) { base::append_utf8(out, to_lower(c)); });
  return out;
}

namespace {

// The code point that ends at `end` and where it starts.
char32_t previous_code_point(std::string_view text, std::size_t end, std::size_t& start) {
  // Needs end greater than 0. It steps back over continuation bytes, at most four bytes in all,
  // the longest UTF-8 sequence.
  start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  const std::span<const std::uint8_t> bytes = base::byte_view(text);
  std::size_t pos = start;
  const char32_t c = base::next_code_point(bytes, pos);
  // Decoding forwards must land exactly on end. If not, the last byte counts alone as a
  // replacement character, which is not white space and so stops the trimming.
  if (pos != end) {
    start = end - 1;
    return base::kReplacementCharacter;
  }
  return c;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  const std::span<const std::uint8_t> bytes = base::byte_view(text);
  std::size_t begin = 0;
  while (begin < bytes.size()) {
    std::size_t next = begin;
    if (!is_unicode_white_space(base::next_code_point(bytes, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  // Stops at begin, so text made only of white space gives an empty view. The result points into
  // the argument.
  while (end > begin) {
    std::size_t start = 0;
    if (!is_unicode_white_space(previous_code_point(text, end, start))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  base::for_each_code_point(text, [&](char32_t) { ++count; });
  return count;
}

// Checks the syntax itself before converting, since from_chars would stop at a bad tail or accept
// "inf". Surrounding white space is refused.
std::optional<double> read_decimal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t mantissa_start = i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the dot are counted together, so "5." and ".5" are numbers and "." is
  // not.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent_digits;
    // An exponent mark needs digits after it: "1e" and "1e+" are refused.
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // from_chars takes no leading plus and no exponent sign issue; hand it the unsigned part.
  std::string body(text.substr(mantissa_start));
  if (!body.empty() && body.front() == '.') body.insert(body.begin(), '0');
  double value = 0;
  const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity and underflow as zero, as a script engine reads them.
    const bool tiny = body.find_first_of("123456789") == std::string::npos || body.find("e-") != std::string::npos ||
                      body.find("E-") != std::string::npos;
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc{} || ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  // The sign is applied last, so "-0" gives negative zero.
  return negative ? -value : value;
}

std::optional<double> read_decimal_or_special(std::string_view text) {
  if (const auto value = read_decimal(text)) return value;
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  const std::string lower = lower_text(body);
  // Letter case does not matter and one sign may come first: "-INF" is negative infinity. For
  // "nan" the sign is accepted but has no effect.
  if (lower == "inf" || lower == "infinity")
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (lower == "nan") return std::numeric_limits<double>::quiet_NaN();
  return std::nullopt;
}

}  // namespace quirelet::forms::detail
