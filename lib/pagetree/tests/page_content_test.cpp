/*
 * Checks the bytes read from a page's /Contents when it names an array, a single stream, data that
 * cannot be decoded or no stream at all. Each case builds a small PDF whose object 3 is the page,
 * loads it, flattens the page tree and reads the content of the first page.
 */
#include "quirelet/pagetree/page_content.hpp"

#include <gtest/gtest.h>

#include <string>

#include "document_fixture.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::pagetree {
namespace {

// Failures come back as parenthesised words, so a file that does not load cannot pass for a page
// with empty content.
std::string content_of(const testing::PdfBuilder& pdf) {
  const auto doc = fixture::load(pdf);
  if (!doc) return "(not loaded)";
  const auto pages = flatten_page_tree(*doc);
  if (pages.empty()) return "(no page)";
  return testing::text_of(page_content_bytes(*doc, pages.front().dict));
}

TEST(PageContentBytes, JoinsPartsWithLineFeedsAndSkipsWhatIsNoStream) {
  testing::PdfBuilder array;
  array.add("<< /Type /Catalog /Pages 2 0 R >>");
  array.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  array.add("<< /Type /Page /Parent 2 0 R /Contents [4 0 R 5 0 R 6 0 R] >>");
  array.add_stream("", "q");
  array.add_stream("", "Q");
  array.add("(not a stream)");
  // A line feed is expected after Q too, whereas the lone stream below gets none.
  EXPECT_EQ(content_of(array), "q\nQ\n");

  testing::PdfBuilder single;
  single.add("<< /Type /Catalog /Pages 2 0 R >>");
  single.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  single.add("<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  single.add_stream("", "0 0 m");
  EXPECT_EQ(content_of(single), "0 0 m");

  testing::PdfBuilder broken;
  broken.add("<< /Type /Catalog /Pages 2 0 R >>");
  broken.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  broken.add("<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  broken.add_stream("/Filter /FlateDecode", "not deflate data");
  EXPECT_EQ(content_of(broken), "");

  testing::PdfBuilder none;
  none.add("<< /Type /Catalog /Pages 2 0 R >>");
  none.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  none.add("<< /Type /Page /Parent 2 0 R /Contents 7 >>");
  EXPECT_EQ(content_of(none), "");
}

}  // namespace
}  // namespace quirelet::pagetree
