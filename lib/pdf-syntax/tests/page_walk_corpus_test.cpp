// Every page's content of every corpus file that opens is walked operation by operation to its
// end, inline images included.
#include <gtest/gtest.h>

#include <cstdio>

#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

// Opens each corpus PDF, drains the operation iterator of each of its pages and counts what comes
// out. Files that do not open are skipped without failing, so the totals checked after the loops
// are what keeps an unreadable corpus from passing as success.
TEST(PageWalkCorpus, EveryPageWalksToItsEnd) {
  QUIRELET_REQUIRE_CORPUS();
  std::size_t files = 0, opened = 0, pages = 0, operations = 0, images = 0, fallbacks = 0;
  for (const auto& path : quirelet::testing::corpus_pdfs()) {
    SCOPED_TRACE(path.string());
    ++files;
    auto document = SyntaxDocument::open(base::SharedBytes(quirelet::testing::read_file(path)), {});
    if (!document) continue;
    ++opened;
    for (const SyntaxPage& page : document->pages()) {
      ++pages;
      ContentOpIter iter = page.content_ops();
      // An empty optional ends the walk; nothing here caps the number of operations, so an
      // iterator that never finishes would hang the test instead of failing it.
      while (const std::optional<TypedOp> op = iter.next_op()) {
        ++operations;
        if (const auto* fallback = std::get_if<ops::Fallback>(&*op)) {
          ++fallbacks;
          EXPECT_LE(fallback->operands.size(), kMaxOperands);
        }
        if (const auto* image = std::get_if<ops::PaintInlineImage>(&*op)) {
          ++images;
          EXPECT_FALSE(image->image->dict.is_empty());
        }
      }
      EXPECT_FALSE(iter.next_op().has_value()) << "a finished walk stays finished";
    }
  }
  std::printf("files %zu, opened %zu, pages %zu, operations %zu, inline images %zu, fallbacks %zu\n", files, opened,
              pages, operations, images, fallbacks);
  EXPECT_GT(opened, 0U);
  EXPECT_GT(operations, 0U);
}

}  // namespace
}  // namespace quirelet::pdf_syntax
