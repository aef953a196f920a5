/*
 * Finds phone numbers, email addresses, card numbers, social security numbers and dates in a run
 * of code points. A scan tries one matcher at each position; the matcher answers with a length
 * counted from that position, and the scan jumps past a match or moves on by one. The matchers
 * read the character at the position without a check, so it must lie inside the text. They also
 * look at the character before it, so that a match doesn't begin in the middle of a longer word or
 * number.
 */
#include "quirelet/redact/patterns.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <string>

namespace quirelet::redact {
namespace {

bool is_digit(char32_t c) noexcept {
  return c >= U'0' && c <= U'9';
}

bool is_ascii_letter(char32_t c) noexcept {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

bool is_ascii_alnum(char32_t c) noexcept {
  return is_ascii_letter(c) || is_digit(c);
}

bool is_letter(char32_t c) noexcept {
  if (c < 0x80) return is_ascii_letter(c);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}

// ASCII letters and digits count, and beyond ASCII alphabetic characters and the number
// categories. An underscore or a hyphen doesn't, so a match may follow one.
bool is_word_char(char32_t c) noexcept {
  if (c < 0x80) return is_ascii_alnum(c);
  if (is_letter(c)) return true;
  const auto type = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The character before `at`, when there is one.
bool before_is(CharSpan text, std::size_t at, bool (*test)(char32_t) noexcept) {
  return at > 0 && test(text[at - 1]);
}

// Gives 0 when `from` is at the end of the text, which lets callers ask without a bounds check of
// their own.
std::size_t digit_run(CharSpan text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && is_digit(text[end])) ++end;
  return end - from;
}

std::size_t space_run(CharSpan text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && text[end] == U' ') ++end;
  return end - from;
}

// A year of exactly four digits at `at` that no further digit follows.
bool year_at(CharSpan text, std::size_t at) {
  return digit_run(text, at) == 4;
}

std::u32string lowered(CharSpan text) {
  icu::UnicodeString source =
      icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()));
  source.toLower(icu::Locale::getRoot());
  std::u32string out(static_cast<std::size_t>(source.countChar32()), U'\0');
  UErrorCode status = U_ZERO_ERROR;
  source.toUTF32(reinterpret_cast<UChar32*>(out.data()), static_cast<int32_t>(out.size()), status);
  return out;
}

constexpr std::array<std::u32string_view, 12> kMonths = {U"january",   U"february", U"march",    U"april",
                                                         U"may",       U"june",     U"july",     U"august",
                                                         U"september", U"october",  U"november", U"december"};

// Month, day of one or two digits, optional comma, year. "March 5, 2024" adds up to 5 + 1 + 1 + 1
// + 1 + 4 = 13 characters. Spaces are optional, but "May 2024" fails because four digits stand
// where the day belongs.
MatchStep month_first(CharSpan text, std::size_t at) {
  const MatchStep month = match_month_name(text, at);
  if (!month.matched) return {};
  std::size_t p = at + month.length;
  p += space_run(text, p);
  const std::size_t day = digit_run(text, p);
  if (day < 1 || day > 2) return {};
  p += day;
  if (p < text.size() && text[p] == U',') ++p;
  p += space_run(text, p);
  if (!year_at(text, p)) return {};
  return {true, p + 4 - at};
}

}  // namespace

std::optional<RedactionPattern> parse_redaction_pattern(std::string_view id) noexcept {
  // The bound has to cover each enumerator: a pattern whose code is 5 or more would have an id
  // that can't be parsed back.
  for (std::uint8_t code = 0; code < 5; ++code) {
    const auto pattern = static_cast<RedactionPattern>(code);
    if (pattern_id(pattern) == id) return pattern;
  }
  return std::nullopt;
}

std::string_view pattern_id(RedactionPattern pattern) noexcept {
  switch (pattern) {
    case RedactionPattern::Phone: return "phone";
    case RedactionPattern::Email: return "email";
    case RedactionPattern::CreditCard: return "credit-card";
    case RedactionPattern::Ssn: return "ssn";
    case RedactionPattern::Date: return "date";
  }
  return {};
}

bool is_email_symbol(char32_t c) noexcept {
  return c == U'.' || c == U'_' || c == U'%' || c == U'+' || c == U'-';
}

// True at the first character that isn't an ASCII letter, so digits and hyphens count too. Empty
// text gives false, which is why match_email checks the length as well.
bool has_non_ascii_letter(CharSpan text) noexcept {
  for (const char32_t c : text) {
    if (!is_ascii_letter(c)) return true;
  }
  return false;
}

// Returns half-open ranges in ascending order that don't overlap, since the search goes on from
// the end of each match.
MatchList find_pattern_matches(RedactionPattern pattern, CharSpan text) {
  using Matcher = MatchStep (*)(CharSpan, std::size_t);
  // Indexed by the enum's value, so the order must follow RedactionPattern.
  static constexpr std::array<Matcher, 5> kMatchers = {match_phone, match_email, match_credit_card, match_ssn,
                                                       match_date};
  const Matcher matcher = kMatchers[static_cast<std::size_t>(pattern)];
  MatchList matches;
  std::size_t p = 0;
  while (p < text.size()) {
    const MatchStep step = matcher(text, p);
    if (step.matched && step.length > 0) {
      matches.emplace_back(p, p + step.length);
      p += step.length;
    } else {
      ++p;
    }
  }
  return matches;
}

// Collects digits and separators from `at` and then judges the run by its digit count.
// "555-123-4567" has ten digits and matches with length 12, while the same digits without any
// separator are refused.
MatchStep match_phone(CharSpan text, std::size_t at) {
  const std::size_t n = text.size();
  const char32_t first = text[at];
  const bool opener = (first == U'+' || first == U'(') && at + 1 < n && is_digit(text[at + 1]);
  if (!is_digit(first) && !opener) return {};
  if (at > 0 && (is_word_char(text[at - 1]) || text[at - 1] == U'+')) return {};
  const bool plus = first == U'+';
  const std::size_t start = plus ? at + 1 : at;
  std::size_t digits = 0;
  std::size_t run_end = start;  // just after the last digit taken
  std::size_t first_group = 0;
  bool in_first_group = false;
  // `first_group` counts the digits before the first separator. The window ends after 28
  // characters; a run cut off there with another digit following is refused below.
  for (std::size_t j = start; j < n && j < start + 28; ++j) {
    const char32_t c = text[j];
    if (is_digit(c)) {
      if (digits == 0) in_first_group = true;
      if (in_first_group) ++first_group;
      ++digits;
      run_end = j + 1;
      continue;
    }
    in_first_group = false;
    if (c == U'(' || c == U')') continue;
    // A space, hyphen or dot continues the run only when a digit or an opening bracket follows, so
    // the full stop after a number ends it.
    if ((c == U' ' || c == U'-' || c == U'.') && j + 1 < n && (is_digit(text[j + 1]) || text[j + 1] == U'(')) continue;
    break;
  }
  if (digits == 0) return {};
  // Only what lies before the last digit belongs to the run.
  bool separated = false;
  for (std::size_t j = start; j < run_end; ++j) separated = separated || !is_digit(text[j]);
  if (!separated) return {};
  if (run_end < n && is_digit(text[run_end])) return {};
  const MatchStep match{true, run_end - at};
  if (plus) return digits >= 8 && digits <= 15 ? match : MatchStep{};
  if (digits == 10 || digits == 11) return match;
  std::size_t first_digit = start;
  while (!is_digit(text[first_digit])) ++first_digit;
  // Shorter or longer numbers need a leading 0 and a first group of two digits or more: "030
  // 123456" passes. "01.02.2024" has that form too, with eight digits, and is left to the date
  // matcher.
  if (text[first_digit] == U'0' && first_group >= 2 && digits >= 7 && digits <= 15 && !match_date(text, at).matched)
    return match;
  return {};
}

MatchStep match_email(CharSpan text, std::size_t at) {
  const std::size_t n = text.size();
  if (!is_ascii_alnum(text[at])) return {};
  // Refuses to start inside an address, where an earlier position would have been the true start.
  if (at > 0 && (is_ascii_alnum(text[at - 1]) || is_email_symbol(text[at - 1]))) return {};
  std::size_t j = at;
  while (j < n && (is_ascii_alnum(text[j]) || is_email_symbol(text[j]))) ++j;
  if (j == n || text[j] != U'@') return {};
  const std::size_t domain = j + 1;
  std::size_t k = domain;
  while (k < n) {
    const char32_t c = text[k];
    // A dot belongs to the domain only when a letter or digit follows, which leaves the full stop
    // of a sentence out of the match.
    if (is_ascii_alnum(c) || c == U'-' || (c == U'.' && k + 1 < n && is_ascii_alnum(text[k + 1]))) {
      ++k;
      continue;
    }
    break;
  }
  std::optional<std::size_t> last_dot;
  for (std::size_t p = domain; p < k; ++p) {
    if (text[p] == U'.') last_dot = p;
  }
  if (!last_dot) return {};
  // What follows the last dot must be at least two ASCII letters, so "c1" or a single letter is
  // refused.
  const CharSpan label = text.subspan(*last_dot + 1, k - *last_dot - 1);
  if (label.size() < 2 || has_non_ascii_letter(label)) return {};
  return {true, k - at};
}

MatchStep match_credit_card(CharSpan text, std::size_t at) {
  const std::size_t n = text.size();
  if (!is_digit(text[at]) || before_is(text, at, is_digit)) return {};
  std::vector<int> digits;
  std::size_t run_end = at;
  // Room for 19 digits and four separators.
  for (std::size_t j = at; j < n && j < at + 23; ++j) {
    const char32_t c = text[j];
    if (is_digit(c)) {
      digits.push_back(static_cast<int>(c - U'0'));
      run_end = j + 1;
      continue;
    }
    if ((c == U' ' || c == U'-') && j + 1 < n && is_digit(text[j + 1])) continue;
    break;
  }
  if (digits.size() < 13 || digits.size() > 19) return {};
  if (run_end < n && is_digit(text[run_end])) return {};
  int total = 0;
  // The Luhn check: from the right, every second digit is doubled, less 9 when that gives two
  // digits (7 becomes 14, then 5), and the sum must be divisible by 10.
  for (std::size_t k = 0; k < digits.size(); ++k) {
    int d = digits[digits.size() - 1 - k];
    if (k % 2 == 1) {
      d *= 2;
      if (d >= 10) d -= 9;
    }
    total += d;
  }
  if (total % 10 != 0) return {};
  return {true, run_end - at};
}

MatchStep match_ssn(CharSpan text, std::size_t at) {
  if (before_is(text, at, is_digit)) return {};
  // Keeps the reads of the next eleven characters inside the text.
  if (text.size() - at < 11) return {};
  static constexpr std::u32string_view kShape = U"ddd-dd-dddd";
  for (std::size_t k = 0; k < kShape.size(); ++k) {
    const char32_t c = text[at + k];
    // Either separator fits each gap, so a space and a hyphen may be mixed.
    if (kShape[k] == U'd' ? !is_digit(c) : (c != U' ' && c != U'-')) return {};
  }
  if (at + 11 < text.size() && is_digit(text[at + 11])) return {};
  const std::u32string_view area(text.data() + at, 3);
  if (area == U"000" || area == U"666" || area[0] == U'9') return {};
  return {true, 11};
}

MatchStep match_month_name(CharSpan text, std::size_t at) {
  if (at > 0 && is_word_char(text[at - 1])) return {};
  // The longest name has nine letters; the tenth character shows whether the word goes on.
  const std::size_t take = std::min<std::size_t>(10, text.size() - at);
  const std::u32string lower = lowered(text.subspan(at, take));
  const std::u32string_view view(lower);
  for (const std::u32string_view month : kMonths) {
    // The full name comes before its first three letters, and neither may run on into another
    // letter: "mayor" and "sept" are refused. A dot is taken in after a three-letter form, so
    // "Sep." has length 4.
    for (const std::u32string_view candidate : {month, month.substr(0, 3)}) {
      if (!view.starts_with(candidate)) continue;
      if (view.size() > candidate.size() && is_letter(view[candidate.size()])) continue;
      std::size_t length = candidate.size();
      if (length == 3 && at + 3 < text.size() && text[at + 3] == U'.') length = 4;
      return {true, length};
    }
  }
  return {};
}

MatchStep match_date(CharSpan text, std::size_t at) {
  if (at > 0 && is_word_char(text[at - 1])) return {};
  if (!is_digit(text[at])) return month_first(text, at);
  const std::size_t n = text.size();
  const std::size_t first = digit_run(text, at);
  if (first >= 5) return {};
  std::size_t p = at + first;
  if (p < n && (text[p] == U'-' || text[p] == U'.' || text[p] == U'/')) {
    const char32_t separator = text[p];
    const std::size_t second = digit_run(text, p + 1);
    const std::size_t after_second = p + 1 + second;
    // Both separators must be the same character, so "5/3-24" isn't read as a date here.
    if (second >= 1 && second <= 2 && after_second < n && text[after_second] == separator) {
      const std::size_t third = digit_run(text, after_second + 1);
      // Digit counts decide, not values. A first group of four is a year, as in "2024-03-05"
      // (length 10); otherwise the year comes last with two to four digits.
      const bool fits = first == 4 ? (third >= 1 && third <= 2) : (first <= 2 && third >= 2 && third <= 4);
      if (fits) return {true, after_second + 1 + third - at};
    }
  }
  // What remains is the day before a month name, as in "5 March 2024", 12 characters long. Here at
  // least one space must follow the day.
  if (first > 2) return {};
  const std::size_t spaces = space_run(text, p);
  if (spaces == 0) return {};
  p += spaces;
  if (p >= n) return {};
  const MatchStep month = match_month_name(text, p);
  if (!month.matched) return {};
  p += month.length;
  p += space_run(text, p);
  if (!year_at(text, p)) return {};
  return {true, p + 4 - at};
}

}  // namespace quirelet::redact
