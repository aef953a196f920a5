#pragma once
// Day numbers, calendar dates and the date pictures of the FormCalc date functions. Dates are
// proleptic Gregorian, times are UTC; no locale or time zone is applied anywhere.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quirelet::js::formcalc {

// Day 1 is 1900-01-01, day 25568 is 1970-01-01; earlier dates have smaller numbers.
struct CalendarDate {
  std::int64_t year = 0;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

inline constexpr std::string_view kDefaultDatePicture = "MMM D, YYYY";
inline constexpr std::string_view kIsoDatePicture = "YYYY-MM-DD";
inline constexpr std::string_view kCompactDatePicture = "YYYYMMDD";
inline constexpr std::string_view kTimePicture = "HH:MM:SS";

// A day past the end of its month runs on into the next month.
[[nodiscard]] std::int64_t date_to_day_number(CalendarDate date) noexcept;
[[nodiscard]] CalendarDate day_number_to_date(std::int64_t day_number) noexcept;

// Reads `text` with the picture: D, M and Y runs are fields, everything else must match exactly.
// Input left after the picture is ignored; the year must be read, month and day default to 1.
[[nodiscard]] std::optional<CalendarDate> read_date(std::string_view text, std::string_view picture);
[[nodiscard]] std::string write_date(CalendarDate date, std::string_view picture);

// The system clock as the date functions read it: UTC in 100-ns ticks since 1601-01-01.
[[nodiscard]] std::uint64_t utc_ticks_now() noexcept;
// Today's day number at the clock reading; 25568 before 1970.
[[nodiscard]] std::int64_t day_number_at(std::uint64_t ticks) noexcept;
// Milliseconds since midnight UTC at the clock reading; 0 before 1970.
[[nodiscard]] std::uint64_t milliseconds_of_day_at(std::uint64_t ticks) noexcept;

// The day number of a date text read with the picture, then as compact, then as ISO text; 0
// when none reads.
[[nodiscard]] std::int64_t date_text_to_day_number(std::string_view text, std::string_view picture);
// The day number, truncated, written with the picture; nothing for NaN, infinities and
// magnitudes of 100,000,000 or more.
[[nodiscard]] std::optional<std::string> day_number_to_text(double day_number, std::string_view picture);
// The date picture of a style number (1 to 4); the default picture for every other style.
[[nodiscard]] std::string_view date_picture_of_style(double style) noexcept;
// Hours, minutes and seconds separated by ":" (pieces that do not read are skipped) in
// milliseconds.
[[nodiscard]] double time_text_to_milliseconds(std::string_view text);
// "hh:mm:ss" of a count of milliseconds, hours wrapping at 24; nothing for NaN, infinities and
// negative numbers.
[[nodiscard]] std::optional<std::string> milliseconds_to_time_text(double milliseconds);

}  // namespace quirelet::js::formcalc
