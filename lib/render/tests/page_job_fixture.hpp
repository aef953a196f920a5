#pragma once
// Small documents built in the test for page jobs: one page by default, with Helvetica as /F1
// and optional annotations.
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::render::test {

struct JobPage {
  std::string content{};
  std::string boxes{"/MediaBox [0 0 612 792]"};
};

// Objects 1 catalog, 2 pages, 3 font, then each page and its content stream.
inline std::string job_pdf_pages(const std::vector<JobPage>& pages) {
  testing::PdfBuilder pdf;
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const auto& page = pages[i];
    pdf.add("<< /Type /Page /Parent 2 0 R " + page.boxes + " /Contents " + std::to_string(5 + 2 * i) +
            " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    pdf.add_stream("", page.content);
  }
  return pdf.build("/Root 1 0 R");
}

inline std::string job_pdf(const JobPage& page) {
  return job_pdf_pages({page});
}

inline base::SharedBytes shared(const std::string& file) {
  return base::SharedBytes(testing::byte_vector(file));
}

// The characters of a page text, with a space where a flag stands for one and a line feed
// between lines.
inline std::string plain_text(const PageText& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && text.line_ids[i] != text.line_ids[i - 1])
      out += '\n';
    else if (text.space_before[i])
      out += ' ';
    out += text.chars[i].text;
  }
  return out;
}

}  // namespace quirelet::render::test
