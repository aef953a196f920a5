// The date picker's calendar: month grids, stepping across years, and reading and writing the
// editor's text with the field's picture.
#include "dialogs/date_picker_calendar.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quirelet::gui {
namespace {

TEST(DatePickerCalendar, MonthGrids) {
  struct Case {
    ShownMonth month;
    std::uint32_t first;
    std::uint32_t days;
    std::size_t rows;
  };
  const Case cases[] = {
      {{2024, 2}, 4, 29, 5},   // a leap February starting on Thursday
      {{2026, 2}, 0, 28, 4},   // starts on Sunday: exactly four rows
      {{2025, 3}, 6, 31, 6},   // six empty cells before the first
      {{1900, 2}, 4, 28, 5},   // a century that is no leap year
      {{2000, 2}, 2, 29, 5},   // one that is
      {{1969, 12}, 1, 31, 5},  // before the epoch
      {{1970, 1}, 4, 31, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_weekday(c.month), c.first) << c.month.year << "-" << c.month.month;
    EXPECT_EQ(days_in_month(c.month), c.days) << c.month.year << "-" << c.month.month;
    const auto cells = month_cells(c.month);
    EXPECT_EQ(cells.size(), c.rows * 7);
    EXPECT_FALSE(c.first > 0 && cells[c.first - 1].has_value());
    EXPECT_EQ(cells[c.first], 1u);
    EXPECT_EQ(cells[c.first + c.days - 1], c.days);
  }
  EXPECT_EQ(days_from_epoch(1970, 1, 1), 0);
  EXPECT_EQ(days_from_epoch(1969, 12, 31), -1);
}

TEST(DatePickerCalendar, StepsAcrossYears) {
  EXPECT_EQ(previous_month({2025, 1}), (ShownMonth{2024, 12}));
  EXPECT_EQ(next_month({2025, 12}), (ShownMonth{2026, 1}));
  EXPECT_EQ(next_month({2025, 6}), (ShownMonth{2025, 7}));
  // The arrows stop at the ends of the 32-bit years, and the last December still has its 31 days.
  constexpr std::int32_t kFirst = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kLast = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(next_month({kLast, 12}), (ShownMonth{kLast, 12}));
  EXPECT_EQ(next_month({kLast, 11}), (ShownMonth{kLast, 12}));
  EXPECT_EQ(previous_month({kFirst, 1}), (ShownMonth{kFirst, 1}));
  EXPECT_EQ(previous_month({kFirst, 2}), (ShownMonth{kFirst, 1}));
  EXPECT_EQ(previous_month({kLast, 1}), (ShownMonth{kLast - 1, 12}));
  EXPECT_EQ(next_month({kFirst, 12}), (ShownMonth{kFirst + 1, 1}));
  EXPECT_EQ(days_in_month({kLast, 12}), 31u);
  EXPECT_EQ(days_in_month({kFirst, 1}), 31u);
  EXPECT_EQ(month_name(0), "January");
  EXPECT_EQ(month_name(13), "December");
}

TEST(DatePickerCalendar, OpensAtTheTypedDateAndWritesThePickedDay) {
  const CalendarDate today{2026, 12, 19};
  EXPECT_EQ(opening_month("3/15/2025", "m/d/yyyy", today), (ShownMonth{2025, 3}));
  EXPECT_EQ(selected_date("3/15/2025", "m/d/yyyy"), (CalendarDate{2025, 3, 15}));
  EXPECT_EQ(picked_day_text({2025, 3}, 2, "m/d/yyyy"), "3/2/2025");
  EXPECT_EQ(picked_day_text({2025, 3}, 2, "yyyy-mm-dd"), "2025-03-02");
  EXPECT_EQ(opening_month("", "m/d/yyyy", today), (ShownMonth{2026, 12}));
  EXPECT_EQ(selected_date("", "m/d/yyyy"), std::nullopt);
  EXPECT_EQ(opening_month("not a date", "m/d/yyyy", today), (ShownMonth{2026, 12}));
}

}  // namespace
}  // namespace quirelet::gui
