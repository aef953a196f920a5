/*
 * Splits a CMap program into tokens, choosing each token's form from the first byte after white
 * space and comments. Delimiters lead to strings, names and brackets; a regular byte starts a run
 * that becomes a number or a keyword. The only state between calls is the reader's position, and
 * unreadable input is stepped over as Junk, so a caller can loop until End.
 */
#include "cmap_tokens.hpp"

#include "quirelet/pdf-syntax/chars.hpp"
#include "quirelet/pdf-syntax/context.hpp"
#include "quirelet/pdf-syntax/number.hpp"

namespace quirelet::pdf_interpret {

using pdf_syntax::is_regular;

namespace {

CMapToken token_of(CMapTokenKind kind) {
  CMapToken token;
  token.kind = kind;
  return token;
}

}  // namespace

CMapToken CMapTokenizer::next() {
  reader_.skip_white_space_and_comments();
  const std::optional<std::uint8_t> byte = reader_.peek();
  if (!byte) return token_of(CMapTokenKind::End);
  const std::size_t start = reader_.position();
  switch (*byte) {
    case '(':
    case '<': {
      // Tried before the string, because a hexadecimal string also opens with `<`.
      if (reader_.consume("<<")) return token_of(CMapTokenKind::DictOpen);
      if (auto string = reader_.read_string(pdf_syntax::SyntaxContext())) {
        CMapToken token = token_of(CMapTokenKind::String);
        token.string = std::move(*string);
        return token;
      }
      // A string that never ends, or a hexadecimal string with a foreign byte: one Junk token
      // up to its ">" (or the rest of the data), so its digits are not read as tokens.
      const auto rest = reader_.rest();
      // Counting starts past the opening byte. For `<4G>` the loop stops at 3, on the `>`, and the
      // step after it makes 4, so the closing byte goes with the Junk.
      std::size_t length = 1;
      if (*byte == '<') {
        while (length < rest.size() && rest[length] != '>') ++length;
        if (length < rest.size()) ++length;
      } else {
        // An unclosed `(` has no reliable end, so everything left becomes one token and the next
        // call gives End.
        length = rest.size();
      }
      reader_.set_position(start + length);
      return token_of(CMapTokenKind::Junk);
    }
    case '>':
      reader_.set_position(start + 1);
      // The first `>` is already passed, so a lone one costs a single byte.
      return token_of(reader_.consume(">") ? CMapTokenKind::DictClose : CMapTokenKind::Junk);
    case '[': reader_.set_position(start + 1); return token_of(CMapTokenKind::ArrayOpen);
    case ']': reader_.set_position(start + 1); return token_of(CMapTokenKind::ArrayClose);
    case '{': reader_.set_position(start + 1); return token_of(CMapTokenKind::ProcOpen);
    case '}': reader_.set_position(start + 1); return token_of(CMapTokenKind::ProcClose);
    case '/': {
      if (auto name = reader_.read_name()) {
        CMapToken token = token_of(CMapTokenKind::Name);
        token.name = std::move(*name);
        return token;
      }
      // A name with a broken "#" escape.
      reader_.set_position(start + 1);
      while (!reader_.at_end() && is_regular(*reader_.peek())) reader_.set_position(reader_.position() + 1);
      // With `/A#ZZ def`, Junk covers `/A#ZZ` and `def` still comes out as a keyword.
      return token_of(CMapTokenKind::Junk);
    }
    default: break;
  }
  if (!is_regular(*byte)) {  // ")" alone
    reader_.set_position(start + 1);
    return token_of(CMapTokenKind::Junk);
  }
  return read_regular_run();
}

CMapToken CMapTokenizer::read_regular_run() {
  const std::size_t start = reader_.position();
  while (!reader_.at_end() && is_regular(*reader_.peek())) reader_.set_position(reader_.position() + 1);
  const auto run = reader_.data().subspan(start, reader_.position() - start);

  // A reader confined to the run lets `at_end` demand that the number fill it: `12` is an Integer,
  // while `12abc` stays one Keyword instead of splitting in two.
  pdf_syntax::SyntaxReader number_reader(run);
  if (const auto number = number_reader.read_number(); number && number_reader.at_end()) {
    CMapToken token = token_of(number->is_integer() ? CMapTokenKind::Integer : CMapTokenKind::Real);
    // A Real's value is dropped, so `integer` means something only when the kind is Integer.
    token.integer = number->is_integer() ? number->integer_value() : 0;
    return token;
  }
  CMapToken token = token_of(CMapTokenKind::Keyword);
  // A view, not a copy: the program's bytes must outlive the token.
  token.keyword = run;
  return token;
}

}  // namespace quirelet::pdf_interpret
