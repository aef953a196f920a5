#include "quirelet/ui/text/arabic_shaping.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ushape.h>

#include <vector>

#include "quirelet/base/utf.hpp"

namespace quirelet::ui {
namespace {

bool arabic(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF);
}

}  // namespace

bool has_arabic_letters(std::string_view text) {
  bool found = false;
  base::for_each_code_point(text, [&](char32_t c) { found = found || arabic(c); });
  return found;
}

std::string shape_arabic_letters(std::string_view text) {
  if (!has_arabic_letters(text)) return std::string(text);
  const icu::UnicodeString logical =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  // The length stays fixed, so each shaped unit stands where its character stood: a lam-alef
  // ligature leaves a space beside it, dropped below.
  constexpr std::uint32_t kOptions =
      U_SHAPE_LETTERS_SHAPE | U_SHAPE_LENGTH_FIXED_SPACES_NEAR | U_SHAPE_TEXT_DIRECTION_LOGICAL;
  const std::int32_t length = logical.length();
  std::vector<UChar> shaped(static_cast<std::size_t>(length) + 1);
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t written = u_shapeArabic(logical.getBuffer(), length, shaped.data(),
                                             static_cast<std::int32_t>(shaped.size()), kOptions, &status);
  if (U_FAILURE(status) || written != length) return std::string(text);
  icu::UnicodeString joined;
  for (std::int32_t i = 0; i < length; ++i) {
    const UChar before = logical[i];
    const UChar after = shaped[static_cast<std::size_t>(i)];
    if (after == u' ' && before != u' ') continue;
    // Vowel signs stay the combining marks they are: their presentation forms are spacing
    // characters, which a glyph-by-glyph drawing would set beside the letter instead of over it.
    const auto type = static_cast<UCharCategory>(u_charType(before));
    joined.append(type == U_NON_SPACING_MARK ? before : after);
  }
  std::string out;
  joined.toUTF8String(out);
  return out;
}

}  // namespace quirelet::ui
