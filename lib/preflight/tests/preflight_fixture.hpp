#pragma once
// Small documents for the PDF/A tests, built as text and loaded with the object layer.
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::preflight::testing {

inline cos::CosDocument load_text(const std::string& text) {
  auto loaded =
      cos::load_document(base::SharedBytes(quirelet::testing::byte_vector(text)), std::nullopt, 1ULL << 30);
  if (!loaded) ADD_FAILURE() << loaded.error().describe();
  return loaded ? std::move(*loaded) : cos::CosDocument::create();
}

// Object 1 the catalog (with `catalog_extra`), 2 the page tree, 3.. the pages (each with
// `page_extra`), then `extra` objects numbered on from 3 + pages. `trailer_extra` goes into the
// trailer.
struct DocSpec {
  int pages = 1;
  std::string catalog_extra{};
  std::string page_extra{};
  std::vector<std::string> extra{};
  std::string trailer_extra{};
};

inline std::string build(const DocSpec& spec) {
  quirelet::testing::PdfBuilder pdf;
  std::string kids;
  for (int i = 0; i < spec.pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R " + spec.catalog_extra + " >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(spec.pages) + " >>");
  for (int i = 0; i < spec.pages; ++i)
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + spec.page_extra + " >>");
  for (const std::string& object : spec.extra) {
    const std::size_t split = object.find("\nstream\n");
    if (split == std::string::npos) {
      pdf.add(object);
    } else {
      pdf.add_stream(object.substr(0, split), object.substr(split + 8));
    }
  }
  return pdf.build("/Root 1 0 R " + spec.trailer_extra);
}

inline cos::CosDocument load(const DocSpec& spec) { return load_text(build(spec)); }

// A stream object for DocSpec::extra: dictionary entries, then the data.
inline std::string stream(const std::string& entries, const std::string& data) {
  return entries + "\nstream\n" + data;
}

}  // namespace quirelet::preflight::testing
