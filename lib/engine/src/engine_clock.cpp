// Local dates and time texts of the engine clock.
#include "quirelet/engine/engine_clock.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <functional>

#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/platform/local_time.hpp"

namespace quirelet::engine {
namespace {

// The digits of `text` from `start`, `length` of them; 0 when any is not a digit or missing.
std::int64_t digits_at(std::string_view text, std::size_t start, std::size_t length) {
  // Checking the whole range first keeps every index in the loop inside the text.
  if (start + length > text.size()) return 0;
  std::int64_t value = 0;
  for (std::size_t i = start; i < start + length; ++i) {
    // The cast matters because isdigit is undefined for a negative char, which a byte above 127
    // can be.
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return 0;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Pads a single character only: 7 gives "07", 30 stays "30" and a longer number is not cut.
std::string two_digits(std::int64_t value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kSpace);
  // A blank text has to leave here, since substr throws when it is given npos as its start.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

// The variable is read once and its value captured, so the returned function gives the same second
// on every call. When the variable is unset or not a plain number, the returned function is empty
// and must be tested before it is called.
std::function<std::uint64_t()> clock_from_environment() {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (text == nullptr) return {};
  const std::string_view digits(text);
  std::uint64_t seconds = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  // from_chars stops quietly at the first character that is no digit, so the end must be compared
  // too: "12x" parses as 12 but is refused here.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return {};
  return [seconds] { return seconds; };
}

std::uint64_t Engine::now_seconds() const {
  return current_time().value_or(0);
}

// With a clock set on the engine the offset is 0, so the texts don't depend on the machine's time
// zone. Otherwise the offset is looked up for that very moment, as it can change over the year.
LocalInstant local_instant(const Engine& engine) {
  if (engine.clock) return {static_cast<std::int64_t>(engine.clock()), 0};
  const std::int64_t now = static_cast<std::int64_t>(engine.now_seconds());
  return {now, platform::local_utc_offset(now)};
}

// The offset is added before formatting, so the formatter's date fields read as local ones. 82800
// (23:00 on 1 January 1970) with offset 7200 becomes 90000, which is 2 January, 01:00.
LocalDate local_date_of(std::int64_t utc_seconds, std::int64_t offset) {
  const std::string text = cos::format_pdf_date(utc_seconds + offset);
  if (!text.starts_with("D:") || text.size() < 10) return {};
  const LocalDate date{digits_at(text, 2, 4), static_cast<std::uint32_t>(digits_at(text, 6, 2)),
                       static_cast<std::uint32_t>(digits_at(text, 8, 2))};
  // digits_at gives 0 for unreadable digits, so a bad month or day ends up here as a default date.
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return {};
  return date;
}

LocalDate current_local_date(const Engine& engine) {
  const LocalInstant now = local_instant(engine);
  return local_date_of(now.seconds, now.offset);
}

std::string local_pdf_date(LocalInstant instant) {
  // The formatter's closing Z is taken off because the shifted time is no longer UTC; the right
  // suffix is added below.
  std::string text = cos::format_pdf_date(instant.seconds + instant.offset);
  while (text.ends_with('Z')) text.pop_back();
  if (instant.offset == 0) return text + "Z";
  // The sign is written separately, so hours and minutes are worked out from a positive number:
  // -12600 gives 3 and 30, written as -03'30'.
  const std::int64_t magnitude = instant.offset < 0 ? -instant.offset : instant.offset;
  text += instant.offset > 0 ? '+' : '-';
  text += two_digits(magnitude / 3600) + "'" + two_digits(magnitude % 3600 / 60) + "'";
  return text;
}

std::string local_pdf_date_now(const Engine& engine) {
  return local_pdf_date(local_instant(engine));
}

// Instant 0 with offset 0 and author " Ann " gives "By Ann at 12:00 am, Jan 01, 1970"; a blank
// author drops the "By" part.
std::string stamp_time_text_at(LocalInstant instant, std::string_view author) {
  constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string date = cos::format_pdf_date(instant.seconds + instant.offset);
  const std::int64_t year = digits_at(date, 2, 4);
  const std::int64_t month = digits_at(date, 6, 2);
  const std::int64_t day = digits_at(date, 8, 2);
  const std::int64_t hour = digits_at(date, 10, 2);
  const std::int64_t minute = digits_at(date, 12, 2);
  // Hours 0 and 12 both show as 12, and 13 shows as 1; am or pm is chosen below from the 24-hour
  // value.
  const std::int64_t clock_hour = hour % 12 == 0 ? 12 : hour % 12;
  // An unreadable month arrives as 0, and the clamp keeps the index within the array.
  const std::string_view month_name = kMonths[static_cast<std::size_t>(std::clamp<std::int64_t>(month, 1, 12) - 1)];

  std::string text;
  if (const std::string_view name = trim(author); !name.empty()) text = "By " + std::string(name) + " ";
  text += "at " + std::to_string(clock_hour) + ":" + two_digits(minute) + (hour < 12 ? " am" : " pm");
  text += ", " + std::string(month_name) + " " + two_digits(day) + ", " + std::to_string(year);
  return text;
}

std::string stamp_time_text(const Engine& engine, std::string_view author) {
  return stamp_time_text_at(local_instant(engine), author);
}

}  // namespace quirelet::engine
