// FormCalc text to tokens, each on the line it stands on.
#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string_view>

#include "quirelet/base/utf.hpp"
#include "quirelet/js/formcalc_syntax.hpp"

namespace quirelet::js {
namespace {

bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool is_ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Characters past ASCII are judged by ICU's Alphabetic property, so an accented or Greek letter
// can open a name. Digits are left out here, which is what lets run() tell a number from a name by
// its first character.
bool is_identifier_start(char32_t c) {
  if (is_ascii_letter(c) || c == '$' || c == '_') return true;
  return c >= 0x80 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// Adds the digits, and beyond ASCII the three Unicode number categories: "x²" is one name because
// ² is an "other number".
bool is_identifier_part(char32_t c) {
  if (is_identifier_start(c) || is_ascii_digit(c)) return true;
  if (c < 0x80) return false;
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Besides control characters, u_iscntrl also matches format characters and the line and paragraph
// separators, so a zero-width character in a message shows up as its code instead of vanishing.
bool is_unprintable(char32_t c) {
  return c < 0x20 || c == 0x7f || (c >= 0x80 && (u_iscntrl(static_cast<UChar32>(c)) || c == 0xFEFF));
}

// The power of ten of a numeral's leading nonzero digit ("0.001" gives -3, "12e5" gives 6), saturating
// far beyond any double's range. A numeral the conversion calls out of range is too large when this is
// positive and too small otherwise, whatever the signs written in it.
std::int64_t decimal_order(std::string_view numeral) {
  // Capping after each digit keeps exponent * 10 + 9 well inside 64 bits, however many exponent
  // digits are written.
  constexpr std::int64_t kFar = std::int64_t{1} << 40;
  const std::size_t e = numeral.find_first_of("eE");
  const std::string_view mantissa = numeral.substr(0, e);
  std::int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::size_t i = e + 1;
    // Reads the character after the 'e' unchecked, so the numeral must have a digit or a signed
    // digit there. read_number() copies an 'e' only in that case.
    const bool negative = numeral[i] == '-';
    if (numeral[i] == '+' || negative) ++i;
    for (; i < numeral.size(); ++i) exponent = std::min(kFar, exponent * 10 + (numeral[i] - '0'));
    if (negative) exponent = -exponent;
  }
  // Without a point the mantissa's end serves as the point: "12" has it at 2 and its lead at 0,
  // which gives order 1.
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t lead = mantissa.find_first_not_of("0.");
  // A mantissa of zeros has no leading digit. The lowest order makes it count as too small,
  // whatever its exponent.
  if (lead == std::string_view::npos) return -kFar;
  const auto lead_order =
      lead < point ? static_cast<std::int64_t>(point - lead) - 1 : -static_cast<std::int64_t>(lead - point);
  return lead_order + exponent;
}

// An unprintable character as \u{hex}, any other as itself.
void append_shown(std::string& out, char32_t c) {
  if (!is_unprintable(c)) {
    base::append_utf8(out, c);
    return;
  }
  // Room for the longest case: three characters of prefix, eight hex digits, the brace and the
  // terminator make 13.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
  out += buffer;
}

// A character as a character literal shows it: '#', '\u{c}'.
std::string quoted_character(char32_t c) {
  std::string out = "'";
  switch (c) {
    case '\'': out += "\\'"; break;
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\r': out += "\\r"; break;
    case '\n': out += "\\n"; break;
    case 0: out += "\\0"; break;
    default: append_shown(out, c);
  }
  return out + "'";
}

std::string line_prefix(std::uint64_t line) {
  return "line " + std::to_string(line) + ": ";
}

// Holds the state of one pass over the text. It is decoded to code points up front, so looking
// ahead is plain indexing and names or strings may hold characters beyond ASCII. The read_ methods
// start with pos_ on the first character of their token and on success leave it just past the
// last.
class Lexer {
 public:
  explicit Lexer(std::string_view source) {
    base::for_each_code_point(source, [&](char32_t c) { text_.push_back(c); });
  }

  // The order of the tests matters. Comments are tried before punctuators, or "//" would become
  // two divisions, and numbers too, or ".5" would become a point and a 5. A comment stops in front
  // of its newline, so the next round still counts the line and ends it. The first error ends the
  // run and drops the tokens made so far.
  FormCalcResult<std::vector<FormCalcToken>> run() {
    while (pos_ < text_.size()) {
      const char32_t c = text_[pos_];
      if (c == '\t' || c == '\r' || c == ' ') {
        ++pos_;
      } else if (c == '\n') {
        ++pos_;
        ++line_;
        // Inside parentheses or brackets a newline is mere space, so an argument list can span
        // lines.
        if (depth_ == 0) push(FormCalcTokenKind::LineEnd);
      } else if (c == '"') {
        if (auto failed = read_string(); !failed) return std::unexpected(std::move(failed.error()));
      } else if ((c == '/' && at(pos_ + 1) == '/') || c == ';') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (is_ascii_digit(c) || (c == '.' && is_ascii_digit(at(pos_ + 1)))) {
        if (auto failed = read_number(); !failed) return std::unexpected(std::move(failed.error()));
      } else if (c == '!') {
        ++pos_;
        // A lone "!" is an identifier token of its own; a name right behind it becomes a separate
        // token.
        push(FormCalcTokenKind::Identifier, "!");
      } else if (is_identifier_start(c)) {
        std::string name;
        while (pos_ < text_.size() && is_identifier_part(text_[pos_])) base::append_utf8(name, text_[pos_++]);
        push(FormCalcTokenKind::Identifier, std::move(name));
      } else if (auto failed = read_punctuator(); !failed) {
        return std::unexpected(std::move(failed.error()));
      }
    }
    // Pushed at any bracket depth, so the last line is closed even without a newline. Empty text
    // gives LineEnd and End.
    push(FormCalcTokenKind::LineEnd);
    push(FormCalcTokenKind::End);
    return std::move(tokens_);
  }

 private:
  // Gives 0 past the end, which matches none of the characters looked for, so lookahead needs no
  // bounds check.
  char32_t at(std::size_t i) const { return i < text_.size() ? text_[i] : 0; }

  void push(FormCalcTokenKind kind, std::string text = {}, double number = 0) {
    tokens_.push_back(FormCalcToken{kind, number, std::move(text), line_});
  }

  // A doubled quote stands for one quote: "a""b" in the script yields a"b. A backslash has no
  // special meaning, and newlines may be part of the string.
  FormCalcResult<void> read_string() {
    ++pos_;
    std::string literal;
    while (true) {
      if (pos_ >= text_.size()) return std::unexpected(line_prefix(line_) + "unterminated string");
      const char32_t c = text_[pos_++];
      if (c == '"') {
        if (at(pos_) != '"') break;
        ++pos_;
      }
      // run() never sees a newline consumed here, so the count must be kept here or later errors
      // would name the wrong line.
      if (c == '\n') ++line_;
      base::append_utf8(literal, c);
      // Measured in UTF-8 bytes, not characters. Checking after each append stops an oversized
      // string early; one of exactly the limit passes.
      if (literal.size() > kMaxFormCalcStringBytes) return std::unexpected(line_prefix(line_) + "a string is too long");
    }
    push(FormCalcTokenKind::String, std::move(literal));
    return {};
  }

  // Collects digits and points loosely and leaves the judgement to from_chars: "1.2.3" is gathered
  // whole, the conversion stops at the second point, and the leftover makes it a bad number.
  FormCalcResult<void> read_number() {
    std::string digits;
    while (pos_ < text_.size()) {
      const char32_t c = text_[pos_];
      if (is_ascii_digit(c)) {
        digits += static_cast<char>(c);
      } else if (c == '.' && at(pos_ + 1) != '.') {
        digits += '.';
      } else {
        break;
      }
      ++pos_;
    }
    if (at(pos_) == 'e' || at(pos_) == 'E') {
      std::size_t look = pos_ + 1;
      if (at(look) == '+' || at(look) == '-') ++look;
      // The exponent is taken only if a digit follows; otherwise pos_ stays on the 'e' and "2em"
      // becomes the number 2 and the name "em".
      if (is_ascii_digit(at(look))) {
        for (std::size_t i = pos_; i < look; ++i) digits += static_cast<char>(text_[i]);
        pos_ = look;
        while (is_ascii_digit(at(pos_))) digits += static_cast<char>(text_[pos_++]);
      }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars leaves value untouched when out of range and does not say in which direction.
    // decimal_order() settles it: 1e400 becomes infinity, 1e-400 becomes 0.
    if (error == std::errc::result_out_of_range && end == digits.data() + digits.size()) {
      value = decimal_order(digits) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != digits.data() + digits.size()) {
      return std::unexpected(line_prefix(line_) + "bad number " + digits);
    }
    push(FormCalcTokenKind::Number, {}, value);
    return {};
  }

  FormCalcResult<void> read_punctuator() {
    const char32_t c = text_[pos_];
    const char32_t d = at(pos_ + 1);
    // Pairs go first, or "<=" would split into "<" and "=".
    for (std::string_view pair : {"<=", ">=", "==", "<>", ".."}) {
      if (c == static_cast<char32_t>(pair[0]) && d == static_cast<char32_t>(pair[1])) {
        pos_ += 2;
        push(FormCalcTokenKind::Punctuator, std::string(pair));
        return {};
      }
    }
    constexpr std::string_view kSingles = "&()*+,-./<=>[]|";
    // The range test must precede the narrowing cast: U+0128 cut to one byte would be 0x28 and
    // pass for "(".
    if (c >= 0x80 || kSingles.find(static_cast<char>(c)) == std::string_view::npos)
      return std::unexpected(line_prefix(line_) + "unexpected character " + quoted_character(c));
    ++pos_;
    if (c == '(' || c == '[') ++depth_;
    // The guard keeps a stray closer from wrapping the unsigned depth, which would suppress line
    // ends from then on. Kinds are not matched here: "(]" also returns to 0.
    if ((c == ')' || c == ']') && depth_ > 0) --depth_;
    push(FormCalcTokenKind::Punctuator, std::string(1, static_cast<char>(c)));
    return {};
  }

  std::u32string text_;
  std::size_t pos_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t depth_ = 0;
  std::vector<FormCalcToken> tokens_;
};

// The shortest decimal form that reads back as the same double, without exponent.
std::string shortest_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Fixed notation can need over 300 characters, as for 1e308 or the smallest doubles, but stays
  // below 400.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

}  // namespace

FormCalcResult<std::vector<FormCalcToken>> tokenize_formcalc(std::string_view source) {
  return Lexer(source).run();
}

// Escapes string contents so that a token holding newlines or control characters still shows on a
// single line.
std::string describe_token(const FormCalcToken& token) {
  switch (token.kind) {
    case FormCalcTokenKind::Number: return "number " + shortest_number(token.number);
    case FormCalcTokenKind::String: {
      std::string out = "string \"";
      base::for_each_code_point(token.text, [&](char32_t c) {
        switch (c) {
          case '"': out += "\\\""; break;
          case '\\': out += "\\\\"; break;
          case '\t': out += "\\t"; break;
          case '\r': out += "\\r"; break;
          case '\n': out += "\\n"; break;
          default: append_shown(out, c);
        }
      });
      return out + "\"";
    }
    case FormCalcTokenKind::Identifier:
    case FormCalcTokenKind::Punctuator: return token.text;
    case FormCalcTokenKind::LineEnd: return "end of line";
    case FormCalcTokenKind::End: return "end of script";
  }
  return {};
}

}  // namespace quirelet::js
