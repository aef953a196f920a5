/*
 * Recovers format, range and calculation settings from field scripts by matching text, without
 * running any script. The af_parse functions ask find_af_call for a call by name, which hands its
 * argument text to parse_script_args; that function and read_value call each other for nested
 * lists. They share one ScriptCursor, whose position moves forward as text is consumed and whose
 * depth limits the nesting. Only literal arguments are understood, and a syntax error anywhere in
 * the list discards the whole call.
 */
#include "quirelet/forms/af_script.hpp"

#include <array>
#include <cmath>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/chars.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/forms/af_format.hpp"
#include "quirelet/forms/text_rules.hpp"

namespace quirelet::forms {

namespace {

// Bounds the recursion between read_value and parse_script_args, so deep nesting cannot exhaust
// the stack. The call's own list is depth 0, and the test is "greater than", so 64 lists may be
// nested inside it.
constexpr unsigned kMaxListDepth = 63;

bool is_list_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

void skip_list_space(ScriptCursor& cursor) {
  while (cursor.pos < cursor.text.size() && is_list_space(cursor.text[cursor.pos])) ++cursor.pos;
}

// Four hexadecimal digits at `pos`; none when fewer are left or one is not a digit.
std::optional<unsigned> read_hex4(std::string_view text, std::size_t pos) {
  // The length test has to come before the loop, which indexes without further checks.
  if (pos + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const int digit = base::hex_digit_value(text[pos + i]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

// The cursor must stand on the opening quote and ends just past the matching one; the other kind
// of quote is ordinary text inside. Copying byte by byte is enough for UTF-8, because bytes of
// multi-byte characters never equal a quote or a backslash. A missing closing quote gives no
// value.
std::optional<std::string> read_quoted(ScriptCursor& cursor) {
  const std::string_view text = cursor.text;
  const char quote = text[cursor.pos++];
  std::string bytes;
  while (true) {
    if (cursor.pos >= text.size()) return std::nullopt;
    const char c = text[cursor.pos];
    if (c == quote) {
      ++cursor.pos;
      break;
    }
    if (c != '\\') {
      bytes += c;
      ++cursor.pos;
      continue;
    }
    if (cursor.pos + 1 >= text.size()) {  // a final backslash stands for itself
      bytes += '\\';
      ++cursor.pos;
      continue;
    }
    const char escaped = text[cursor.pos + 1];
    cursor.pos += 2;
    switch (escaped) {
      case 'n': bytes += '\n'; break;
      case 'r': bytes += '\r'; break;
      case 't': bytes += '\t'; break;
      case 'u': {
        const auto unit = read_hex4(text, cursor.pos);
        if (!unit) return std::nullopt;
        cursor.pos += 4;
        char32_t code = *unit;
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
          if (cursor.pos + 6 > text.size()) return std::nullopt;
          const auto low =
              text[cursor.pos] == '\\' && text[cursor.pos + 1] == 'u' ? read_hex4(text, cursor.pos + 2) : std::nullopt;
          if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
            code = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
            cursor.pos += 6;
          } else {
            code = base::kReplacementCharacter;
          }
        } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
          // A low surrogate with no high one before it is not a character and has no valid UTF-8
          // form.
          code = base::kReplacementCharacter;
        }
        base::append_utf8(bytes, code);
        break;
      }
      // Handles escaped quotes and backslashes, and drops the backslash of any unlisted escape, so
      // \q gives q.
      default: bytes += escaped; break;
    }
  }
  // The script's raw bytes were copied unchecked, so the result is made valid UTF-8 here.
  return base::utf8_lossy(base::byte_view(bytes));
}

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Needs at least one character left, since it looks at the first without a test; parse_script_args
// checks this beforehand. Names and other expressions match no branch and give no value.
std::optional<ScriptArg> read_value(ScriptCursor& cursor) {
  const std::string_view rest = cursor.text.substr(cursor.pos);
  const char first = rest.front();
  if (first == '"' || first == '\'') {
    auto text = read_quoted(cursor);
    if (!text) return std::nullopt;
    return ScriptArg{std::move(*text)};
  }
  // The caller has already consumed the opening bracket. Depth is lowered before the result is
  // tested, so it is restored on failure as well.
  auto nested = [&](char closing) -> std::optional<ScriptArg> {
    if (cursor.depth > kMaxListDepth) return std::nullopt;
    ++cursor.depth;
    auto list = parse_script_args(cursor, closing);
    --cursor.depth;
    if (!list) return std::nullopt;
    return ScriptArg{std::move(*list)};
  };
  if (first == '[') {
    ++cursor.pos;
    return nested(']');
  }
  if (rest.starts_with("new Array")) {
    cursor.pos += 9;
    skip_list_space(cursor);
    if (cursor.pos >= cursor.text.size() || cursor.text[cursor.pos] != '(') return std::nullopt;
    ++cursor.pos;
    return nested(')');
  }
  // No check is made of what follows the word; parse_script_args refuses the list unless a comma
  // or the closing bracket comes next.
  if (rest.starts_with("true")) {
    cursor.pos += 4;
    return ScriptArg{true};
  }
  if (rest.starts_with("false")) {
    cursor.pos += 5;
    return ScriptArg{false};
  }
  std::size_t length = 0;
  while (length < rest.size() && is_number_char(rest[length])) ++length;
  const auto number = detail::read_decimal(rest.substr(0, length));
  if (length == 0 || !number) return std::nullopt;
  // The cursor moves only once the whole run of number characters has been accepted.
  cursor.pos += length;
  return ScriptArg{*number};
}

bool is_identifier_char(char32_t c) {
  return c == '_' || detail::is_alphanumeric(c);
}

// The small number of an argument: clamped to 0..255, truncated toward zero.
std::uint8_t small_number(const ScriptArgList& args, std::size_t index) {
  if (index >= args.size()) return 0;
  double value = 0;
  const auto& v = args[index].value;
  if (const double* n = std::get_if<double>(&v))
    value = *n;
  else if (const std::string* t = std::get_if<std::string>(&v))
    value = detail::read_decimal(detail::trim_white_space(*t)).value_or(0);
  else if (const bool* b = std::get_if<bool>(&v))
    value = *b ? 1 : 0;
  // NaN fails every comparison, so it needs its own test, and casting a double outside the
  // target's range is undefined behaviour. 2.9 gives 2, -1 gives 0 and 300 gives 255.
  if (std::isnan(value) || value <= 0) return 0;
  if (value >= 255) return 255;
  return static_cast<std::uint8_t>(value);
}

bool truth(const ScriptArg& arg) {
  const auto& v = arg.value;
  if (const double* n = std::get_if<double>(&v)) return *n != 0;
  if (const std::string* t = std::get_if<std::string>(&v)) return !t->empty();
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  // A list counts as true when it has elements. std::get throws for any other type, so a type
  // added to the variant needs its own test above.
  return !std::get<ScriptArgList>(v).empty();
}

std::optional<std::string> text_argument(const ScriptArgList& args, std::size_t index) {
  if (index >= args.size()) return std::nullopt;
  return script_arg_text(args[index]);
}

// The position is the number passed to AFDate_Format, so the order must not change: 2 selects
// "mm/dd/yy".
constexpr std::array<std::string_view, 14> kDatePictures = {
    "m/d",      "m/d/yy", "mm/dd/yy", "mm/yy",       "d-mmm",        "d-mmm-yy",       "dd-mmm-yy",
    "yy-mm-dd", "mmm-yy", "mmmm-yy",  "mmm d, yyyy", "mmmm d, yyyy", "m/d/yy h:MM tt", "m/d/yy HH:MM"};
// Indexed in the same way by AFTime_Format.
constexpr std::array<std::string_view, 4> kTimePictures = {"HH:MM", "h:MM tt", "HH:MM:ss", "h:MM:ss tt"};

// The bound of a range from its flag and value arguments.
std::optional<double> range_bound(const ScriptArgList& args, std::size_t flag) {
  // The value sits directly after its flag. A false flag or a missing value means no bound on that
  // side.
  if (flag + 1 >= args.size() || !truth(args[flag])) return std::nullopt;
  const auto& v = args[flag + 1].value;
  if (const double* n = std::get_if<double>(&v)) return *n;
  if (const std::string* t = std::get_if<std::string>(&v)) return detail::read_decimal(detail::trim_white_space(*t));
  if (const bool* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

}  // namespace

std::optional<ScriptArgList> find_af_call(std::string_view script, std::string_view name) {
  // Including the bracket keeps AFDate_Format from matching AFDate_FormatEx, so the order in which
  // callers try names does not depend on such prefixes.
  const std::string pattern = std::string(name) + "(";
  const std::size_t at = script.find(pattern);
  if (at == std::string_view::npos) return std::nullopt;
  if (at > 0) {
    // Steps back over UTF-8 continuation bytes to the start of the preceding character. If that is
    // a letter, digit or underscore, the match is the tail of a longer name, as in
    // myAFDate_Format(, and is refused.
    std::size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(script[start]) & 0xC0) == 0x80) --start;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(script.data()), at);
    std::size_t pos = start;
    if (is_identifier_char(base::next_code_point(bytes, pos))) return std::nullopt;
  }
  ScriptCursor cursor{script, at + pattern.size(), 0};
  return parse_script_args(cursor, ')');
}

// Starts just past the opening bracket and, on success, ends just past the closing one. Empty
// lists are allowed, and so is a trailing comma, because the closing bracket is tested again after
// each comma: "1, 2, )" gives two values.
std::optional<ScriptArgList> parse_script_args(ScriptCursor& cursor, char closing) {
  ScriptArgList list;
  while (true) {
    skip_list_space(cursor);
    if (cursor.pos >= cursor.text.size()) return std::nullopt;
    if (cursor.text[cursor.pos] == closing) {
      ++cursor.pos;
      return list;
    }
    auto value = read_value(cursor);
    if (!value) return std::nullopt;
    list.push_back(std::move(*value));
    skip_list_space(cursor);
    if (cursor.pos >= cursor.text.size()) return std::nullopt;
    const char c = cursor.text[cursor.pos];
    if (c == ',') {
      ++cursor.pos;
      continue;
    }
    if (c == closing) {
      ++cursor.pos;
      return list;
    }
    // Something other than a comma or the bracket follows the value, as in "1 + x", so the list is
    // refused rather than half read.
    return std::nullopt;
  }
}

std::optional<double> script_arg_number(const ScriptArg& arg) {
  const auto& v = arg.value;
  if (const double* n = std::get_if<double>(&v)) return *n;
  if (const std::string* t = std::get_if<std::string>(&v))
    return detail::read_decimal_or_special(detail::trim_white_space(*t));
  if (const bool* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

// Numbers become text without an exponent or a needless fraction, so 3.0 gives "3". Flags and
// lists have no text form.
std::optional<std::string> script_arg_text(const ScriptArg& arg) {
  const auto& v = arg.value;
  if (const std::string* t = std::get_if<std::string>(&v)) return *t;
  if (const double* n = std::get_if<double>(&v)) return shortest_number_text(*n);
  return std::nullopt;
}

// Arguments without a text form are skipped, so positions in the result may differ from those in
// the list.
std::vector<std::string> script_arg_texts(const ScriptArgList& args) {
  std::vector<std::string> texts;
  for (const auto& arg : args)
    if (auto text = script_arg_text(arg)) texts.push_back(std::move(*text));
  return texts;
}

// Pieces are trimmed and empty ones dropped: "a, b,,c" gives a, b and c. The last piece sets start
// past the end, which stops the loop.
std::vector<std::string> split_name_list(std::string_view text, char separator) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = detail::trim_white_space(text.substr(start, end - start));
    if (!piece.empty()) names.emplace_back(piece);
    start = end + 1;
  }
  return names;
}

// Tries the calls in a fixed order and the first that parses decides. Once a call is found, an
// unusable argument ends the search with no format instead of trying the next name.
std::optional<FieldFormat> af_parse_script(std::string_view script) {
  if (const auto args = find_af_call(script, "AFNumber_Format")) {
    NumberFormat format;
    format.decimals = small_number(*args, 0);
    format.separator_style = small_number(*args, 1);
    format.negative_style = small_number(*args, 2);
    format.currency = text_argument(*args, 4).value_or("");
    // Argument 3 is not read. Without a sixth argument the currency goes in front.
    format.currency_prepend = args->size() < 6 || truth((*args)[5]);
    return format;
  }
  if (const auto args = find_af_call(script, "AFPercent_Format"))
    return PercentFormat{small_number(*args, 0), small_number(*args, 1)};
  if (const auto args = find_af_call(script, "AFDate_FormatEx")) {
    auto picture = text_argument(*args, 0);
    if (!picture) return std::nullopt;
    return DateFormat{std::move(*picture)};
  }
  if (const auto args = find_af_call(script, "AFDate_Format")) {
    const std::uint8_t index = small_number(*args, 0);
    if (index >= kDatePictures.size()) return std::nullopt;
    return DateFormat{std::string(kDatePictures[index])};
  }
  if (const auto args = find_af_call(script, "AFTime_FormatEx")) {
    auto picture = text_argument(*args, 0);
    if (!picture) return std::nullopt;
    return TimeFormat{std::move(*picture)};
  }
  if (const auto args = find_af_call(script, "AFTime_Format")) {
    const std::uint8_t index = small_number(*args, 0);
    if (index >= kTimePictures.size()) return std::nullopt;
    return TimeFormat{std::string(kTimePictures[index])};
  }
  if (const auto args = find_af_call(script, "AFSpecial_Format"))
    return SpecialFormat{std::min<std::uint8_t>(3, small_number(*args, 0))};
  // A mask is recognised by its keystroke call, since format_scripts leaves the format script
  // empty for it.
  if (const auto args = find_af_call(script, "AFSpecial_KeystrokeEx")) {
    auto mask = text_argument(*args, 0);
    if (!mask) return std::nullopt;
    return MaskFormat{std::move(*mask)};
  }
  return std::nullopt;
}

std::optional<FieldRange> af_parse_range(std::string_view script) {
  const auto args = find_af_call(script, "AFRange_Validate");
  if (!args) return std::nullopt;
  // Arguments run as flag, value, flag, value: (true, 0, false, 100) gives a minimum of 0 and no
  // maximum.
  return FieldRange{range_bound(*args, 0), range_bound(*args, 2)};
}

std::optional<FieldCalculation> af_parse_calculation(std::string_view script) {
  const std::size_t begin = script.find("BVCALC");
  const std::size_t end = script.find("EVCALC");
  if (begin != std::string_view::npos && end != std::string_view::npos) {
    // 6 is the length of the marker. Without this test, an end marker before or inside that span
    // would make the unsigned length below wrap around.
    if (end < begin + 6) return std::nullopt;
    return NotationCalculation{std::string(detail::trim_white_space(script.substr(begin + 6, end - begin - 6)))};
  }
  const auto args = find_af_call(script, "AFSimple_Calculate");
  if (!args || args->empty()) return std::nullopt;
  const auto code = script_arg_text((*args)[0]);
  if (!code) return std::nullopt;
  std::optional<CalcOperation> operation;
  // A new operation must be added to this list as well, or its code will not be recognised.
  for (const CalcOperation candidate : {CalcOperation::Sum, CalcOperation::Product, CalcOperation::Average,
                                        CalcOperation::Minimum, CalcOperation::Maximum})
    if (*code == calc_operation_code(candidate)) operation = candidate;
  if (!operation || args->size() < 2) return std::nullopt;
  const auto& names = (*args)[1].value;
  // A single string holds comma-separated names, which are split and trimmed; names given as a
  // list are taken exactly as written.
  if (const std::string* text = std::get_if<std::string>(&names))
    return FieldsCalculation{split_name_list(*text, ','), *operation};
  if (const ScriptArgList* list = std::get_if<ScriptArgList>(&names))
    return FieldsCalculation{script_arg_texts(*list), *operation};
  return std::nullopt;
}

}  // namespace quirelet::forms
