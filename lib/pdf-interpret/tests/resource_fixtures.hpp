#pragma once
// Fixtures for the page-resource tests: objects read from text with no document behind them,
// streams whose data is written in hexadecimal, and small documents whose objects refer to each
// other.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_interpret::fixtures {

using pdf_syntax::SyntaxDocument;
using pdf_syntax::SyntaxObject;

// `text` must outlive the object (its bytes are borrowed).
inline SyntaxObject object_of(std::string_view text) {
  pdf_syntax::SyntaxReader reader(testing::bytes(text));
  std::optional<SyntaxObject> object = reader.read_object(pdf_syntax::SyntaxContext::detached(false));
  EXPECT_TRUE(object.has_value()) << text;
  return object.value_or(SyntaxObject());
}

// A stream object with `entries` in its dictionary and `hex` (digits only) as its data, decoded
// through ASCIIHexDecode.
inline std::string hex_stream(std::string_view entries, std::string_view hex) {
  const std::string data = std::string(hex) + ">";
  return "<< " + std::string(entries) + " /Filter /ASCIIHexDecode /Length " + std::to_string(data.size()) +
         " >>\nstream\n" + data + "\nendstream";
}

// A document of `bodies` (objects 1..n as given), then a page, a page tree and a catalog holding
// `catalog_entries`. Keeps the document open for the objects read from it.
class TestDocument {
 public:
  explicit TestDocument(const std::vector<std::string>& bodies, std::string_view catalog_entries = "") {
    testing::PdfBuilder builder;
    for (const std::string& body : bodies) builder.add(body);
    const int pages = static_cast<int>(bodies.size()) + 2;
    builder.add("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox [0 0 10 10] >>");
    builder.add("<< /Type /Pages /Kids [" + std::to_string(pages - 1) + " 0 R] /Count 1 >>");
    const int catalog = builder.add("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R " +
                                    std::string(catalog_entries) + " >>");
    auto opened = SyntaxDocument::open(
        base::SharedBytes(testing::byte_vector(builder.build("/Root " + std::to_string(catalog) + " 0 R"))), {});
    EXPECT_TRUE(opened.has_value());
    if (opened) document_.emplace(std::move(*opened));
  }

  [[nodiscard]] const SyntaxDocument& document() const { return *document_; }
  // Object `num` (generation 0) resolved.
  [[nodiscard]] SyntaxObject object(int num) const {
    std::optional<SyntaxObject> object = document_->context().resolve_object(pdf_syntax::SyntaxObjectId{num, 0});
    EXPECT_TRUE(object.has_value()) << "object " << num;
    return object.value_or(SyntaxObject());
  }

 private:
  std::optional<SyntaxDocument> document_;
};

}  // namespace quirelet::pdf_interpret::fixtures
