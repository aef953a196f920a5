// The date machinery of the FormCalc library: day numbers, date pictures read and written, the
// clock readings and the time texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../src/formcalc/library/dates.hpp"

namespace quirelet::js::formcalc {
namespace {

// Pins the conversions between three forms of a date: a signed day count in which 1 is 1900-01-01,
// a CalendarDate, and text shaped by a picture. Text is read into a date and then a day number,
// and writing goes the other way. Failure shows as an empty optional in read_date and
// day_number_to_text, while date_text_to_day_number answers 0. Clock values are 64-bit tick counts
// and times of day are milliseconds. The table-driven tests open a SCOPED_TRACE per row so that a
// failure names its case.
TEST(FormCalcDates, DayNumbersAndCalendarDatesAgree) {
  struct Case {
    std::int64_t number;
    CalendarDate date;
  };
  // Day 0 is 1899-12-31 and negative numbers carry on backwards. Year 0 exists and is a leap year:
  // its last day, -693595, lies 366 days after the last day of year -1, -693961.
  const Case cases[] = {
      {1, {1900, 1, 1}},      {25568, {1970, 1, 1}},   {36525, {2000, 1, 1}}, {0, {1899, 12, 31}},
      {-1, {1899, 12, 30}},   {45305, {2024, 1, 15}},  {45351, {2024, 3, 1}}, {45350, {2024, 2, 29}},
      {-693595, {0, 12, 31}}, {-693961, {-1, 12, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(date_to_day_number(c.date), c.number);
    EXPECT_EQ(day_number_to_date(c.number), c.date);
  }
  // A day past the end of its month runs on into the next one.
  EXPECT_EQ(date_to_day_number({2024, 2, 30}), 45351);
  EXPECT_EQ(date_to_day_number({2023, 2, 29}), date_to_day_number({2023, 3, 1}));
  // 997 is prime, so the roughly 1,600 samples fall on changing days and months. They reach some
  // 2,190 years to each side of 1900, which includes years below 0.
  for (std::int64_t n = -800'000; n <= 800'000; n += 997) EXPECT_EQ(date_to_day_number(day_number_to_date(n)), n);
}

TEST(FormCalcDates, ReadsDatesWithPictures) {
  struct Case {
    const char* name;
    const char* text;
    const char* picture;
    std::optional<CalendarDate> want;
  };
  // The length of a run caps the digits a numeric field takes but does not demand them: YYYYMMDD
  // splits 20240115 into 2024, 01 and 15, yet MM also accepts the single 1 of 2024-1-5. Two-digit
  // years pivot at 50, so 49 is 2049 and 50 is 1950. A missing month or day becomes 1, but a
  // missing year fails the reading.
  const Case cases[] = {
      {"iso", "2024-01-15", "YYYY-MM-DD", CalendarDate{2024, 1, 15}},
      {"short month name", "Jan 15, 2024", "MMM D, YYYY", CalendarDate{2024, 1, 15}},
      {"full month name in lower case", "january 15, 2024", "MMM D, YYYY", CalendarDate{2024, 1, 15}},
      {"short name for a long run", "Sep 3, 2024", "MMMM D, YYYY", CalendarDate{2024, 9, 3}},
      {"unknown month name", "Foo 15, 2024", "MMM D, YYYY", std::nullopt},
      {"two-digit year below 50", "01/02/24", "MM/DD/YY", CalendarDate{2024, 1, 2}},
      {"two-digit year 50", "50", "YY", CalendarDate{1950, 1, 1}},
      {"two-digit year 49", "49", "YY", CalendarDate{2049, 1, 1}},
      {"one-digit fields", "2024-1-5", "YYYY-MM-DD", CalendarDate{2024, 1, 5}},
      {"rest of the input ignored", "2024-01-15T10:00", "YYYY-MM-DD", CalendarDate{2024, 1, 15}},
      {"field letters in lower case", "15.01.2024", "dd.mm.yyyy", CalendarDate{2024, 1, 15}},
      {"month 13", "13/15/2024", "MM/DD/YYYY", std::nullopt},
      {"day 32", "2024-01-32", "YYYY-MM-DD", std::nullopt},
      {"month 0", "0/1/2024", "M/D/YYYY", std::nullopt},
      {"literal mismatch", "2024/01/15", "YYYY-MM-DD", std::nullopt},
      {"literal case matters", "2024x01", "YYYYX", std::nullopt},
      {"input ends early", "2024-01", "YYYY-MM-DD", std::nullopt},
      {"empty input", "", "YYYY", std::nullopt},
      {"no digit", "-5", "YYYY", std::nullopt},
      {"no year", "01/15", "MM/DD", std::nullopt},
      {"month and day default to 1", "2024", "YYYY", CalendarDate{2024, 1, 1}},
      {"year too large", "300000", "YYYYYY", std::nullopt},
      {"long run of digits does not overflow", "99999999999999999999999", "YYYYYYYYYYYYYYYYYYYYYYY", std::nullopt},
      {"non-ASCII literal",
       "15\xC3\xA9"
       "2024",
       "DD\xC3\xA9YYYY", CalendarDate{2024, 1, 15}},
      {"compact", "20240115", "YYYYMMDD", CalendarDate{2024, 1, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides are optionals, so a row that wants std::nullopt passes only when the reading
    // fails, not when it returns a default date.
    EXPECT_EQ(read_date(c.text, c.picture), c.want);
  }
}

TEST(FormCalcDates, WritesDatesWithPictures) {
  struct Case {
    CalendarDate date;
    const char* picture;
    const char* want;
  };
  // Letters that are not date fields, such as EEEE and HH, are copied through. The sign counts
  // towards the year's width, so -5 under YYYY is -005, while YY takes a non-negative remainder
  // and gives 95. A run may mix cases: dD is one two-digit day.
  const Case cases[] = {
      {{2024, 1, 15}, "DD.MM.YYYY", "15.01.2024"},
      {{2024, 1, 15}, "EEEE, MMMM D, YYYY", "EEEE, January 15, 2024"},
      {{2024, 1, 5}, "M/D/YY", "1/5/24"},
      {{2024, 1, 5}, "MMM DDD", "Jan 05"},
      {{2024, 9, 5}, "mmmmm dD", "September 05"},
      {{987, 3, 1}, "YYYY", "0987"},
      {{987, 3, 1}, "YYY", "0987"},
      {{12345, 3, 1}, "YYYY", "12345"},
      {{-5, 3, 1}, "YYYY", "-005"},
      {{-5, 3, 1}, "YY", "95"},
      {{2000, 3, 1}, "Y", "00"},
      {{2024, 1, 15}, "", ""},
      {{2024, 1, 15}, "\xC3\xA9 HH", "\xC3\xA9 HH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    EXPECT_EQ(write_date(c.date, c.picture), c.want);
  }
}

TEST(FormCalcDates, DateTextsToDayNumbers) {
  EXPECT_EQ(date_text_to_day_number("2024-01-15", kIsoDatePicture), 45305);
  EXPECT_EQ(date_text_to_day_number("Jan 15, 2024", "MMM D, YYYY"), 45305);
  // An unreadable text gives 0, which is also the number of 1899-12-31, so the result alone does
  // not tell the two apart.
  EXPECT_EQ(date_text_to_day_number("Foo 15, 2024", "MMM D, YYYY"), 0);
  // The compact and ISO readings are tried after the picture.
  EXPECT_EQ(date_text_to_day_number("20240115", kIsoDatePicture), 45305);
  // The slashes of the picture cannot match this text, so the ISO reading supplies the date.
  EXPECT_EQ(date_text_to_day_number("2024-01-15", "MM/DD/YYYY"), 45305);
  // The length of February is not checked here: day 30 is accepted and runs on to 1 March, day
  // 45351.
  EXPECT_EQ(date_text_to_day_number("2024-02-30", kIsoDatePicture), 45351);
  EXPECT_EQ(date_text_to_day_number("01/02/24", "MM/DD/YY"), date_to_day_number({2024, 1, 2}));
  EXPECT_EQ(date_text_to_day_number("", kIsoDatePicture), 0);
}

TEST(FormCalcDates, DayNumbersToTexts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(day_number_to_text(1, kDefaultDatePicture), "Jan 1, 1900");
  EXPECT_EQ(day_number_to_text(45305, "DD.MM.YYYY"), "15.01.2024");
  EXPECT_EQ(day_number_to_text(45305.9, kIsoDatePicture), "2024-01-15");
  EXPECT_EQ(day_number_to_text(-1, kDefaultDatePicture), "Dec 30, 1899");
  // The fraction is cut towards zero, which gives day 0. Rounding down would give day -1,
  // 1899-12-30.
  EXPECT_EQ(day_number_to_text(-0.5, kIsoDatePicture), "1899-12-31");
  EXPECT_EQ(day_number_to_text(45305, date_picture_of_style(4)), "EEEE, January 15, 2024");
  // One day more, 1e8, is refused. YYYY is a minimum width, so the six-digit year is written
  // whole.
  EXPECT_EQ(day_number_to_text(99'999'999, kIsoDatePicture), "275690-09-11");
  EXPECT_EQ(day_number_to_text(1e8, kIsoDatePicture), std::nullopt);
  EXPECT_EQ(day_number_to_text(-1e8, kIsoDatePicture), std::nullopt);
  EXPECT_EQ(day_number_to_text(nan, kIsoDatePicture), std::nullopt);
  EXPECT_EQ(day_number_to_text(inf, kIsoDatePicture), std::nullopt);
}

TEST(FormCalcDates, PicturesByStyle) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double style;
    std::string_view want;
  };
  // Fractions are cut, so 2.9 selects style 2, and styles outside 1 to 4 fall back to the default
  // picture. 4294967297 is 2^32 + 1: narrowed to 32 bits it would wrap to 1 and wrongly select
  // M/D/YY.
  for (const Case& c : {Case{0, "MMM D, YYYY"}, Case{7, "MMM D, YYYY"}, Case{1, "M/D/YY"}, Case{2, "MMM D, YYYY"},
                        Case{3, "MMMM D, YYYY"}, Case{4, "EEEE, MMMM D, YYYY"}, Case{2.9, "MMM D, YYYY"},
                        Case{3.9, "MMMM D, YYYY"}, Case{nan, "MMM D, YYYY"}, Case{-1, "MMM D, YYYY"},
                        Case{4294967297.0, "MMM D, YYYY"}, Case{1e300, "MMM D, YYYY"}}) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(date_picture_of_style(c.style), c.want);
  }
}

TEST(FormCalcDates, ClockReadings) {
  constexpr std::uint64_t k1970 = 116'444'736'000'000'000;
  // A day has 86,400,000 milliseconds, which makes 10,000 ticks a millisecond and 100 nanoseconds
  // a tick. k1970 is 134,774 such days, the distance from 1601-01-01 to 1970-01-01.
  constexpr std::uint64_t kDay = 864'000'000'000;
  // Readings before 1970 are held at 1970-01-01, day 25568, instead of counting back to 1601.
  EXPECT_EQ(day_number_at(0), 25568);
  EXPECT_EQ(day_number_at(k1970 - 1), 25568);
  EXPECT_EQ(day_number_at(k1970), 25568);
  // 19,737 days after day 25568 is day 45305, and the added half day must change only the time of
  // day.
  const std::uint64_t noon = k1970 + 19'737 * kDay + kDay / 2;
  EXPECT_EQ(day_number_at(noon), 45305);
  EXPECT_EQ(milliseconds_of_day_at(noon), 43'200'000u);
  EXPECT_EQ(milliseconds_of_day_at(noon + 9'999), 43'200'000u);
  EXPECT_EQ(milliseconds_of_day_at(noon + 10'000), 43'200'001u);
  // The clamp applies to the time as well: the last tick before 1970 reads as midnight, not as
  // 86,399,999.
  EXPECT_EQ(milliseconds_of_day_at(k1970 - 1), 0u);
  EXPECT_EQ(milliseconds_of_day_at(k1970 + kDay - 1), 86'399'999u);
  // The machine's clock is past 2024 and is read in UTC.
  EXPECT_GT(day_number_at(utc_ticks_now()), 45305);
}

TEST(FormCalcDates, TimeTextsToMilliseconds) {
  struct Case {
    const char* text;
    double want;
  };
  // Parts that do not read as a whole number are dropped and the later ones move up: 12:xx:30 is
  // 12 hours 30 minutes, and 1.5:30 is 30 hours. Parts after the third are ignored. Hours stop at
  // 1,000,000, so 2000000 gives 3.6e12 milliseconds.
  for (const Case& c :
       {Case{"12:30:15", 45'015'000}, Case{"1:2", 3'720'000}, Case{"12:xx:30", 45'000'000}, Case{"", 0},
        Case{" 1 : +2 : 3 ", 3'723'000}, Case{"-1:5", 18'000'000}, Case{"1:2:3:4", 3'723'000}, Case{"::7", 25'200'000},
        Case{"1.5:30", 108'000'000}, Case{"2000000", 3'600'000'000'000}, Case{"+:3", 10'800'000}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(time_text_to_milliseconds(c.text), c.want);
  }
}

TEST(FormCalcDates, MillisecondsToTimeTexts) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(milliseconds_to_time_text(45'015'000), "12:30:15");
  // 25 hours wrap round to one o'clock.
  EXPECT_EQ(milliseconds_to_time_text(90'000'000), "01:00:00");
  EXPECT_EQ(milliseconds_to_time_text(999), "00:00:00");
  EXPECT_EQ(milliseconds_to_time_text(-0.0), "00:00:00");
  // Both values hold more seconds than 64 bits can count, so equal texts show that the count stops
  // at its top instead of wrapping.
  EXPECT_EQ(milliseconds_to_time_text(1e30), milliseconds_to_time_text(18446744073709551615.0 * 1000));
  EXPECT_EQ(milliseconds_to_time_text(-1), std::nullopt);
  EXPECT_EQ(milliseconds_to_time_text(inf), std::nullopt);
  EXPECT_EQ(milliseconds_to_time_text(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

}  // namespace
}  // namespace quirelet::js::formcalc
