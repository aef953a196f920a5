#pragma once
// Conversion to PDF/A-2b or PDF/A-3b in place: what can be repaired without touching page
// content is repaired, an sRGB output intent and the XMP identification are added, and the
// converted document is verified again.
#include <expected>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/preflight/verify.hpp"

namespace quirelet::preflight {

struct PdfaConversion {
  std::vector<std::string> changes;
  PdfaReport report;
};

// Errors: Syntax "no catalog" at offset 0; NotDictionary of the form, the catalog or a page.
// Nothing is rolled back: callers convert a working copy.
[[nodiscard]] std::expected<PdfaConversion, cos::CosError> convert_to_pdfa(cos::CosDocument& doc, bool pdfa3);

}  // namespace quirelet::preflight
