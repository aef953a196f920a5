/*
 * Chooses between date and number handling by looking for marker letters in the picture, then
 * writes or reads the value. Dates pass through the shared date reader and writer, with ISO text
 * as the common form; numbers are first written as a bare magnitude, to which grouping, currency
 * sign and minus are added in that order. The test for formatting accepts "YY" or "DD", while
 * parsing treats only "YY" as a date.
 */
#include "pictures.hpp"

#include <algorithm>
#include <cmath>

#include "dates.hpp"
#include "quirelet/js/script_text.hpp"
#include "strings.hpp"

namespace quirelet::js::formcalc {
namespace {

// Only `text` is folded, so `upper_part` must already be in capitals.
bool contains_folded(std::string_view text, std::string_view upper_part) noexcept {
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return folded.find(upper_part) != std::string::npos;
}

bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

std::string grouped_in_thousands(std::string_view whole) {
  std::string out;
  out.reserve(whole.size() + whole.size() / 3);
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets them
    // before the 2 and the 5.
    if (i != 0 && (whole.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(whole[i]);
  }
  return out;
}

}  // namespace

bool is_format_date_picture(std::string_view picture) noexcept {
  return contains_folded(picture, "YY") || contains_folded(picture, "DD");
}

std::string format_date(std::string_view picture, std::string_view value_text) {
  const auto number = parse_leading_number(value_text);
  // The limit keeps the cast to a 64-bit integer in range; the cast drops a fraction, so 45.9 is
  // taken as day 45.
  if (number && is_number_text(value_text) && std::fabs(*number) < 100'000'000.0)
    return write_date(day_number_to_date(static_cast<std::int64_t>(*number)), picture);
  if (const auto date = read_date(value_text, kIsoDatePicture)) return write_date(*date, picture);
  return std::string(value_text);
}

std::string format_number(std::string_view picture, double value) {
  std::uint32_t decimals = 0;
  if (const std::size_t point = picture.find('.'); point != std::string_view::npos) {
    const std::string_view after = picture.substr(point + 1);
    const auto places =
        std::count_if(after.begin(), after.end(), [](char c) { return c == '9' || c == 'z' || c == 'Z'; });
    // "zz9.99" has two digit places after its point and so gives 2 decimals.
    decimals = static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(places, 20));
  }
  std::string digits = fixed_point_magnitude(value, decimals);
  if (picture.find(',') != std::string_view::npos) {
    // Without a point, find returns npos and the minimum makes the whole text the integer part.
    const std::size_t whole_end = std::min(digits.find('.'), digits.size());
    const std::string_view whole = std::string_view(digits).substr(0, whole_end);
    // "NaN" and "inf" contain no digits to group and stay as they are.
    if (std::all_of(whole.begin(), whole.end(), is_digit))
      digits = grouped_in_thousands(whole) + digits.substr(whole_end);
  }
  // The "$" is put in front first so that the minus ends up outside it: -1234.5 with "$z,zz9.99"
  // gives "-$1,234.50".
  if (picture.find('$') != std::string_view::npos) digits.insert(0, "$");
  if (value < 0) digits.insert(0, "-");
  return digits;
}

ParsedText parse_with_picture(std::string_view picture, std::string_view text) {
  if (contains_folded(picture, "YY")) {
    const auto date = read_date(text, picture);
    if (!date) return std::monostate{};
    return write_date(*date, kIsoDatePicture);
  }
  std::string kept;
  // Dropping the other characters lets "$1,234.50" be read as 1234.5, since the grouping comma
  // would otherwise interrupt the number.
  std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
               [](char c) { return is_digit(c) || c == '-' || c == '.'; });
  const auto number = parse_leading_number(kept);
  if (!number) return std::monostate{};
  return *number;
}

}  // namespace quirelet::js::formcalc
