#include "page_text_unicode.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>

#include "quirelet/base/utf.hpp"

namespace quirelet::render {

bool is_white_space(char32_t code_point) noexcept {
  // Page text is mostly ASCII, where the property is the tab to carriage-return range and space.
  if (code_point < 0x80) return code_point == U' ' || (code_point >= U'\t' && code_point <= U'\r');
  return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_WHITE_SPACE) != 0;
}

bool is_alphanumeric(char32_t code_point) noexcept {
  if (code_point < 0x80) {
    const auto c = static_cast<char>(code_point);
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  const auto c = static_cast<UChar32>(code_point);
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) != 0) return true;
  const auto type = static_cast<UCharCategory>(u_charType(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool has_visible_content(std::string_view text) noexcept {
  bool visible = false;
  base::for_each_code_point(text, [&](char32_t c) { visible = visible || !is_white_space(c); });
  return visible;
}

namespace {

bool has_compatibility_decomposition(char32_t c) noexcept {
  const auto type = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_DECOMPOSITION_TYPE);
  return type != U_DT_NONE && type != U_DT_CANONICAL;
}

void append_folded(char32_t c, std::u32string& out) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status) || nfkc == nullptr) {
    out.push_back(c);
    return;
  }
  const icu::UnicodeString folded = nfkc->normalize(icu::UnicodeString(static_cast<UChar32>(c)), status);
  if (U_FAILURE(status) || folded.isEmpty()) {
    out.push_back(c);
    return;
  }
  for (std::int32_t i = 0; i < folded.length(); i = folded.moveIndex32(i, 1)) {
    out.push_back(static_cast<char32_t>(folded.char32At(i)));
  }
}

}  // namespace

void fold_compatibility_into(std::string_view text, std::u32string& out) {
  out.clear();
  // ASCII has no compatibility forms, and most page characters are ASCII.
  base::for_each_code_point(text, [&](char32_t c) {
    if (c < 0x80 || !has_compatibility_decomposition(c)) {
      out.push_back(c);
    } else {
      append_folded(c, out);
    }
  });
}

void lower_case_into(std::u32string_view text, std::u32string& out) {
  out.clear();
  // Most characters are one ASCII letter; they need no trip through ICU's strings.
  if (text.size() == 1 && text[0] < 0x80) {
    const char32_t c = text[0];
    out.push_back(c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c);
    return;
  }
  icu::UnicodeString unicode;
  for (const char32_t c : text) unicode.append(static_cast<UChar32>(c));
  // The root locale: no Turkish or Lithuanian rules, only the context rule of the final sigma.
  unicode.toLower(icu::Locale::getRoot());
  for (std::int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
    out.push_back(static_cast<char32_t>(unicode.char32At(i)));
  }
}

}  // namespace quirelet::render
