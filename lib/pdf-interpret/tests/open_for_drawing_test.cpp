// Opening a document's bytes for drawing: the header version and the road taken.
#include <gtest/gtest.h>

#include <string>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_interpret {
namespace {

using pdf_syntax::SyntaxDocument;
using pdf_syntax::SyntaxPdfVersion;

// The references rely on the order of the add calls: catalog, page tree and page are objects 1, 2
// and 3.
std::string one_page_file(std::string_view version) {
  quirelet::testing::PdfBuilder builder;
  builder.add("<< /Type /Catalog /Pages 2 0 R >>");
  builder.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  return builder.build("/Root 1 0 R", version);
}

// Any failure to open becomes an empty optional, so the tests need to check only has_value().
std::optional<SyntaxDocument> open(const std::string& text) {
  auto document = SyntaxDocument::open(base::SharedBytes(quirelet::testing::byte_vector(text)), {});
  if (!document) return std::nullopt;
  return std::move(*document);
}

// Nine bytes of leading garbage are tolerated, but 2000 spaces push the header out of reach, and
// then the version falls back to 1.0, as it does for the unknown 1.9. The version never decides
// whether the file opens: each case still has its one page.
TEST(OpenForDrawing, HeaderVersion) {
  const struct {
    const char* name;
    std::string file;
    SyntaxPdfVersion want;
  } cases[] = {
      {"plain 1.7", one_page_file("1.7"), SyntaxPdfVersion::V1_7},
      {"2.0", one_page_file("2.0"), SyntaxPdfVersion::V2_0},
      {"garbage before a 1.4 header", "garbage\r\n" + one_page_file("1.4"), SyntaxPdfVersion::V1_4},
      {"header beyond the first 2000 bytes", std::string(2000, ' ') + one_page_file("1.4"), SyntaxPdfVersion::V1_0},
      {"1.9 is not a version", one_page_file("1.9"), SyntaxPdfVersion::V1_0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto document = open(c.file);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->header_version(), c.want);
    EXPECT_EQ(document->pages().size(), 1u);
  }
}

TEST(OpenForDrawing, WrongStartxrefTakesTheRepairRoad) {
  std::string file = one_page_file("1.7");
  // The 10 is the length of "startxref" plus the newline, so `at` is the first digit of the
  // offset. The new value lies far beyond the end of this small file.
  const auto at = file.rfind("startxref\n") + 10;
  file.replace(at, file.find('\n', at) - at, "99999");
  const auto document = open(file);
  ASSERT_TRUE(document.has_value());
  EXPECT_TRUE(document->xref()->map->repaired());
  // Finding the page shows that the repaired map leads through the catalog and page tree again.
  EXPECT_EQ(document->pages().size(), 1u);
}

}  // namespace
}  // namespace quirelet::pdf_interpret
