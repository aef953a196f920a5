/*
 * Parses typed dates and times by a picture such as "dd/mm/yyyy HH:MM", and formats them by the
 * same kind of picture. Parsing ignores the separators: the text is split into numbers and an
 * optional month name, and the picture only decides the order in which the numbers are handed out.
 * Ranges are checked after all parts are known. Formatting instead follows the picture exactly,
 * one run of equal characters at a time. In pictures m is the month and M the minute.
 */
#include "quirelet/forms/date_time.hpp"

#include <array>
#include <cstdio>
#include <vector>

#include "quirelet/base/utf.hpp"
#include "quirelet/forms/text_rules.hpp"

namespace quirelet::forms {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};
constexpr std::array<std::string_view, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                           "Thursday", "Friday", "Saturday"};

bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}

// Numbers keep their order in the text; a month name is held apart because it can stand anywhere
// and uses up no number.
struct Tokens {
  std::vector<std::uint32_t> numbers;
  std::optional<std::uint32_t> month;
};

// Sorts one finished token into tokens. Expects lower case, and length counts code points while
// token.size() counts bytes.
void finish_token(const std::string& token, std::size_t length, Tokens& tokens) {
  if (token.empty()) return;
  if (token.find_first_not_of("0123456789") == std::string::npos) {
    // Ten digits are the most a 32-bit value can have, so stoull cannot overflow; the next test
    // removes ten-digit values that are still too large.
    if (token.size() <= 10) {
      const unsigned long long value = std::stoull(token);
      if (value <= 4294967295ULL) {
        tokens.numbers.push_back(static_cast<std::uint32_t>(value));
        return;
      }
    }
  }
  // Three letters are enough to tell the months apart: "mar" and "may" differ, "ma" would not.
  // Longer prefixes such as "sept" match as well.
  if (length < 3) return;
  for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
    if (detail::lower_text(kMonthNames[m]).starts_with(token)) {
      tokens.month = static_cast<std::uint32_t>(m + 1);
      return;
    }
  }
}

Tokens split_tokens(std::string_view lower) {
  Tokens tokens;
  std::string token;
  std::size_t length = 0;
  bool digits = false;
  base::for_each_code_point(lower, [&](char32_t c) {
    if (!detail::is_alphanumeric(c)) {
      finish_token(token, length, tokens);
      token.clear();
      length = 0;
      return;
    }
    // A change between digits and letters also ends a token, so "12jan2024" splits into 12, jan
    // and 2024.
    if (!token.empty() && is_ascii_digit(c) != digits) {
      finish_token(token, length, tokens);
      token.clear();
      length = 0;
    }
    digits = is_ascii_digit(c);
    base::append_utf8(token, c);
    ++length;
  });
  // The last token has no separator after it and must be finished here.
  finish_token(token, length, tokens);
  return tokens;
}

// Reduces a picture to the order of its parts: "mm/dd/yyyy HH:MM" gives m, d, y, H, M. Both hour
// letters become H, since 12-hour input is settled by the am or pm in the text.
std::vector<char> picture_codes(std::string_view picture) {
  // Weekday names carry no number to read, so they are blanked. The longer pattern must go first:
  // replacing "ddd" in "dddd" would leave a single d that looks like a day.
  const std::string prepared = replace_with_space(replace_with_space(picture, "dddd"), "ddd");
  std::vector<char> codes;
  for (const char c : prepared) {
    char code = 0;
    switch (c) {
      case 'H':
      case 'h': code = 'H'; break;
      case 'M':
      case 'd':
      case 'm':
      case 's':
      case 'y': code = c; break;
      default: continue;
    }
    if (codes.empty() || codes.back() != code) codes.push_back(code);
  }
  return codes;
}

bool is_leap_year(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::uint32_t days_in_month(std::int64_t year, std::uint32_t month) {
  switch (month) {
    case 2: return is_leap_year(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
  }
}

std::string padded(std::int64_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
  return buffer;
}

int weekday_of(const DateTimeValue& v) {
  // Month offsets for a year counted from March. January and February use the year before, so that
  // a leap day counts only for later dates. For 1 March 2024: 2024+506-20+5+2+1 is 2518, which
  // leaves 5 modulo 7, a Friday.
  static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  const int offset = v.month >= 1 && v.month <= 12 ? kOffsets[v.month - 1] : 0;
  const std::int64_t y = std::int64_t{v.year} - (v.month == 1 || v.month == 2 ? 1 : 0);
  std::int64_t w = (y + y / 4 - y / 100 + y / 400 + offset + v.day) % 7;
  // The remainder is negative for negative sums, and the result is used as an array index.
  if (w < 0) w += 7;
  return static_cast<int>(w);
}

// Gives the text for a run of n equal picture characters. Characters without a meaning are copied
// n times.
std::string run_text(char c, std::size_t n, const DateTimeValue& v) {
  switch (c) {
    case 'd':
      if (n == 1) return std::to_string(v.day);
      if (n == 2) return padded(v.day, 2);
      return n == 3 ? std::string(kWeekdayNames[weekday_of(v)].substr(0, 3))
                    : std::string(kWeekdayNames[weekday_of(v)]);
    case 'm':
      if (n == 1) return std::to_string(v.month);
      if (n == 2) return padded(v.month, 2);
      if (v.month < 1 || v.month > 12) return std::to_string(v.month);
      return n == 3 ? std::string(kMonthNames[v.month - 1].substr(0, 3)) : std::string(kMonthNames[v.month - 1]);
    case 'y': {
      if (n >= 4) return padded(v.year, 4);
      // Fewer than four y give two digits: 2024 becomes 24.
      std::int64_t short_year = v.year % 100;
      if (short_year < 0) short_year += 100;
      return padded(short_year, 2);
    }
    case 'H': return n == 2 ? padded(v.hour, 2) : std::to_string(v.hour);
    case 'h': {
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      const std::uint32_t twelve = v.hour % 12 == 0 ? 12 : v.hour % 12;
      return n == 2 ? padded(twelve, 2) : std::to_string(twelve);
    }
    case 'M': return n == 2 ? padded(v.minute, 2) : std::to_string(v.minute);
    case 's': return n == 2 ? padded(v.second, 2) : std::to_string(v.second);
    case 't':
      if (n == 2) return v.hour < 12 ? "am" : "pm";
      return v.hour < 12 ? "a" : "p";
    default: return std::string(n, c);
  }
}

}  // namespace

std::string replace_with_space(std::string_view text, std::string_view pattern) {
  // An empty pattern matches at every position without moving pos forward, so the loop below would
  // never end.
  if (pattern.empty()) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t at = text.find(pattern, pos);
    if (at == std::string_view::npos) break;
    out.append(text.substr(pos, at - pos));
    out += ' ';
    pos = at + pattern.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::optional<DateTimeValue> parse_date_time(std::string_view text, std::string_view picture) {
  const std::string_view trimmed = detail::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  const std::string lower = detail::lower_text(trimmed);
  // A single trailing p is accepted too, as in "3p".
  const bool pm = lower.find("pm") != std::string::npos || lower.ends_with('p');
  const bool am = lower.find("am") != std::string::npos;
  const Tokens tokens = split_tokens(lower);

  DateTimeValue v;
  std::size_t next = 0;
  auto take = [&]() -> std::optional<std::uint32_t> {
    if (next >= tokens.numbers.size()) return std::nullopt;
    return tokens.numbers[next++];
  };
  for (const char code : picture_codes(picture)) {
    switch (code) {
      // A missing time part counts as 0, so "5 pm" fits "h:MM tt". A missing day, month or year
      // fails the parse instead.
      case 'H': v.hour = take().value_or(0); break;
      case 'M': v.minute = take().value_or(0); break;
      case 's': v.second = take().value_or(0); break;
      case 'd': {
        const auto day = take();
        if (!day) return std::nullopt;
        v.day = *day;
        break;
      }
      case 'm': {
        // With a named month no number is taken, so "5 mar 2024" leaves 5 for the day and 2024 for
        // the year.
        if (tokens.month) {
          v.month = *tokens.month;
          break;
        }
        const auto month = take();
        if (!month) return std::nullopt;
        v.month = *month;
        break;
      }
      case 'y': {
        const auto year = take();
        // The limit keeps the value within the signed 32-bit year.
        if (!year || *year >= 2147483648U) return std::nullopt;
        std::int64_t full = *year;
        // Two-digit years pivot at 50: 49 becomes 2049, 50 becomes 1950, and 100 stays as it is.
        if (full < 50)
          full += 2000;
        else if (full < 100)
          full += 1900;
        v.year = static_cast<std::int32_t>(full);
        break;
      }
      default: break;
    }
  }
  // Numbers the picture has no place for make the text invalid.
  if (next < tokens.numbers.size()) return std::nullopt;
  // 1 pm becomes 13 while 12 pm stays 12; 12 am becomes 0.
  if (pm && v.hour < 12) v.hour += 12;
  if (am && v.hour == 12) v.hour = 0;
  // Checked only after the loop because the picture may put the day before the month and year that
  // decide its limit. Pictures with no date part skip this test.
  if (picture.find_first_of("dmy") != std::string_view::npos) {
    if (v.month < 1 || v.month > 12 || v.day < 1 || v.day > days_in_month(v.year, v.month)) return std::nullopt;
  }
  if (v.hour >= 24 || v.minute >= 60 || v.second >= 60) return std::nullopt;
  return v;
}

// Splits the picture into runs of equal characters: "dd/mm" is "dd", "/" and "mm", giving "05/03"
// for 5 March.
std::string format_date_time(const DateTimeValue& value, std::string_view picture) {
  std::string out;
  std::vector<char32_t> chars;
  base::for_each_code_point(picture, [&](char32_t c) { chars.push_back(c); });
  std::size_t i = 0;
  while (i < chars.size()) {
    std::size_t n = 1;
    while (i + n < chars.size() && chars[i + n] == chars[i]) ++n;
    const char32_t c = chars[i];
    // Picture letters are ASCII; other characters would not fit the cast to char and are copied
    // unchanged.
    if (c < 0x80) {
      out += run_text(static_cast<char>(c), n, value);
    } else {
      for (std::size_t k = 0; k < n; ++k) base::append_utf8(out, c);
    }
    i += n;
  }
  return out;
}

}  // namespace quirelet::forms
