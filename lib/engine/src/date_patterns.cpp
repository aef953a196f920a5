// Checking and applying date patterns of y, m and d letters.
#include "quirelet/engine/date_patterns.hpp"

#include <algorithm>

#include "quirelet/base/utf.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "unicode_text.hpp"

namespace quirelet::engine {
namespace {

// Counted in code points after trimming, with the backslashes included, so "月" counts as one
// character and "\d" as two.
constexpr std::size_t kMaxPatternLength = 64;
// Case matters here: a capital M is a time letter, while a small m is the month.
constexpr std::u32string_view kTimeLetters = U"HMhst";

std::string utf8(char32_t c, std::uint64_t count = 1) {
  std::string out;
  for (std::uint64_t i = 0; i < count; ++i) base::append_utf8(out, c);
  return out;
}

// Pads to a minimum width and never cuts: 7 at width 2 gives "07", 2024 at width 2 stays "2024".
// Zeros would also go before a minus sign, so format_date brings the year into range first.
std::string padded(std::int64_t value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// Returns 0 for Sunday up to 6 for Saturday, the order of the weekday tables.
std::optional<unsigned> weekday_of(const CalendarDate& date) {
  // Keeps the table index below within bounds and the sum positive, so that the remainder is a
  // valid weekday index.
  if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) {
    return std::nullopt;
  }
  constexpr std::array<int, 12> kOffsets = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so a leap day affects only the dates after
  // it.
  const std::int64_t y = date.month < 3 ? date.year - 1 : date.year;
  // For 1 March 2024: 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday.
  return static_cast<unsigned>((y + y / 4 - y / 100 + y / 400 + kOffsets[date.month - 1] + date.day) % 7);
}

}  // namespace

// Groups equal neighbouring characters: "dd.mm" becomes d twice, a dot, m twice. An escaped
// character is a run of its own and never merges, so "\dd" is a literal d followed by the code d.
std::vector<DatePatternRun> split_date_pattern(std::string_view pattern) {
  const std::u32string chars = code_points(pattern);
  std::vector<DatePatternRun> runs;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == U'\\') {
      // A backslash at the very end has nothing to escape and stands for itself.
      const char32_t escaped = i + 1 < chars.size() ? chars[++i] : U'\\';
      runs.push_back({1, escaped, true});
    } else if (!runs.empty() && !runs.back().escaped && runs.back().character == chars[i]) {
      ++runs.back().count;
    } else {
      runs.push_back({1, chars[i], false});
    }
  }
  return runs;
}

// Returns the trimmed pattern, or a message for the user naming the first problem found.
std::expected<std::string, std::string> parse_date_format(std::string_view pattern) {
  const std::string_view trimmed = base::trim_unicode_white_space(pattern);
  if (trimmed.empty()) return std::unexpected("the date format is empty");
  const std::u32string chars = code_points(trimmed);
  if (chars.size() > kMaxPatternLength) {
    return std::unexpected("the date format is longer than " + std::to_string(kMaxPatternLength) + " characters");
  }
  std::u32string unescaped;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == U'\\') {
      // Skips the escaped character too, so the checks below see only characters that act as
      // codes.
      ++i;
      continue;
    }
    unescaped.push_back(chars[i]);
  }
  // Tested before the date codes, so "hh:mm" is refused for its h rather than showing the month as
  // minutes.
  if (const auto time = std::ranges::find_first_of(unescaped, kTimeLetters); time != unescaped.end()) {
    return std::unexpected("`" + utf8(*time) + "` is a time letter (H h M s t); put \\ before it to show it as is");
  }
  if (unescaped.find_first_of(U"ymd") == std::u32string::npos) {
    return std::unexpected("the date format shows no year (y), month (m) or day (d)");
  }
  for (const DatePatternRun& run : split_date_pattern(trimmed)) {
    if (run.escaped) continue;
    const char32_t c = run.character;
    // Day and month take one to four letters, the year exactly two or four; other characters may
    // repeat freely.
    const bool wrong = ((c == U'd' || c == U'm') && run.count > 4) || (c == U'y' && run.count != 2 && run.count != 4);
    if (!wrong) continue;
    const char* hint = c == U'd' ? "d, dd, ddd or dddd" : c == U'm' ? "m, mm, mmm or mmmm" : "yy or yyyy";
    return std::unexpected("`" + utf8(c, run.count) + "` is not a date code; use " + hint);
  }
  return std::string(trimmed);
}

std::string format_date(std::string_view pattern, const CalendarDate& date, const DateLocale& locale) {
  const std::vector<DatePatternRun> runs = split_date_pattern(pattern);
  const bool day_as_number = std::ranges::any_of(
      runs, [](const DatePatternRun& run) { return !run.escaped && run.character == U'd' && run.count < 3; });
  // With a day number Czech writes "1. března", without one "březen"; dddd alone doesn't count as
  // a number.
  const auto& full_months = locale.genitive_months && day_as_number ? *locale.genitive_months : locale.months;
  const std::optional<unsigned> weekday = weekday_of(date);
  const bool month_valid = date.month >= 1 && date.month <= 12;

  std::string out;
  for (const DatePatternRun& run : runs) {
    if (run.escaped) {
      out += utf8(run.character);
    } else if (run.character == U'y') {
      if (run.count >= 4) {
        out += padded(std::clamp<std::int64_t>(date.year, 0, 9999), 4);
      } else {
        // The second remainder keeps negative years in range: -1 gives 99.
        out += padded(((date.year % 100) + 100) % 100, 2);
      }
    } else if (run.character == U'm') {
      // Without a valid month there is no name to look up, so the number is written instead.
      if (run.count == 1 || (run.count >= 3 && !month_valid)) {
        out += std::to_string(date.month);
      } else if (run.count == 2) {
        out += padded(date.month, 2);
      } else {
        out += run.count == 3 ? locale.short_months[date.month - 1] : full_months[date.month - 1];
      }
    } else if (run.character == U'd') {
      // The weekday is also absent when only the year is out of range.
      if (run.count == 1 || (run.count >= 3 && !weekday)) {
        out += std::to_string(date.day);
      } else if (run.count == 2) {
        out += padded(date.day, 2);
      } else {
        out += run.count == 3 ? locale.short_weekdays[*weekday] : locale.weekdays[*weekday];
      }
    } else {
      out += utf8(run.character, run.count);
    }
  }
  return out;
}

std::string missing_winansi_chars(std::string_view text) {
  std::u32string missing;
  base::for_each_code_point(text, [&missing](char32_t c) {
    // A real question mark must be skipped, since a '?' from the encoder is read below as a
    // character it couldn't write.
    if (c == U'?') return;
    const std::vector<std::uint8_t> encoded = fonts::encode_single_byte_text(utf8(c));
    if (encoded.size() == 1 && encoded[0] == '?' && missing.find(c) == std::u32string::npos) missing.push_back(c);
  });
  std::string out;
  for (const char32_t c : missing) base::append_utf8(out, c);
  return out;
}

}  // namespace quirelet::engine
