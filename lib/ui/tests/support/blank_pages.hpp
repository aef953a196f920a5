#pragma once
// A document of empty pages for the window tests that only need pages to work on.
#include <string>

#include "quirelet/testing/testing.hpp"

namespace quirelet::gui::testing_pages {

// `count` empty pages of `width` × `height` points under one /Pages node.
inline std::string blank_pages_pdf(int count, int width, int height) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(3 + i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  const std::string page =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " + std::to_string(height) + "] >>";
  for (int i = 0; i < count; ++i) pdf.add(page);
  return pdf.build("/Root 1 0 R");
}

}  // namespace quirelet::gui::testing_pages
