// Names, literal strings and hexadecimal strings.
#include "parser_input.hpp"
#include "quirelet/base/chars.hpp"
#include "quirelet/pdf-reader/parser.hpp"

namespace quirelet::pdf_reader {
namespace {

using base::hex_digit_value;

bool ends_name(std::uint8_t byte) noexcept {
  return byte == '#' || base::is_pdf_delimiter(byte) || base::is_pdf_white_space(byte);
}

bool is_octal(std::uint8_t byte) noexcept {
  return byte >= '0' && byte <= '7';
}

// One escape after a backslash; returns the input after it. The backslash is known not to
// be the last byte.
ParseInput parse_escape(ParseInput input, Bytes& out) {
  const std::uint8_t c = input[0];
  if (is_octal(c)) {
    unsigned value = 0;
    std::size_t n = 0;
    while (n < 3 && n < input.size() && is_octal(input[n])) value = value * 8 + (input[n++] - '0');
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    return input.subspan(n);
  }
  if (c == '\r' || c == '\n') return *parse_eol(input);  // line continuation
  switch (c) {
    case 'n': out.push_back(0x0A); break;
    case 'r': out.push_back(0x0D); break;
    case 't': out.push_back(0x09); break;
    case 'b': out.push_back(0x08); break;
    case 'f': out.push_back(0x0C); break;
    default: out.push_back(c); break;
  }
  return input.subspan(1);
}

// The body of a literal string: appends its bytes and returns the input where it ended
// (at the byte that no piece matched).
ParseInput parse_string_body(ParseInput input, std::uint32_t budget, Bytes& out) {
  while (!input.empty()) {
    const std::uint8_t c = input[0];
    if (c == ')') break;
    if (c == '\\') {
      if (input.size() == 1) break;  // a final backslash escapes nothing
      input = parse_escape(input.subspan(1), out);
      continue;
    }
    if (c == '(') {
      if (budget == 0) break;
      const std::size_t mark = out.size();
      out.push_back('(');
      const ParseInput inner = parse_string_body(input.subspan(1), budget - 1, out);
      if (inner.empty() || inner[0] != ')') {
        out.resize(mark);
        break;
      }
      out.push_back(')');
      input = inner.subspan(1);
      continue;
    }
    // Plain bytes and unescaped line ends are copied as they stand.
    std::size_t n = 1;
    while (n < input.size() && input[n] != '(' && input[n] != ')' && input[n] != '\\') ++n;
    out.insert(out.end(), input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
    input = input.subspan(n);
  }
  return input;
}

}  // namespace

ParseResult<Bytes> parse_name(ParseInput input) {
  if (input.empty() || input[0] != '/') return std::unexpected(ParseFailure::Soft);
  input = input.subspan(1);
  Bytes name;
  while (!input.empty()) {
    const std::uint8_t c = input[0];
    if (c == '#') {
      if (input.size() < 3 || hex_digit_value(input[1]) < 0 || hex_digit_value(input[2]) < 0) break;
      name.push_back(static_cast<std::uint8_t>(hex_digit_value(input[1]) * 16 + hex_digit_value(input[2])));
      input = input.subspan(3);
      continue;
    }
    if (ends_name(c)) break;
    name.push_back(c);
    input = input.subspan(1);
  }
  return Parsed<Bytes>{std::move(name), input};
}

ParseResult<Bytes> parse_literal_string(ParseInput input) {
  if (input.empty() || input[0] != '(') return std::unexpected(ParseFailure::Soft);
  Bytes out;
  const ParseInput rest = parse_string_body(input.subspan(1), kObjectNestingBudget, out);
  if (rest.empty() || rest[0] != ')') return std::unexpected(ParseFailure::Soft);
  return Parsed<Bytes>{std::move(out), rest.subspan(1)};
}

ParseResult<Bytes> parse_hex_string(ParseInput input) {
  if (input.empty() || input[0] != '<') return std::unexpected(ParseFailure::Soft);
  input = input.subspan(1);
  Bytes out;
  bool high = true;
  for (;;) {
    while (!input.empty() && is_pdf_whitespace(input[0])) input = input.subspan(1);
    if (input.empty() || hex_digit_value(input[0]) < 0) break;
    const auto digit = static_cast<std::uint8_t>(hex_digit_value(input[0]));
    if (high) {
      out.push_back(static_cast<std::uint8_t>(digit << 4));
    } else {
      out.back() |= digit;
    }
    high = !high;
    input = input.subspan(1);
  }
  if (input.empty() || input[0] != '>') return std::unexpected(ParseFailure::Soft);
  return Parsed<Bytes>{std::move(out), input.subspan(1)};
}

}  // namespace quirelet::pdf_reader
