#pragma once
// The calendar of the date picker: which month it opens at, stepping between months, and the
// grid of day cells (weeks start on Sunday) in the proleptic Gregorian calendar. The page's
// field editor draws it below a date field and writes the picked day with the field's picture.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::gui {

struct CalendarDate {
  std::int32_t year = 1970;
  std::uint32_t month = 1;  // 1-12
  std::uint32_t day = 1;    // 1-31
  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

struct ShownMonth {
  std::int32_t year = 1970;
  std::uint32_t month = 1;
  friend bool operator==(const ShownMonth&, const ShownMonth&) = default;
};

// Days from 1970-01-01 to the date (negative before it).
[[nodiscard]] std::int64_t days_from_epoch(std::int32_t year, std::uint32_t month, std::uint32_t day) noexcept;
// 0 Sunday ... 6 Saturday, of the first of the month.
[[nodiscard]] std::uint32_t first_weekday(ShownMonth month) noexcept;
[[nodiscard]] std::uint32_t days_in_month(ShownMonth month) noexcept;
[[nodiscard]] ShownMonth previous_month(ShownMonth month) noexcept;
[[nodiscard]] ShownMonth next_month(ShownMonth month) noexcept;

// The cells of the month in rows of seven: a day number, or none for the cells before the first
// and after the last day.
[[nodiscard]] std::vector<std::optional<std::uint32_t>> month_cells(ShownMonth month);

// The month the calendar opens at: the editor's date read with the field's picture, else today's.
[[nodiscard]] ShownMonth opening_month(std::string_view editor_text, std::string_view picture, CalendarDate today);
// The editor's date under the picture, marked as selected; none when it does not read as one.
[[nodiscard]] std::optional<CalendarDate> selected_date(std::string_view editor_text, std::string_view picture);
// The text a clicked day writes into the editor: that day at midnight under the picture.
[[nodiscard]] std::string picked_day_text(ShownMonth month, std::uint32_t day, std::string_view picture);
// "January" ... "December" for a month clamped into 1-12.
[[nodiscard]] std::string_view month_name(std::uint32_t month) noexcept;

}  // namespace quirelet::gui
