#pragma once
// Small documents for the redaction tests: one or two pages of Helvetica text with a known
// width table, marks placed where the tests say, and saving, reloading and running oracles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::redact::test {

// Every glyph 500 units wide, so a 10-point glyph is 5 points wide.
inline constexpr std::string_view kFont =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths ["
    "500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 "
    "500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 "
    "500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 "
    "500 500 500 500 500 500 500 500 500 500 500 500 500] /Encoding /WinAnsiEncoding >>";

struct PageSpec {
  std::string content;
  std::vector<std::string> annots;  // annotation dictionary bodies
};

// Pages share one font (/F1) and any extra resource entries given.
inline std::string build_pdf(const std::vector<PageSpec>& pages, std::string_view extra_objects_resources = "",
                             const std::vector<std::string>& extra_objects = {}) {
  testing::PdfBuilder pdf;
  // Objects are numbered in the order added, so the page numbers are known before they exist.
  int next = 4 + static_cast<int>(extra_objects.size());
  std::string kids;
  for (const PageSpec& page : pages) {
    next += 1 + static_cast<int>(page.annots.size());
    kids += std::to_string(next++) + " 0 R ";
  }
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  const int font = pdf.add(std::string(kFont));
  for (const std::string& body : extra_objects) pdf.add(body);
  for (const PageSpec& page : pages) {
    const int content = pdf.add_stream("", page.content);
    std::string annots;
    for (const std::string& annot : page.annots) annots += std::to_string(pdf.add(annot)) + " 0 R ";
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(content) +
            " 0 R /Resources << /Font << /F1 " + std::to_string(font) + " 0 R >> " +
            std::string(extra_objects_resources) + " >> /Annots [" + annots + "] >>");
  }
  return pdf.build("/Root 1 0 R");
}

inline cos::CosDocument load(const std::string& file) {
  auto loaded = cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(file.begin(), file.end())), std::nullopt,
                                   cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(loaded.has_value());
  return loaded ? std::move(*loaded) : cos::CosDocument::create();
}

inline std::vector<std::uint8_t> save(const cos::CosDocument& document) {
  auto saved = cos::save(document, cos::SaveOptions{});
  EXPECT_TRUE(saved.has_value());
  return saved ? *saved : std::vector<std::uint8_t>{};
}

inline std::string write_temp(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  const auto path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".pdf");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

}  // namespace quirelet::redact::test
