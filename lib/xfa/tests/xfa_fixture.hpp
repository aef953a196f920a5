#pragma once
// Small documents with XFA packets, built in the test and loaded through the object layer.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::xfa::testing {

inline cos::CosDocument load(const std::string& file) {
  auto loaded = cos::load_document(base::SharedBytes(quirelet::testing::byte_vector(file)), std::nullopt,
                                   cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(loaded.has_value());
  return loaded ? std::move(*loaded) : cos::CosDocument::create();
}

inline std::string save(const cos::CosDocument& document) {
  auto saved = cos::save(document, {});
  EXPECT_TRUE(saved.has_value());
  return saved ? std::string(saved->begin(), saved->end()) : std::string();
}

inline std::string bytes_text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// A document whose interactive form's XFA entry is `xfa_entry` (streams and fields added
// through `builder` before); the AcroForm, the pages and the catalog come last.
struct XfaDocument {
  quirelet::testing::PdfBuilder builder;
  int catalog = 0;
  int acroform = 0;

  std::string build(std::string_view xfa_entry, std::string_view more_acroform = "") {
    acroform = builder.add("<< /XFA " + std::string(xfa_entry) + " " + std::string(more_acroform) + " >>");
    const int pages = builder.add("<< /Type /Pages /Kids [] /Count 0 >>");
    catalog = builder.add("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R /AcroForm " +
                          std::to_string(acroform) + " 0 R >>");
    return builder.build("/Root " + std::to_string(catalog) + " 0 R");
  }
};

}  // namespace quirelet::xfa::testing
