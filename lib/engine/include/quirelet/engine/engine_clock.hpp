#pragma once
// Today's date and the current time as the engine writes and shows them. With the engine's
// clock override every reading comes from it and counts as local time, so tests and automation
// get the same dates on any machine.
#include <cstdint>
#include <string>
#include <string_view>

namespace quirelet::engine {

class Engine;

struct LocalDate {
  std::int64_t year = 1970;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
  friend bool operator==(const LocalDate&, const LocalDate&) = default;
};

// The local time now as seconds since 1970 and its offset east of UTC: the override with offset
// 0, else the system time (0 before 1970) and the time zone's current offset.
struct LocalInstant {
  std::int64_t seconds = 0;
  std::int64_t offset = 0;
};
[[nodiscard]] LocalInstant local_instant(const Engine& engine);

[[nodiscard]] LocalDate current_local_date(const Engine& engine);
// The calendar date of `utc_seconds` + `offset`, read back from its PDF date text.
[[nodiscard]] LocalDate local_date_of(std::int64_t utc_seconds, std::int64_t offset);

// A PDF date of the local time with its offset: "D:YYYYMMDDHHmmSS" then "Z" or +HH'mm' / -HH'mm'.
[[nodiscard]] std::string local_pdf_date_now(const Engine& engine);
[[nodiscard]] std::string local_pdf_date(LocalInstant instant);
// The caption line of dynamic stamps: "By {author} at 2:07 pm, Mar 05, 2024".
[[nodiscard]] std::string stamp_time_text(const Engine& engine, std::string_view author);
[[nodiscard]] std::string stamp_time_text_at(LocalInstant instant, std::string_view author);

}  // namespace quirelet::engine
