#pragma once
// Small documents for the PDF/A tests, built as text and loaded with the object layer.
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::preflight::testing {

inline cos::CosDocument load_text(const std::string& text) {
  auto loaded = cos::load_document(base::SharedBytes(quirelet::testing::byte_vector(text)), std::nullopt, 1ULL << 30);
  if (!loaded) ADD_FAILURE() << loaded.error().describe();
  return loaded ? std::move(*loaded) : cos::CosDocument::create();
}

// Object 1 the catalog (with `catalog_extra`), 2 the page tree, 3.. the pages (each with
// `page_extra`), then `extra` objects numbered on from 3 + pages. `trailer_extra` goes into the
// trailer.
struct DocShape {
  int pages = 1;
  std::string catalog_extra{};
  std::string page_extra{};
  std::vector<std::string> extra{};
  std::string trailer_extra{};
};

inline std::string build(const DocShape& shape) {
  quirelet::testing::PdfBuilder pdf;
  std::string kids;
  for (int i = 0; i < shape.pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + shape.catalog_extra + " >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(shape.pages) + " >>");
  for (int i = 0; i < shape.pages; ++i)
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + shape.page_extra + " >>");
  for (const std::string& object : shape.extra) {
    const std::size_t split = object.find("\nstream\n");
    if (split == std::string::npos) {
      pdf.add(object);
    } else {
      pdf.add_stream(object.substr(0, split), object.substr(split + 8));
    }
  }
  return pdf.build("/Root 1 0 R " + shape.trailer_extra);
}

inline cos::CosDocument load(const DocShape& shape) {
  return load_text(build(shape));
}

// A stream object for DocShape::extra: dictionary entries, then the data.
inline std::string stream(const std::string& entries, const std::string& data) {
  return entries + "\nstream\n" + data;
}

}  // namespace quirelet::preflight::testing
