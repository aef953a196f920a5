// Letter case and white space of texts, by Unicode's rules.
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <span>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "strings.hpp"

namespace quirelet::js::formcalc {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) noexcept {
  return base::byte_view(text);
}

// ICU maps whole texts so that context-dependent mappings (final sigma) come out right.
std::string mapped(std::string_view text, bool upper) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale keeps the result independent of the machine's language settings; under Turkish
  // rules, for instance, "i" would not become a plain "I".
  if (upper)
    unicode.toUpper(icu::Locale::getRoot());
  else
    unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace

std::string lower_text(std::string_view text) {
  return mapped(text, false);
}

std::string upper_text(std::string_view text) {
  return mapped(text, true);
}

std::string_view left_trimmed(std::string_view text) noexcept {
  const auto bytes = bytes_of(text);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Decoding advances a copy, so `pos` still points at the start of the first character that is
    // not white space when the loop ends.
    std::size_t next = pos;
    if (!base::is_unicode_white_space(base::next_code_point(bytes, next))) break;
    pos = next;
  }
  return text.substr(pos);
}

std::string_view right_trimmed(std::string_view text) noexcept {
  const auto bytes = bytes_of(text);
  // The text is decoded forwards, and `end` remembers the offset just after the last character
  // that is not white space. For "a b  " it becomes 1, then 3, and stays there; a text of white
  // space alone leaves it at 0.
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < bytes.size();)
    if (!base::is_unicode_white_space(base::next_code_point(bytes, pos))) end = pos;
  return text.substr(0, end);
}

}  // namespace quirelet::js::formcalc
