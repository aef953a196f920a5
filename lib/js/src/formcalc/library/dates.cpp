/*
 * Converts between calendar dates, day numbers, clock ticks and text. Date text is read by a
 * picture such as "MMM D, YYYY" into a CalendarDate and from there into a day number, in which 1
 * January 1900 is day 1; writing takes the reverse path. Reading and writing share the same rule
 * for splitting a picture into runs of d, m and y letters. The clock functions work on UTC ticks
 * of 100 nanoseconds and split them into a day number and a time of day.
 */
#include "dates.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/platform/local_time.hpp"

namespace quirelet::js::formcalc {
namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                          "May",       "June",     "July",     "August",
                                                          "September", "October",  "November", "December"};
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// The seconds from the start of 1601, where the ticks begin, to the start of 1970.
constexpr std::uint64_t kTicksBefore1970 = 11'644'473'600 * kTicksPerSecond;
// Must equal date_to_day_number() of 1 January 1970, or dates taken from the clock and dates read
// from text would drift apart.
constexpr std::int64_t kDayNumberOf1970 = 25'568;
constexpr std::int64_t kYearLimit = 200'000;

// Rounds toward negative infinity where C++ division rounds toward zero: -1 by 400 gives -1, not
// 0. That keeps the remainder within an era non-negative for early years.
std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

char fold_ascii(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_field_letter(char c) noexcept {
  const char f = fold_ascii(c);
  return f == 'd' || f == 'm' || f == 'y';
}

// The length of the run of one field letter (either case) that starts at `pos`.
std::size_t field_run(std::string_view picture, std::size_t pos) noexcept {
  const char letter = fold_ascii(picture[pos]);
  std::size_t end = pos;
  while (end < picture.size() && fold_ascii(picture[end]) == letter) ++end;
  return end - pos;
}

void push_two_digits(std::string& out, std::uint64_t value) {
  if (value < 10) out.push_back('0');
  out += std::to_string(value);
}

std::span<const std::uint8_t> bytes_of(std::string_view text) noexcept {
  return base::byte_view(text);
}

// A month name at the start of `input`, full or by its first three letters, letter case aside.
std::optional<std::pair<std::uint32_t, std::size_t>> read_month_name(std::string_view input) noexcept {
  const auto starts_with_folded = [input](std::string_view word) {
    if (input.size() < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (fold_ascii(input[i]) != fold_ascii(word[i])) return false;
    return true;
  };
  for (std::uint32_t m = 0; m < kMonthNames.size(); ++m) {
    // The full name is tried first so that "March" consumes five characters; the short form would
    // leave "ch" to be matched against the rest of the picture.
    if (starts_with_folded(kMonthNames[m])) return std::pair{m + 1, kMonthNames[m].size()};
    if (starts_with_folded(kMonthNames[m].substr(0, 3))) return std::pair{m + 1, std::size_t{3}};
  }
  return std::nullopt;
}

}  // namespace

// Counts years from March, so the leap day falls at the end of a year and needs no special case.
// For 1 January 1970 the year is 1969, era 4 and year 369 of it; the day of the year is 307 and
// the result 25,568. A day past the month's end simply runs on: 31 February 2023 counts as 3
// March.
std::int64_t date_to_day_number(CalendarDate date) noexcept {
  const std::int64_t m = date.month;
  const std::int64_t y = m <= 2 ? date.year - 1 : date.year;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (m + 9) % 12;
  // (153 * mp + 2) / 5 is the number of days before the month, with March as 0: April gives 31,
  // January 306.
  const std::int64_t doy = (153 * mp + 2) / 5 + static_cast<std::int64_t>(date.day);
  return era * 146'097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 693'901;
}

// Undoes date_to_day_number(). The offset is one smaller there than here in effect because days
// are counted from 0 in this direction, and the 1 comes back when d is formed. Day 25,568 gives
// era 4, day 135,080 of it, year 369, day 306 and so 1 January 1970.
CalendarDate day_number_to_date(std::int64_t day_number) noexcept {
  const std::int64_t z = day_number + 693'900;
  const std::int64_t era = floor_div(z, 146'097);
  const std::int64_t doe = z - era * 146'097;
  // Takes out the leap days before dividing by 365; without these terms the last days of an era's
  // later years would land in the following year.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {y, static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(d)};
}

// The picture drives the walk: fields consume digits or a month name, anything else must match the
// text exactly. Month and day default to 1, so the picture "YYYY" reads 1 January, but a year is
// required.
std::optional<CalendarDate> read_date(std::string_view text, std::string_view picture) {
  const std::span<const std::uint8_t> input = bytes_of(text);
  const std::span<const std::uint8_t> pattern = bytes_of(picture);
  std::size_t in = 0;
  std::size_t at = 0;
  std::optional<std::int64_t> year;
  std::int64_t month = 1;
  std::int64_t day = 1;
  while (at < picture.size()) {
    if (!is_field_letter(picture[at])) {
      if (in >= input.size()) return std::nullopt;
      // Literals are compared as whole characters, and both positions move on together.
      if (base::next_code_point(pattern, at) != base::next_code_point(input, in)) return std::nullopt;
      continue;
    }
    const char letter = fold_ascii(picture[at]);
    const std::size_t run = field_run(picture, at);
    at += run;
    if (letter == 'm' && run >= 3) {
      const auto name = read_month_name(text.substr(in));
      if (!name) return std::nullopt;
      month = name->first;
      in += name->second;
      continue;
    }
    // A single letter still accepts two digits, so "M/D" reads "12/25". Longer runs stop at their
    // own length, which lets "YYYYMMDD" split digits that have no separators.
    const std::size_t most = std::max<std::size_t>(run, 2);
    std::int64_t value = 0;
    std::size_t digits = 0;
    while (digits < most && in < text.size() && text[in] >= '0' && text[in] <= '9') {
      // Anything this large is out of range anyway; stop growing before it overflows.
      if (value < 1'000'000'000'000) value = value * 10 + (text[in] - '0');
      ++in;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (letter == 'd') {
      day = value;
    } else if (letter == 'm') {
      month = value;
    } else {
      // Short years pivot at 50: 49 means 2049 and 50 means 1950.
      year = run <= 2 ? (value < 50 ? 2000 + value : 1900 + value) : value;
    }
  }
  if (!year || *year < -kYearLimit || *year > kYearLimit) return std::nullopt;
  // The day is checked against 31 for all months; date_to_day_number() carries any excess into the
  // next month.
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return CalendarDate{*year, static_cast<std::uint32_t>(month), static_cast<std::uint32_t>(day)};
}

std::string write_date(CalendarDate date, std::string_view picture) {
  std::string out;
  out.reserve(picture.size() + 8);
  std::size_t at = 0;
  while (at < picture.size()) {
    if (!is_field_letter(picture[at])) {
      // Copying byte by byte keeps UTF-8 intact, since no byte of a multi-byte character is an
      // ASCII field letter.
      out.push_back(picture[at++]);
      continue;
    }
    const char letter = fold_ascii(picture[at]);
    const std::size_t run = field_run(picture, at);
    at += run;
    if (letter == 'd') {
      if (run == 1)
        out += std::to_string(date.day);
      else
        push_two_digits(out, date.day);
    } else if (letter == 'm') {
      // A month outside 1 to 12 gets an empty name rather than an index outside the table.
      const std::string_view name = date.month >= 1 && date.month <= 12 ? kMonthNames[date.month - 1] : "";
      if (run == 1)
        out += std::to_string(date.month);
      else if (run == 2)
        push_two_digits(out, date.month);
      else
        out += run == 3 ? name.substr(0, 3) : name;
    } else if (run <= 2) {
      // Keeps the value non-negative before the unsigned cast: year -5 gives 95, 1970 gives 70.
      push_two_digits(out, static_cast<std::uint64_t>(((date.year % 100) + 100) % 100));
    } else {
      std::array<char, 32> buffer{};
      const int n = std::snprintf(buffer.data(), buffer.size(), "%04lld", static_cast<long long>(date.year));
      out.append(buffer.data(), static_cast<std::size_t>(n));
    }
  }
  return out;
}

std::uint64_t utc_ticks_now() noexcept {
  const platform::PreciseTime now = platform::precise_utc_now();
  const std::int64_t before_1970 = static_cast<std::int64_t>(kTicksBefore1970 / kTicksPerSecond);
  // A clock before 1601 yields 0, as the sum below would be negative and wrap when cast.
  if (now.seconds < -before_1970) return 0;
  return static_cast<std::uint64_t>(now.seconds + before_1970) * kTicksPerSecond + now.nanoseconds / 100;
}

std::int64_t day_number_at(std::uint64_t ticks) noexcept {
  // Earlier ticks are held at the first day of 1970, since the unsigned subtraction below would
  // wrap.
  if (ticks < kTicksBefore1970) return kDayNumberOf1970;
  return static_cast<std::int64_t>((ticks - kTicksBefore1970) / kTicksPerDay) + kDayNumberOf1970;
}

std::uint64_t milliseconds_of_day_at(std::uint64_t ticks) noexcept {
  if (ticks < kTicksBefore1970) return 0;
  // 10,000 ticks make a millisecond, and 1970 began at midnight, so the remainder by a day's
  // length is the UTC time of day.
  return (ticks - kTicksBefore1970) / 10'000 % 86'400'000;
}

std::int64_t date_text_to_day_number(std::string_view text, std::string_view picture) {
  // The caller's picture has priority and the first one that reads the text wins. The 0 returned
  // when none does is also the number of 31 December 1899.
  for (const std::string_view p : {picture, kCompactDatePicture, kIsoDatePicture})
    if (const auto date = read_date(text, p)) return date_to_day_number(*date);
  return 0;
}

std::optional<std::string> day_number_to_text(double day_number, std::string_view picture) {
  // The bound keeps the cast to an integer defined. The fraction is dropped, so 25568.9 is still 1
  // January 1970.
  if (!std::isfinite(day_number) || std::fabs(day_number) >= 100'000'000.0) return std::nullopt;
  return write_date(day_number_to_date(static_cast<std::int64_t>(day_number)), picture);
}

std::string_view date_picture_of_style(double style) noexcept {
  if (std::isnan(style)) return kDefaultDatePicture;
  // Clamping comes before the cast because converting a double outside the integer's range is
  // undefined; a style of 1.9 counts as 1.
  const double clamped = std::clamp(style, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                    static_cast<double>(std::numeric_limits<std::int32_t>::max()));
  switch (static_cast<std::int32_t>(clamped)) {
    case 1: return "M/D/YY";
    case 2: return "MMM D, YYYY";
    case 3: return "MMMM D, YYYY";
    case 4: return "EEEE, MMMM D, YYYY";
    default: return kDefaultDatePicture;
  }
}

// "1:02:03" gives 3,723,000, and missing parts are 0, so "10" means ten hours. A piece that is
// empty or not all digits is skipped without taking a place: "x:10:5" reads as 10 hours and 5
// minutes.
double time_text_to_milliseconds(std::string_view text) {
  std::array<std::uint64_t, 3> parts{};
  std::size_t found = 0;
  std::size_t start = 0;
  // After the last piece start is one past the size, which ends the loop before substr could
  // throw.
  while (found < parts.size() && start <= text.size()) {
    const std::size_t colon = std::min(text.find(':', start), text.size());
    std::string_view piece = base::trim_unicode_white_space(text.substr(start, colon - start));
    start = colon + 1;
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) continue;
    std::uint64_t value = 0;
    bool digits_only = true;
    for (const char c : piece) {
      if (c < '0' || c > '9') {
        digits_only = false;
        break;
      }
      // The cap prevents overflow for long digit runs, both here and in the sum at the end.
      value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(c - '0'), 1'000'000);
    }
    if (digits_only) parts[found++] = value;
  }
  return static_cast<double>((parts[0] * 3600 + parts[1] * 60 + parts[2]) * 1000);
}

std::optional<std::string> milliseconds_to_time_text(double milliseconds) {
  if (!std::isfinite(milliseconds) || milliseconds < 0) return std::nullopt;
  const double whole = std::trunc(milliseconds / 1000);
  const std::uint64_t seconds =
      whole >= 18446744073709551616.0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(whole);
  std::string out;
  // Hours wrap at a day: 90,000,000 milliseconds are 25 hours and print as "01:00:00".
  push_two_digits(out, seconds / 3600 % 24);
  out.push_back(':');
  push_two_digits(out, seconds / 60 % 60);
  out.push_back(':');
  push_two_digits(out, seconds % 60);
  return out;
}

}  // namespace quirelet::js::formcalc
