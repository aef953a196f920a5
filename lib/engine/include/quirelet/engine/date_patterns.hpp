#pragma once
// Dates the program writes into documents (the Fill & Sign date): the 14 built-in date
// languages, the check of a user's date pattern, and the formatter.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::engine {

struct DateLocale {
  std::string_view code;
  std::string_view name;
  std::array<std::string_view, 12> months;
  std::array<std::string_view, 12> short_months;
  std::array<std::string_view, 7> weekdays;  // Sunday first
  std::array<std::string_view, 7> short_weekdays;
  // The form a month name takes after a day number, where the language has one.
  std::optional<std::array<std::string_view, 12>> genitive_months;
};

// The built-in languages; entry 0, English, is the default.
[[nodiscard]] const std::array<DateLocale, 14>& date_locales();
// The entry whose code equals `code` (trimmed, ASCII letters compared without case), or null.
[[nodiscard]] const DateLocale* find_date_locale(std::string_view code);

struct DatePatternRun {
  std::uint64_t count = 1;
  char32_t character = 0;
  bool escaped = false;
  friend bool operator==(const DatePatternRun&, const DatePatternRun&) = default;
};

struct CalendarDate {
  std::int64_t year = 1970;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
};

[[nodiscard]] std::vector<DatePatternRun> split_date_pattern(std::string_view pattern);
// The trimmed pattern, or the message telling the user what is wrong with it.
[[nodiscard]] std::expected<std::string, std::string> parse_date_format(std::string_view pattern);
// `date` written by a pattern that parse_date_format accepted.
[[nodiscard]] std::string format_date(std::string_view pattern, const CalendarDate& date, const DateLocale& locale);
// The characters of `text` without a one-byte WinAnsi code, each once, in order.
[[nodiscard]] std::string missing_winansi_chars(std::string_view text);

}  // namespace quirelet::engine
