#pragma once
// A one-page document of Helvetica text for the window tests that edit or format a few lines.
#include <string>
#include <string_view>

#include "quirelet/testing/testing.hpp"

namespace quirelet::gui::testing_pages {

// One 400 × 300 page whose content stream `content` draws with Helvetica as /F1.
inline std::string helvetica_page_pdf(std::string_view content) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents 5 0 R "
      "/Resources << /Font << /F1 3 0 R >> >> >>");
  pdf.add_stream("", std::string(content));
  return pdf.build("/Root 1 0 R");
}

}  // namespace quirelet::gui::testing_pages
