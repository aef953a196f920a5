// Reading a command's words: positional words, option values, page-number lists, file stems.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "cli.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::cli {
namespace {

// Turns the raw words of a command line into values: positional words, option values, numbers,
// page indices and names taken from paths. Functions that can fail return an empty optional, or a
// CliError in the case of page lists, and number readers accept a text only if all of it is used.
// An option is a word beginning with "--", a bare "--" included, and positional_words passes over
// the word after it as its value. The path functions work on bytes, and those made for display
// turn the bytes into valid UTF-8.
bool is_option(std::string_view word) {
  return word.size() >= 2 && word.starts_with("--");
}

// The result is a view into `text`, empty when there is nothing but whitespace.
std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

// Only `text` is lowered, so `word` has to be given in lower case. The lengths must match too:
// "info" is not "inf".
bool is_ascii_alpha_word(std::string_view text, std::string_view word) {
  return std::ranges::equal(text, word,
                            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

// One leading '+' is dropped because from_chars takes none: "+7" gives 7. "++7", "-7", "7x", an
// empty text and numbers beyond 64 bits give nothing.
std::optional<std::uint64_t> read_unsigned(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [rest, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first character it can't use, so the end is compared as well:
  // "12a" would otherwise read as 12.
  if (fault != std::errc() || rest != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> read_signed(std::string_view text) {
  // from_chars reads a '-' but no '+', and a sign without digits fails there; only "+-" needs
  // turning away here.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // Without this, "+-5" would lose its '+' and read as -5.
    if (text.starts_with('-')) return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [rest, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault != std::errc() || rest != text.data() + text.size()) return std::nullopt;
  return value;
}

// A single-precision decimal number: digits with an optional point and exponent, or "inf",
// "infinity" and "nan" in any case, each with an optional sign. Nothing around it.
std::optional<float> read_float(std::string_view text) {
  std::string_view body = text;
  if (body.starts_with('+') || body.starts_with('-')) body.remove_prefix(1);
  if (is_ascii_alpha_word(body, "inf") || is_ascii_alpha_word(body, "infinity") || is_ascii_alpha_word(body, "nan")) {
    // body[0] exists here, since an empty body matches none of the three words.
    const float value = body[0] == 'n' || body[0] == 'N' ? NAN : INFINITY;
    return text.starts_with('-') ? -value : value;
  }
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i, ++digits;
  }
  // Digits on either side of the point are enough: ".5" and "5." pass, "." does not.
  if (digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    const std::size_t start = i;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i]))) ++i;
    // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
    if (i == start) return std::nullopt;
  }
  // strtof alone would skip leading spaces, read "0x10" as hexadecimal and ignore a tail. The scan
  // stops at such characters, so they are refused here.
  if (i != body.size()) return std::nullopt;
  // Checked above to be plain decimal; strtof rounds it correctly and saturates to infinity.
  const std::string copy(text);
  return std::strtof(copy.c_str(), nullptr);
}

// Every option is taken to have a value: {"a.pdf", "--page", "3", "b"} gives {"a.pdf", "b"}.
std::vector<std::string> positional_words(Words words) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (is_option(words[i])) {
      ++i;  // the option's value, whatever it looks like
      continue;
    }
    positional.push_back(words[i]);
  }
  return positional;
}

// The first occurrence decides. If it is the last word, there is no value, which the caller can't
// tell from the option being absent.
std::optional<std::string> option_value(Words words, std::string_view option) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] != option) continue;
    if (i + 1 == words.size()) return std::nullopt;
    return words[i + 1];
  }
  return std::nullopt;
}

// Page numbers count from 1 and the indices returned from 0. Order and duplicates are kept: "3,
// 1,3" gives {2, 0, 2}. One bad item fails the whole list.
std::expected<std::vector<std::size_t>, CliError> parse_page_numbers(std::string_view text) {
  std::vector<std::size_t> indices;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    const auto number = read_unsigned(trim(item));
    // An empty item fails as well, so an empty text, "1,,2" and "1," are all errors. Refusing 0
    // also keeps the subtraction below from wrapping round.
    if (!number || *number == 0) return std::unexpected(CliError::message("bad page number " + std::string(item)));
    indices.push_back(static_cast<std::size_t>(*number - 1));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return indices;
}

// For display: a stem that is not valid UTF-8 is altered here, so use file_stem where the exact
// bytes matter.
std::string file_stem_name(std::string_view path) {
  return base::utf8_lossy(base::byte_view(file_stem(path)));
}

// Valid UTF-8 comes back unchanged. Otherwise just the invalid bytes are written out as hex: 'a',
// byte 0xFF, 'b' becomes the text a\xFFb.
std::string path_text(std::string_view path) {
  const std::span<const std::uint8_t> bytes = base::byte_view(path);
  if (base::is_valid_utf8(bytes)) return std::string(path);
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    // Moves `pos` past what it read, so start to pos marks the bytes of this one character or
    // invalid sequence.
    const char32_t c = base::next_code_point(bytes, pos);
    const std::string_view piece = path.substr(start, pos - start);
    // U+FFFD stands for an invalid sequence, unless the bytes really were its encoding.
    if (c != 0xFFFD || piece == "\xEF\xBF\xBD") {
      text += piece;
      continue;
    }
    for (const std::uint8_t byte : bytes.subspan(start, pos - start)) {
      text += "\\x";
      text.push_back(kHex[byte >> 4]);
      text.push_back(kHex[byte & 0xF]);
    }
  }
  return text;
}

// The last component without its final extension: "docs/a.tar.gz" gives "a.tar", and
// "docs/a.pdf/./" gives "a".
std::string file_stem(std::string_view path) {
  const auto text = [](std::string_view bytes) { return std::string(bytes); };
  // The last component: trailing separators and "." components name no component of their own.
  std::string_view trimmed = path;
  // The size test leaves a lone "/" whole.
  while (trimmed.size() > 1 && (trimmed.ends_with('/') || trimmed.ends_with("/."))) {
    trimmed.remove_suffix(trimmed.ends_with('/') ? 1 : 2);
  }
  const std::size_t slash = trimmed.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  // A path with no name in it, such as "/" or ".", is returned as given.
  if (name.empty() || name == ".") return text(path);
  const std::size_t dot = name.find_last_of('.');
  // A leading dot starts a name and not an extension, so ".profile" stays whole, as does "..".
  if (name == ".." || dot == std::string_view::npos || dot == 0) return text(name);
  return text(name.substr(0, dot));
}

}  // namespace quirelet::cli
