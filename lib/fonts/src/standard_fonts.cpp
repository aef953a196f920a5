/*
 * Prepares text for the standard PDF fonts: it converts UTF-8 to Windows-1252 bytes, estimates
 * widths, wraps lines, escapes literal strings and picks font names. The estimate is a table in
 * thousandths of the font size, and standard_font_text_width serves as the default measure for
 * wrap_text_lines, whose longer form accepts another one. Wrapping walks overlong words by code
 * point, so a line doesn't end inside a multi-byte character. No state is kept between calls.
 */
#include "quirelet/fonts/standard_fonts.hpp"

#include <array>
#include <utility>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::fonts {
namespace {

// The Windows-1252 characters at 0x80..0x9F.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 27> kWindows1252{{
    {U'\u20AC', 0x80}, {U'\u201A', 0x82}, {U'\u0192', 0x83}, {U'\u201E', 0x84}, {U'\u2026', 0x85}, {U'\u2020', 0x86},
    {U'\u2021', 0x87}, {U'\u02C6', 0x88}, {U'\u2030', 0x89}, {U'\u0160', 0x8A}, {U'\u2039', 0x8B}, {U'\u0152', 0x8C},
    {U'\u017D', 0x8E}, {U'\u2018', 0x91}, {U'\u2019', 0x92}, {U'\u201C', 0x93}, {U'\u201D', 0x94}, {U'\u2022', 0x95},
    {U'\u2013', 0x96}, {U'\u2014', 0x97}, {U'\u02DC', 0x98}, {U'\u2122', 0x99}, {U'\u0161', 0x9A}, {U'\u203A', 0x9B},
    {U'\u0153', 0x9C}, {U'\u017E', 0x9E}, {U'\u0178', 0x9F},
}};

// Unicode White_Space characters from U+0085 on.
bool is_high_white_space(char32_t c) noexcept {
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// The order of the tests matters. White space comes before the 0x80 test, so a no-break space gets
// 260 rather than 584, and the switch comes before the letter ranges, so i gets 260 rather than
// 556.
unsigned char_units(char32_t c) noexcept {
  if (c == '\t' || c == '\n' || c == 0x0B || c == 0x0C || c == '\r' || is_high_white_space(c)) return 260;
  if (c >= 0x80) return 584;
  switch (c) {
    case ' ':
    case '!':
    case '\'':
    case ',':
    case '.':
    case ':':
    case ';':
    case 'I':
    case 'i':
    case 'j':
    case 'l':
    case '|': return 260;
    case '"':
    case '(':
    case ')':
    case '-':
    case '/':
    case '[':
    case ']':
    case 'f':
    case 'r':
    case 't': return 333;
    case 'J':
    case 'c':
    case 'k':
    case 's':
    case 'v':
    case 'x':
    case 'y':
    case 'z': return 500;
    case 'w': return 722;
    case 'M':
    case 'm': return 833;
    case 'W': return 944;
    case '@': return 1015;
    case '#':
    case '$':
    case '?':
    case '_': return 556;
    default: break;
  }
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) return 556;
  if (c >= 'A' && c <= 'Z') return 680;
  return 584;
}

bool fits(const std::string& line, double font_size, double max_width, const TextWidth& width) {
  return width(line, font_size) <= max_width;
}

// Lays one word into `lines`/`current` by the rules of wrap_text_lines.
void lay_word(std::string_view word, double font_size, double max_width, const TextWidth& width,
              std::vector<std::string>& lines, std::string& current) {
  std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
  if (fits(candidate, font_size, max_width, width)) {
    current = std::move(candidate);
    return;
  }
  if (!current.empty()) {
    lines.push_back(std::move(current));
    // A moved-from string has an unspecified value, and the loop below relies on current being
    // empty, so it is cleared explicitly.
    current.clear();
  }
  const std::span<const std::uint8_t> bytes = base::byte_view(word);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    (void)base::next_code_point(bytes, pos);
    const std::string_view piece = word.substr(start, pos - start);
    // The emptiness test lets a single character wider than the limit have its own line; without
    // it an empty line would be pushed first. At size 10 and limit 12, WW measures 18.88 and is
    // split into two lines of 9.44. The last piece stays in current, so the next word can follow
    // it.
    if (!current.empty() && !fits(current + std::string(piece), font_size, max_width, width)) {
      lines.push_back(std::move(current));
      current.clear();
    }
    current.append(piece);
  }
}

}  // namespace

std::optional<std::uint8_t> winansi_code_for_char(char32_t c) noexcept {
  // In these ranges the Unicode value and the Windows-1252 byte are equal. Other characters need
  // the table, which turns U+20AC into 0x80.
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  for (const auto& [character, byte] : kWindows1252)
    if (character == c) return byte;
  return std::nullopt;
}

// Gives one byte for each code point: a tab becomes a space, and a character without a
// Windows-1252 byte becomes a question mark.
std::vector<std::uint8_t> encode_single_byte_text(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size());
  base::for_each_code_point(text, [&](char32_t c) {
    if (c == '\t') {
      out.push_back(' ');
      return;
    }
    out.push_back(winansi_code_for_char(c).value_or('?'));
  });
  return out;
}

double standard_font_text_width(std::string_view text, double font_size) noexcept {
  double units = 0;
  base::for_each_code_point(text, [&](char32_t c) { units += char_units(c); });
  // For Wi at size 10 the units are 944 + 260 = 1204, so the width is 12.04.
  return font_size * units / 1000.0;
}

std::vector<std::string> wrap_text_lines(std::string_view text, double font_size, double max_width) {
  return wrap_text_lines(text, font_size, max_width, standard_font_text_width);
}

// Each segment pushes its last line even when that is empty, so empty text gives one empty line
// and text ending in a newline gets a final empty one.
std::vector<std::string> wrap_text_lines(std::string_view text, double font_size, double max_width,
                                         const TextWidth& width) {
  std::vector<std::string> lines;
  std::size_t segment_start = 0;
  while (true) {
    const std::size_t end = text.find_first_of("\r\n", segment_start);
    const std::string_view segment =
        text.substr(segment_start, end == std::string_view::npos ? text.npos : end - segment_start);
    std::string current;
    std::size_t word_start = 0;
    while (true) {
      const std::size_t space = segment.find(' ', word_start);
      const std::string_view word =
          segment.substr(word_start, space == segment.npos ? segment.npos : space - word_start);
      lay_word(word, font_size, max_width, width, lines, current);
      if (space == segment.npos) break;
      word_start = space + 1;
    }
    lines.push_back(std::move(current));
    if (end == std::string_view::npos) break;
    segment_start = end + 1;
  }
  return lines;
}

// Bare parentheses or backslashes could end or alter the string. Line ends are escaped too,
// because a PDF reader takes a bare carriage return in a literal string as a line feed.
std::vector<std::uint8_t> pdf_literal_string(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size() + 2);
  out.push_back('(');
  for (const std::uint8_t b : bytes) {
    if (b == '(' || b == ')' || b == '\\') {
      out.push_back('\\');
      out.push_back(b);
    } else if (b == '\n') {
      out.push_back('\\');
      out.push_back('n');
    } else if (b == '\r') {
      out.push_back('\\');
      out.push_back('r');
    } else {
      out.push_back(b);
    }
  }
  out.push_back(')');
  return out;
}

std::string_view standard_font_base_name(FontFamilyClass family, bool bold, bool italic) noexcept {
  static constexpr std::array<std::array<std::string_view, 4>, 3> kNames{{
      {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
      {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"},
      {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"},
  }};
  const std::size_t row = family == FontFamilyClass::Sans ? 0 : family == FontFamilyClass::Serif ? 1 : 2;
  // Bold adds 1 and italic adds 2, which fixes the column order of kNames: serif with both gives
  // row 1, column 3, Times-BoldItalic.
  const std::size_t column = (bold ? 1 : 0) + (italic ? 2 : 0);
  return kNames[row][column];
}

// The result is a view into the caller's text. a;b;; gives a;b, and text made only of semicolons
// gives an empty view.
std::string_view trim_trailing_semicolons(std::string_view text) noexcept {
  while (!text.empty() && text.back() == ';') text.remove_suffix(1);
  return text;
}

}  // namespace quirelet::fonts
