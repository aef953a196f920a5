#pragma once
// Values written with, and texts read by, the pictures of FormCalc's format and parse.
#include <string>
#include <string_view>
#include <variant>

namespace quirelet::js::formcalc {

// Whether format takes the picture for a date ("YY" or "DD" in any letter case).
[[nodiscard]] bool is_format_date_picture(std::string_view picture) noexcept;
// A day number or an ISO date text written with a date picture; the text unchanged otherwise.
[[nodiscard]] std::string format_date(std::string_view picture, std::string_view value_text);
// The number with as many decimals as the picture has digit places after its point, grouped when
// the picture holds ",", with "$" when it holds "$". Other picture characters are not applied.
[[nodiscard]] std::string format_number(std::string_view picture, double value);

// What parse gives: null, a number, or a date as ISO text.
using ParsedText = std::variant<std::monostate, double, std::string>;
// A date picture ("YY" in any letter case) reads a date; any other reads the number left after
// dropping everything but digits, "-" and ".".
[[nodiscard]] ParsedText parse_with_picture(std::string_view picture, std::string_view text);

}  // namespace quirelet::js::formcalc
