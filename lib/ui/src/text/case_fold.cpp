/*
 * Lower-cases UTF-8 text by Unicode's rules through ICU.
 */
#include "quirelet/ui/text/case_fold.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace quirelet::ui {

std::string lower_case(std::string_view text) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  // The root locale keeps results equal on every system; under Turkish rules "I" would become a
  // dotless i.
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace quirelet::ui
