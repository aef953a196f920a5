/*
 * Converts between calendar dates, Unix seconds, PDF date strings and DER time values, all in UTC.
 * A PDF date with an offset is turned into a day count and seconds, shifted, and split into
 * calendar fields again, so that day, month and year carry over correctly. The two calendar
 * routines are inverses and share one scheme: years begin in March and are grouped into 400-year
 * eras of 146097 days, with 719468 days between the start of era 0 and 1970-01-01.
 */
#include "quirelet/base/byte_views.hpp"
#include "quirelet/sign/time.hpp"
#include "text.hpp"

namespace quirelet::sign {
namespace {

std::int64_t days_from_civil(std::int64_t year, std::uint32_t month, std::uint32_t day) {
  // January and February belong to the previous year, which puts the leap day at the year's end.
  // For 1970-01-01 this gives year 1969, era 4, year of era 369, day of year 306 and day of era
  // 135080; 4 * 146097 + 135080 - 719468 is 0.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t shifted_month = month > 2 ? month - 3 : month + 9;
  const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

std::optional<std::uint32_t> two_digits(std::string_view text, std::size_t at) {
  if (at + 2 > text.size()) return std::nullopt;
  const char a = text[at];
  const char b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
  return static_cast<std::uint32_t>((a - '0') * 10 + (b - '0'));
}

}  // namespace

std::string UtcDateTime::to_text() const {
  using detail::padded;
  return padded(year, 4) + "." + padded(month, 2) + "." + padded(day, 2) + " " + padded(hour, 2) + ":" +
         padded(minute, 2) + ":" + padded(second, 2) + " UTC";
}

UtcDateTime UtcDateTime::from_unix_seconds(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t second_of_day = seconds - days * 86400;
  // Division rounds towards zero, so times before 1970 need a borrow: -1 becomes day -1, second
  // 86399, which is 1969-12-31 23:59:59.
  if (second_of_day < 0) {
    second_of_day += 86400;
    --days;
  }
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  // The corrections take out leap days before dividing by 365. On the last day of an era, 146096 -
  // 100 + 4 - 1 = 145999 gives year 399; without the last term it would be 400.
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  const std::int64_t day = day_of_year - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  UtcDateTime t;
  t.year = static_cast<std::uint32_t>(year);
  t.month = static_cast<std::uint32_t>(month);
  t.day = static_cast<std::uint32_t>(day);
  t.hour = static_cast<std::uint32_t>(second_of_day / 3600);
  t.minute = static_cast<std::uint32_t>((second_of_day % 3600) / 60);
  t.second = static_cast<std::uint32_t>(second_of_day % 60);
  return t;
}

// Missing trailing fields keep the defaults below, so "D:2024" reads as 2024-01-01 00:00:00. A
// non-digit inside a complete pair rejects the whole text.
std::optional<UtcDateTime> pdf_date_to_utc(std::string_view text) {
  if (text.size() >= 2 && text.starts_with("D:")) text.remove_prefix(2);
  if (text.size() < 4) return std::nullopt;
  UtcDateTime t{0, 1, 1, 0, 0, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    t.year = t.year * 10 + static_cast<std::uint32_t>(text[i] - '0');
  }
  std::uint32_t* fields[] = {&t.month, &t.day, &t.hour, &t.minute, &t.second};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::size_t at = 4 + 2 * i;
    if (text.size() < at + 2) break;
    const auto value = two_digits(text, at);
    if (!value) return std::nullopt;
    *fields[i] = *value;
  }
  if (t.year == 0) return std::nullopt;
  if (text.size() <= 14) return t;
  const char mark = text[14];
  // Without a sign, as with "Z", the fields are taken as UTC already.
  if (mark != '+' && mark != '-') return t;
  // Minutes start at 18 because an apostrophe sits between them and the hours, as in +01'00'. An
  // absent or unreadable part counts as zero.
  const std::int64_t hours = text.size() >= 17 ? two_digits(text, 15).value_or(0) : 0;
  const std::int64_t minutes = text.size() >= 20 ? two_digits(text, 18).value_or(0) : 0;
  const std::int64_t offset = hours * 3600 + minutes * 60;
  const std::int64_t local = days_from_civil(t.year, t.month, t.day) * 86400 + t.hour * 3600LL + t.minute * 60LL +
                             static_cast<std::int64_t>(t.second);
  // A plus sign means local time is ahead of UTC: 2024-01-01 00:30 at +01'00' becomes 2023-12-31
  // 23:30.
  return UtcDateTime::from_unix_seconds(mark == '+' ? local - offset : local + offset);
}

Bytes encode_der_time(const UtcDateTime& time) {
  std::string text;
  std::uint8_t tag = 0x18;
  // Years 1950 to 2049 use UTCTime with two digits (2024 gives "24"); others need GeneralizedTime
  // with four, since two could not tell 2050 from 1950.
  if (time.year >= 1950 && time.year <= 2049) {
    tag = 0x17;
    text = detail::padded(time.year % 100, 2);
  } else {
    text = detail::padded(time.year, 4);
  }
  for (std::uint32_t field : {time.month, time.day, time.hour, time.minute, time.second})
    text += detail::padded(field, 2);
  text += 'Z';
  return der_element(tag, base::byte_view(text));
}

}  // namespace quirelet::sign
