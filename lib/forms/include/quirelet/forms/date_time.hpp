#pragma once
// Dates and times read leniently under a picture such as "mm/dd/yy" or "h:MM tt", and written
// under one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quirelet::forms {

struct DateTimeValue {
  std::int32_t year = 2000;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;
  friend bool operator==(const DateTimeValue&, const DateTimeValue&) = default;
};

// None when the text does not give a real date and time under the picture.
[[nodiscard]] std::optional<DateTimeValue> parse_date_time(std::string_view text, std::string_view picture);
[[nodiscard]] std::string format_date_time(const DateTimeValue& value, std::string_view picture);
// Every occurrence of `pattern` replaced by one space.
[[nodiscard]] std::string replace_with_space(std::string_view text, std::string_view pattern);

}  // namespace quirelet::forms
