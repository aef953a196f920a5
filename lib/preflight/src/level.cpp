/*
 * Folds the user's text to bare lower-case form and compares it with the accepted spellings.
 */
#include "quirelet/preflight/level.hpp"

#include <string>

namespace quirelet::preflight {

std::optional<PdfaLevel> parse_pdfa_level(std::string_view text) {
  std::string folded;
  for (const char c : text) {
    if (c == ' ' || c == '-' || c == '/') continue;
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // "PDF/A-2b" arrives here as "pdfa2b" and "A-3B" as "a3b".
  if (folded == "2b" || folded == "a2b" || folded == "pdfa2b") return PdfaLevel::A2b;
  if (folded == "3b" || folded == "a3b" || folded == "pdfa3b") return PdfaLevel::A3b;
  return std::nullopt;
}

}  // namespace quirelet::preflight
