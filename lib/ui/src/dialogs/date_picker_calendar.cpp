#include "dialogs/date_picker_calendar.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "quirelet/forms/date_time.hpp"

namespace quirelet::gui {

namespace {

// The year is widened before it is used, so that the month after December of the last 32-bit
// year still has a first day to count from.
std::int64_t day_number(std::int64_t year, std::uint32_t month, std::uint32_t day) noexcept {
  // Years counted from March, so that the leap day ends a year; eras of 400 years.
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t m = month;
  const std::int64_t day_of_year = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<std::int64_t>(day) - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

std::int64_t days_from_epoch(std::int32_t year, std::uint32_t month, std::uint32_t day) noexcept {
  return day_number(year, month, day);
}

std::uint32_t first_weekday(ShownMonth month) noexcept {
  const std::int64_t days = days_from_epoch(month.year, month.month, 1);
  // 1970-01-01 was a Thursday.
  return static_cast<std::uint32_t>(((days + 4) % 7 + 7) % 7);
}

std::uint32_t days_in_month(ShownMonth month) noexcept {
  const bool december = month.month >= 12;
  const std::int64_t next_year = static_cast<std::int64_t>(month.year) + (december ? 1 : 0);
  const std::uint32_t next = december ? 1 : month.month + 1;
  return static_cast<std::uint32_t>(day_number(next_year, next, 1) - day_number(month.year, month.month, 1));
}

// At either end of the 32-bit years the arrows leave the month where it is: a year beyond them
// cannot be shown.
ShownMonth previous_month(ShownMonth month) noexcept {
  if (month.month > 1) return {month.year, month.month - 1};
  if (month.year == std::numeric_limits<std::int32_t>::min()) return {month.year, 1};
  return {month.year - 1, 12};
}

ShownMonth next_month(ShownMonth month) noexcept {
  if (month.month < 12) return {month.year, month.month + 1};
  if (month.year == std::numeric_limits<std::int32_t>::max()) return {month.year, 12};
  return {month.year + 1, 1};
}

std::vector<std::optional<std::uint32_t>> month_cells(ShownMonth month) {
  const std::uint32_t first = first_weekday(month);
  const std::uint32_t days = days_in_month(month);
  const std::uint32_t rows = (first + days + 6) / 7;
  std::vector<std::optional<std::uint32_t>> cells(static_cast<std::size_t>(rows) * 7);
  for (std::uint32_t day = 1; day <= days; ++day) cells[first + day - 1] = day;
  return cells;
}

ShownMonth opening_month(std::string_view editor_text, std::string_view picture, CalendarDate today) {
  if (const auto typed = selected_date(editor_text, picture)) return {typed->year, typed->month};
  return {today.year, today.month};
}

std::optional<CalendarDate> selected_date(std::string_view editor_text, std::string_view picture) {
  const auto read = forms::parse_date_time(editor_text, picture);
  if (!read) return std::nullopt;
  return CalendarDate{read->year, read->month, read->day};
}

std::string picked_day_text(ShownMonth month, std::uint32_t day, std::string_view picture) {
  return forms::format_date_time({month.year, month.month, day, 0, 0, 0}, picture);
}

std::string_view month_name(std::uint32_t month) noexcept {
  static constexpr std::array<std::string_view, 12> kNames = {"January",   "February", "March",    "April",
                                                              "May",       "June",     "July",     "August",
                                                              "September", "October",  "November", "December"};
  return kNames[std::clamp<std::uint32_t>(month, 1, 12) - 1];
}

}  // namespace quirelet::gui
