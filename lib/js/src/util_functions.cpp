// util.printf, util.printd and util.printx: formatting of numbers, dates and masked texts. They
// read only their arguments and touch no host state.
#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host_access.hpp"
#include "host_objects.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/js/format_helpers.hpp"

namespace quirelet::js::detail {
namespace {

// Widths and precisions past these cannot be meant; they are refused instead of building
// texts of that size.
constexpr std::uint64_t kMaxWidth = 65'535;
// This bound also keeps the cast to int in grouped_magnitude in range and the buffer of fixed_text
// at 1,400 characters or fewer.
constexpr std::uint64_t kMaxPrecision = 1'000;

// The value in positional decimal with exactly `precision` fraction digits, rounded from the
// exact binary value with ties to even.
std::string fixed_text(double value, int precision) {
  // The largest double has 309 digits before the point, so 400 plus the fraction digits leaves
  // room for the point and a sign and the conversion cannot run out of space.
  std::string out(400 + static_cast<std::size_t>(precision), '\0');
  const auto result = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, precision);
  out.resize(static_cast<std::size_t>(result.ptr - out.data()));
  return out;
}

std::string upper_hex(std::uint64_t bits) {
  // 64 bits take 16 hex digits at most; to_chars adds no terminator, so the text is built from the
  // end pointer.
  char buffer[17];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, bits, 16);
  std::string out(buffer, result.ptr);
  for (char& c : out)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::u32string code_points(std::string_view text) {
  std::u32string out;
  base::for_each_code_point(text, [&](char32_t c) { out.push_back(c); });
  return out;
}

// An argument the script left out counts as NaN. The conversion works on a copy, because
// duk_to_number would replace the argument itself on the stack.
double number_at(duk_context* ctx, duk_idx_t index) {
  if (duk_get_top(ctx) <= index) return std::numeric_limits<double>::quiet_NaN();
  duk_dup(ctx, index);
  const double number = duk_to_number(ctx, -1);
  duk_pop(ctx);
  return number;
}

// One parsed % directive. The defaults hold for a bare "%": no separators, no padding, and
// conversion as text. An absent precision differs from 0: it means six digits for f and no cut for
// texts.
struct Directive {
  std::uint8_t grouping = 1;
  bool plus = false;
  bool space = false;
  bool zero = false;
  std::uint64_t width = 0;
  std::optional<std::uint64_t> precision;
  char32_t conversion = U's';
};

// The magnitude's digits with the separators of the grouping style.
std::string grouped_magnitude(double magnitude, const Directive& directive) {
  std::string plain;
  if (std::isnan(magnitude))
    plain = "NaN";
  else if (std::isinf(magnitude))
    plain = "inf";
  else if (directive.conversion == U'd')
    plain = fixed_text(magnitude, 0);
  else
    plain = fixed_text(magnitude, static_cast<int>(directive.precision.value_or(6)));
  const std::size_t dot = plain.find('.');
  const std::string integer = plain.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? std::string() : plain.substr(dot + 1);
  // Style 0 writes 1,234.50, style 1 writes 1234.50, style 2 writes 1.234,50 and style 3 writes
  // 1234,50; higher digits come out like style 1.
  const char* thousands = directive.grouping == 0 ? "," : directive.grouping == 2 ? "." : "";
  const char* decimal = directive.grouping == 2 || directive.grouping == 3 ? "," : ".";
  std::string out;
  for (std::size_t p = 0; p < integer.size(); ++p) {
    // A separator goes in where the digits still to come are a multiple of three: for 1234567 that
    // is before the 2 and before the 5. "NaN" and "inf" are only three characters long, so they
    // are never split.
    if (p > 0 && *thousands != '\0' && (integer.size() - p) % 3 == 0) out += thousands;
    out.push_back(integer[p]);
  }
  if (dot != std::string::npos) out += decimal + fraction;
  return out;
}

// Spaces in front up to the width, counted in characters; a longer text is never cut.
std::string space_padded(std::string text, std::uint64_t width) {
  const std::size_t length = code_points(text).size();
  if (length < width) text.insert(0, std::string(width - length, ' '));
  return text;
}

std::string convert(duk_context* ctx, duk_idx_t value, const Directive& directive) {
  if (directive.conversion == U'x') {
    // A negative number shows as its 64-bit two's complement, so -1 becomes sixteen F. The sign
    // and zero flags and the precision have no effect here.
    const auto bits = static_cast<std::uint64_t>(saturated_int64(number_at(ctx, value)));
    return space_padded(upper_hex(bits), directive.width);
  }
  if (directive.conversion == U'd' || directive.conversion == U'f') {
    double number = number_at(ctx, value);
    // Cuts towards zero before the sign is chosen: -0.4 becomes negative zero, which is not below
    // 0, and prints as "0".
    if (directive.conversion == U'd') number = std::trunc(number);
    std::string text = grouped_magnitude(std::fabs(number), directive);
    std::string sign = number < 0 ? "-" : directive.plus ? "+" : directive.space ? " " : "";
    const std::size_t length = code_points(sign + text).size();
    if (length < directive.width) {
      // Zeros go between sign and digits, spaces before the sign: -3.5 with width 8 and precision
      // 2 gives "-0003.50" or "   -3.50".
      const std::string pad(directive.width - length, directive.zero ? '0' : ' ');
      return directive.zero ? sign + pad + text : pad + sign + text;
    }
    return sign + text;
  }
  std::string text = js_value_to_text(ctx, value);
  if (directive.precision) {
    // The precision cuts by code points rather than bytes, so a character of several bytes is kept
    // whole or dropped whole.
    const std::u32string points = code_points(text);
    if (points.size() > *directive.precision) {
      text.clear();
      for (std::size_t i = 0; i < *directive.precision; ++i) base::append_utf8(text, points[i]);
    }
  }
  return space_padded(std::move(text), directive.width);
}

// Advances `pos` past the digits and gives 0 when there are none, so "%.f" means precision 0. The
// limit is checked after each digit, which keeps the number far from overflowing.
std::uint64_t read_digits(duk_context* ctx, const std::u32string& format, std::size_t& pos, std::uint64_t limit) {
  std::uint64_t number = 0;
  while (pos < format.size() && format[pos] >= U'0' && format[pos] <= U'9') {
    number = number * 10 + (format[pos] - U'0');
    if (number > limit) throw_type_error(ctx, "util.printf: a width or precision is too large");
    ++pos;
  }
  return number;
}

// Parses each directive in a fixed order: comma and grouping digit, flags, width, precision,
// conversion. "%,2.2f" with 1234567.891 reads style 2, no width and precision 2, and gives
// "1.234.567,89".
duk_ret_t printf(duk_context* ctx) {
  const std::u32string format = code_points(js_value_to_text(ctx, 0));
  // Argument 0 is the format; each directive takes the next argument, while "%%" takes none. With
  // too few arguments a number directive prints "NaN".
  duk_idx_t next_value = 1;
  std::string out;
  for (std::size_t pos = 0; pos < format.size();) {
    const char32_t c = format[pos++];
    if (c != U'%') {
      base::append_utf8(out, c);
      continue;
    }
    if (pos < format.size() && format[pos] == U'%') {
      out.push_back('%');
      ++pos;
      continue;
    }
    Directive directive;
    if (pos < format.size() && format[pos] == U',') {
      ++pos;
      if (pos < format.size()) {
        directive.grouping =
            format[pos] >= U'0' && format[pos] <= U'9' ? static_cast<std::uint8_t>(format[pos] - U'0') : 0;
        ++pos;
      }
    }
    // A leading 0 is taken here as a flag, so "%08d" means zero filling with width 8. "#" is
    // accepted and has no effect.
    while (pos < format.size() &&
           (format[pos] == U'+' || format[pos] == U' ' || format[pos] == U'0' || format[pos] == U'#')) {
      if (format[pos] == U'+') directive.plus = true;
      if (format[pos] == U' ') directive.space = true;
      if (format[pos] == U'0') directive.zero = true;
      ++pos;
    }
    directive.width = read_digits(ctx, format, pos, kMaxWidth);
    if (pos < format.size() && format[pos] == U'.') {
      ++pos;
      directive.precision = read_digits(ctx, format, pos, kMaxPrecision);
    }
    // When the format ends here the conversion stays s, so a lone "%" at the end still consumes a
    // value and prints it as text. Letters that convert does not know are treated the same way.
    if (pos < format.size()) {
      directive.conversion = format[pos++];
    }
    out += convert(ctx, next_value++, directive);
  }
  push_text(ctx, out);
  return 1;
}

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// One date part: the named method called on the date; NaN is "invalid date".
std::int64_t call_date_getter(duk_context* ctx, duk_idx_t date, const char* method) {
  // The call replaces the function and its receiver with the result, and the pop below restores
  // the stack height. Since the date is passed by absolute index, these pushes do not shift it.
  duk_get_prop_string(ctx, date, method);
  if (!duk_is_callable(ctx, -1)) throw_type_error(ctx, "util.printd needs a Date");
  duk_dup(ctx, date);
  duk_call_method(ctx, 0);
  const double number = duk_to_number(ctx, -1);
  duk_pop(ctx);
  if (std::isnan(number)) throw_type_error(ctx, "invalid date");
  return saturated_int64(number);
}

// The width includes the minus sign: -5 with width 4 gives "-005". Adding 1 before negating keeps
// the smallest 64-bit value from overflowing.
std::string zero_filled(std::int64_t value, std::size_t width) {
  const std::string digits =
      std::to_string(value < 0 ? -(value + 1) + std::uint64_t{1} : static_cast<std::uint64_t>(value));
  std::string out = value < 0 ? "-" : "";
  if (out.size() + digits.size() < width) out.append(width - out.size() - digits.size(), '0');
  return out + digits;
}

// The % operator keeps the sign of the value, so -1 modulo 7 is first -1, then 6 after the shift,
// and 6 is a valid table index.
std::size_t positive_modulo(std::int64_t value, std::size_t divisor) {
  const auto d = static_cast<std::int64_t>(divisor);
  return static_cast<std::size_t>(((value % d) + d) % d);
}

// The format is either a text or a number that picks one of three fixed formats. The date parts
// are all read before formatting, so an invalid date throws even when the format uses none of
// them.
duk_ret_t printd(duk_context* ctx) {
  std::string format_text;
  if (duk_get_top(ctx) > 0 && duk_is_number(ctx, 0)) {
    const double number = duk_get_number(ctx, 0);
    // Converting a double outside the range of int32 is undefined behaviour, so it is clamped
    // first; NaN counts as 0. Fractions are cut, so 1.9 picks format 1.
    const double clamped = std::isnan(number) ? 0 : std::clamp(number, -2147483648.0, 2147483647.0);
    const auto choice = static_cast<std::int32_t>(clamped);
    format_text = choice == 0 ? "D:yyyymmddHHMMss" : choice == 1 ? "yyyy.mm.dd HH:MM:ss" : "m/d/yy h:MM:ss tt";
  } else {
    format_text = js_value_to_text(ctx, 0);
  }
  if (duk_get_top(ctx) < 2 || !duk_is_object(ctx, 1)) throw_type_error(ctx, "util.printd needs a Date");
  const std::int64_t year = call_date_getter(ctx, 1, "getFullYear");
  const std::int64_t month = call_date_getter(ctx, 1, "getMonth");
  const std::int64_t day = call_date_getter(ctx, 1, "getDate");
  const std::int64_t weekday = call_date_getter(ctx, 1, "getDay");
  const std::int64_t hours = call_date_getter(ctx, 1, "getHours");
  const std::int64_t minutes = call_date_getter(ctx, 1, "getMinutes");
  const std::int64_t seconds = call_date_getter(ctx, 1, "getSeconds");
  // getMonth counts from 0, which fits the table; the numeric form below adds 1. The modulo keeps
  // the index inside the table even if an object's own getter returns something else.
  const std::string month_name = kMonths[positive_modulo(month, 12)];
  const std::string weekday_name = kWeekdays[positive_modulo(weekday, 7)];
  // Hours 0 and 12 both show as 12, and 13 as 1.
  const std::int64_t hours12 = hours % 12 == 0 ? 12 : hours % 12;
  const std::string meridiem = hours < 12 ? "am" : "pm";

  const std::u32string format = code_points(format_text);
  std::string out;
  for (std::size_t pos = 0; pos < format.size();) {
    const char32_t c = format[pos];
    // A backslash copies the next character as it is, so "\\d" in a script's string prints a d; at
    // the end of the format it stands for itself.
    if (c == U'\\') {
      if (pos + 1 < format.size()) {
        base::append_utf8(out, format[pos + 1]);
        pos += 2;
      } else {
        out.push_back('\\');
        ++pos;
      }
      continue;
    }
    // The length of the run picks the form: for March "m" and "mm" go by number, "mmm" gives "Mar"
    // and "mmmm" the full name. Case matters: m is the month, M the minutes.
    std::size_t n = 1;
    while (pos + n < format.size() && format[pos + n] == c) ++n;
    switch (c) {
      // Fewer than four y give the last two digits, so 2005 prints as "05".
      case U'y': out += n >= 4 ? zero_filled(year, 4) : zero_filled(year % 100, 2); break;
      case U'm':
        if (n >= 4)
          out += month_name;
        else if (n == 3)
          out += month_name.substr(0, 3);
        else
          push_date_number(out, month + 1, n);
        break;
      case U'd':
        if (n >= 4)
          out += weekday_name;
        else if (n == 3)
          out += weekday_name.substr(0, 3);
        else
          push_date_number(out, day, n);
        break;
      case U'H': push_date_number(out, hours, n); break;
      case U'h': push_date_number(out, hours12, n); break;
      case U'M': push_date_number(out, minutes, n); break;
      case U's': push_date_number(out, seconds, n); break;
      case U't': out += n == 1 ? meridiem.substr(0, 1) : meridiem; break;
      default:
        base::append_utf8(out, c);
        // Only one literal is consumed per turn, so that repeated ones such as "--" are all
        // copied.
        n = 1;
        break;
    }
    pos += n;
  }
  push_text(ctx, out);
  return 1;
}

bool is_ascii_letter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
bool is_ascii_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}
bool is_letter(char32_t c) {
  // U+00AA is the first alphabetic character beyond ASCII, so lower ones are settled without
  // asking ICU.
  return is_ascii_letter(c) || (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC));
}
bool is_letter_or_digit(char32_t c) {
  if (is_letter(c) || is_ascii_digit(c)) return true;
  // U+00B2, the superscript two, is the first numeric character beyond the ASCII digits.
  if (c < 0xB2) return false;
  const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Fills a mask from the source text, where `next` only moves forward. Mask "999-99" with source
// "a12b345" skips the letters and gives "123-45". Once the source is used up the placeholders add
// nothing, but literals of the mask are still written.
duk_ret_t printx(duk_context* ctx) {
  const std::u32string format = code_points(js_value_to_text(ctx, 0));
  const std::u32string source = code_points(js_value_to_text(ctx, 1));
  std::size_t next = 0;
  // Holds for every source character taken from here on, until another >, < or = changes it;
  // literals of the mask are not affected.
  std::int32_t mode = 0;
  std::string out;
  // Characters that do not match are dropped for good; a later placeholder does not see them
  // again. If none matches, the rest of the source is used up.
  auto take_matching = [&](bool (*matches)(char32_t)) {
    while (next < source.size() && !matches(source[next])) ++next;
    if (next < source.size()) push_char_in_case(out, source[next++], mode);
  };
  for (std::size_t pos = 0; pos < format.size(); ++pos) {
    const char32_t c = format[pos];
    switch (c) {
      case U'?':
        if (next < source.size()) push_char_in_case(out, source[next++], mode);
        break;
      case U'X': take_matching(is_letter_or_digit); break;
      case U'A': take_matching(is_letter); break;
      case U'9': take_matching(is_ascii_digit); break;
      case U'*':
        while (next < source.size()) push_char_in_case(out, source[next++], mode);
        break;
      case U'>': mode = 1; break;
      case U'<': mode = -1; break;
      case U'=': mode = 0; break;
      case U'\\':
        if (pos + 1 < format.size())
          base::append_utf8(out, format[++pos]);
        else
          out.push_back('\\');
        break;
      default: base::append_utf8(out, c); break;
    }
  }
  push_text(ctx, out);
  return 1;
}

}  // namespace

// Leaves the new object on top of the stack for the caller to attach.
void push_util_object(duk_context* ctx) {
  constexpr duk_uint_t kWC = DUK_DEFPROP_W | DUK_DEFPROP_C;
  duk_push_object(ctx);
  define_function(ctx, -1, "printf", printf, 1, kWC);
  define_function(ctx, -1, "printd", printd, 2, kWC);
  define_function(ctx, -1, "printx", printx, 2, kWC);
}

}  // namespace quirelet::js::detail
