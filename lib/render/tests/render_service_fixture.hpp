#pragma once
// Documents and helpers for the render service's tests: small generated PDFs, one of them a
// page that takes far longer to draw than any test's job time limit.
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/render/render_service.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::render::test {

inline base::SharedBytes shared(const std::string& text) {
  return base::SharedBytes(testing::byte_vector(text));
}

// Pages of 40 x 30 points: page i (0-based) fills a square and shows "P<i>".
inline std::string small_pdf(int pages) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(5 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add("<< /Font << /F1 3 0 R >> >>");
  for (int i = 0; i < pages; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 30] /Resources 4 0 R /Contents " +
            std::to_string(6 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "0 0 1 rg 2 2 8 8 re f BT /F1 10 Tf 12 10 Td (P" + std::to_string(i) + ") Tj ET");
  }
  return pdf.build("/Root 1 0 R");
}

// Page 0 draws a form of 500 filled squares 40000 times over (twenty million fills): seconds of
// work in any build, ended early only by the job's stop flag. Page 1 is small and quick.
inline std::string slow_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>");
  std::string form;
  for (int i = 0; i < 500; ++i) form += "0 0 5 5 re f\n";
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", form);  // 3
  std::string content;
  for (int i = 0; i < 40000; ++i) content += "q /X Do Q\n";
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /XObject << /X 3 0 R >> >> "
      "/Contents 5 0 R >>");
  pdf.add_stream("", content);  // 5
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 7 0 R >>");
  pdf.add_stream("", "0 0 5 5 re f");  // 7
  return pdf.build("/Root 1 0 R");
}

inline RenderRequest pixmap_request(std::uint64_t page, float scale = 1.0F) {
  RenderRequest request;
  request.page = page;
  request.scale = scale;
  request.zoom_key = static_cast<std::uint64_t>(scale * 1000);
  return request;
}

inline RenderRequest text_request(std::uint64_t page) {
  RenderRequest request = pixmap_request(page);
  request.text = true;
  return request;
}

// Calls next_result as the page view does, every few milliseconds, until `count` results came
// or a minute passed.
inline std::vector<RenderResult> collect(RenderService& service, std::size_t count) {
  std::vector<RenderResult> results;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (results.size() < count && std::chrono::steady_clock::now() < give_up) {
    if (std::optional<RenderResult> result = service.next_result()) {
      results.push_back(std::move(*result));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return results;
}

// Waits until only `bytes` itself still holds its block, which happens once every worker has
// ended and let go of the document; false after a minute.
inline bool wait_until_sole_owner(const base::SharedBytes& bytes) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (bytes.use_count() > 1) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace quirelet::render::test
