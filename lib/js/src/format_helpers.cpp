/*
 * Appends date numbers, padded to two digits where asked, and single characters in a chosen case
 * to the caller's UTF-8 string.
 */
#include "quirelet/js/format_helpers.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>

#include "quirelet/base/utf.hpp"

namespace quirelet::js {

void push_date_number(std::string& out, std::int64_t value, std::size_t run_length) {
  const std::string digits = std::to_string(value);
  // Pads to two digits at most: 7 with a run of 4 gives 07.
  if (run_length >= 2 && digits.size() < 2) out += '0';
  out += digits;
}

void push_char_in_case(std::string& out, char32_t character, std::int32_t mode) {
  if (mode != 1 && mode != -1) {
    base::append_utf8(out, character);
    return;
  }
  if (character < 0x80) {
    char c = static_cast<char>(character);
    if (mode == 1 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (mode == -1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out.push_back(c);
    return;
  }
  // A string rather than one code point, since case mapping can lengthen it: ß uppercases to SS.
  icu::UnicodeString text(static_cast<UChar32>(character));
  if (mode == 1)
    text.toUpper(icu::Locale::getRoot());
  else
    text.toLower(icu::Locale::getRoot());
  text.toUTF8String(out);
}

}  // namespace quirelet::js
