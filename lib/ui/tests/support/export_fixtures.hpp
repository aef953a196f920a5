#pragma once
// Small documents for the export and print tests: pages of a few words each, of mixed sizes,
// and pages that place a gray ramp and a colour picture.
#include <string>

#include "quirelet/testing/testing.hpp"

namespace quirelet::gui::fixtures {

// `count` pages with "Page N" and a second line; page 2 is landscape so layouts must turn it.
inline std::string words_pdf(int count) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < count; ++i) {
    const std::string box = i == 1 ? "[0 0 400 300]" : "[0 0 300 400]";
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Contents " + std::to_string(5 + 2 * i) +
            " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    pdf.add_stream("", "0.2 0.4 0.8 rg 20 20 120 60 re f BT /F1 24 Tf 30 250 Td (Page " + std::to_string(i + 1) +
                           ") Tj 0 -40 Td /F1 12 Tf (second line here) Tj ET");
  }
  return pdf.build("/Root 1 0 R");
}

// Two pages: the first places a 64 x 64 gray ramp twice and a 20 x 20 RGB block, the second the
// ramp again, so every image is written once and the small one can be left out.
inline std::string pictures_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R "
      "/Resources << /XObject << /Ramp 7 0 R /Block 8 0 R >> >> >>");
  pdf.add_stream("",
                 "q 100 0 0 100 20 20 cm /Ramp Do Q q 50 0 0 50 150 150 cm /Ramp Do Q "
                 "q 40 0 0 40 200 40 cm /Block Do Q");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 6 0 R "
      "/Resources << /XObject << /Ramp 7 0 R >> >> >>");
  pdf.add_stream("", "q 120 0 0 120 90 90 cm /Ramp Do Q");
  std::string ramp;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ramp.push_back(static_cast<char>((x + y) * 2));
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8",
                 ramp);
  std::string block;
  for (int i = 0; i < 20 * 20; ++i) block += std::string{static_cast<char>(200), static_cast<char>(i % 256), 40};
  pdf.add_stream("/Type /XObject /Subtype /Image /Width 20 /Height 20 /ColorSpace /DeviceRGB /BitsPerComponent 8",
                 block);
  return pdf.build("/Root 1 0 R");
}

}  // namespace quirelet::gui::fixtures
