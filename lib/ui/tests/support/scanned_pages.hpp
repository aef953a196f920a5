#pragma once
// Small PDF fixtures for text recognition and comparison: pages of Helvetica text, and "scanned"
// pages that only show a picture of such text (drawn by our own renderer), so they carry no text
// of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/render/render_document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::gui::fixtures {

inline constexpr int kPageWidth = 360;
inline constexpr int kPageHeight = 160;

// One page per entry, each line of it in Helvetica 22 points.
inline std::string text_pdf(const std::vector<std::vector<std::string>>& pages) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(kPageWidth) + " " +
            std::to_string(kPageHeight) + "] /Contents " + std::to_string(5 + 2 * i) +
            " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    std::string content = "BT /F1 22 Tf 28 TL 24 " + std::to_string(kPageHeight - 44) + " Td\n";
    for (const std::string& line : pages[i]) content += "(" + line + ") Tj T*\n";
    pdf.add_stream("", content + "ET\n");
  }
  return pdf.build("/Root 1 0 R");
}

// The same pages as pictures only: each drawn at `scale` pixels per point and shown full page.
inline std::string scanned_pdf(const std::vector<std::vector<std::string>>& pages, float scale = 3) {
  const std::string text = text_pdf(pages);
  auto source =
      render::RenderDocument::open(base::SharedBytes(std::vector<std::uint8_t>(text.begin(), text.end())), {});
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 3 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    render::RenderRequest request;
    request.page = i;
    request.scale = scale;
    const render::RenderResult drawn = source.run_job(request);
    std::string rgb;
    rgb.reserve(drawn.pixels.size() * 3);
    for (const std::uint32_t pixel : drawn.pixels) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&pixel);
      rgb.append(reinterpret_cast<const char*>(bytes), 3);
    }
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(kPageWidth) + " " +
            std::to_string(kPageHeight) + "] /Contents " + std::to_string(4 + 3 * i) +
            " 0 R /Resources << /XObject << /Scan " + std::to_string(5 + 3 * i) + " 0 R >> >> >>");
    pdf.add_stream("",
                   "q " + std::to_string(kPageWidth) + " 0 0 " + std::to_string(kPageHeight) + " 0 0 cm /Scan Do Q");
    pdf.add_stream("/Type /XObject /Subtype /Image /Width " + std::to_string(drawn.width) + " /Height " +
                       std::to_string(drawn.height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                   rgb);
  }
  return pdf.build("/Root 1 0 R");
}

}  // namespace quirelet::gui::fixtures
