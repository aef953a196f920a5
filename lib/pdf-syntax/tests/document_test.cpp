// Opening a renderer document: both roads, the page list and sharing it between threads.
#include "quirelet/pdf-syntax/document.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::pdf_syntax {
namespace {

using testing::bytes;

std::expected<SyntaxDocument, SyntaxOpenError> open_text(const std::string& text, std::string_view password = {}) {
  return SyntaxDocument::open(base::SharedBytes(testing::byte_vector(text)), bytes(password));
}

TEST(SyntaxDocument, ListsPagesFromTheTreeOrFromTheMap) {
  struct Case {
    std::string_view name;
    std::vector<std::string> objects;  // numbered from 1; object 1 is the catalog
    // Either the number of pages or the error that opening must report.
    std::expected<std::size_t, SyntaxOpenError> pages;
  };
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  const std::string page = "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>";
  // With a readable tree the tree decides, even when it lists no pages. Without one, dictionaries
  // with Contents are counted: in the annotation case objects 3 and 7 qualify, the latter with no
  // Type at all, while 4 to 6 are ruled out by their Type or Subtype. If none qualifies the result
  // is Invalid, not an empty document.
  const Case cases[] = {
      {"two pages in a tree", {catalog, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page, page, "<< >>"}, 2},
      {"a tree without pages", {catalog, "<< /Type /Pages /Kids [] /Count 0 >>"}, 0},
      {"an unreadable tree: dictionaries with Contents count",
       {catalog, "(not a tree)", page, "<< /Type /Page >>", page},
       2},
      {"an unreadable tree: annotations and signature values with Contents are no pages",
       {catalog, "(not a tree)", page, "<< /Type /Annot /Subtype /Text /Contents (note) >>",
        "<< /Subtype /Text /Contents (note) >>", "<< /Type /Sig /Contents <00> >>", "<< /Contents 5 0 R >>"},
       2},
      {"an unreadable tree and no Contents anywhere",
       {catalog, "(not a tree)", "<< /Type /Page >>"},
       std::unexpected(SyntaxOpenError::Invalid)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::PdfBuilder pdf;
    for (const std::string& object : c.objects) pdf.add(object);
    const auto document = open_text(pdf.build("/Root 1 0 R"));
    // Must stop the test on a mismatch: the branches below look only at the expected side before
    // reading the document or its error.
    ASSERT_EQ(document.has_value(), c.pages.has_value());
    if (c.pages) {
      EXPECT_EQ(document->pages().size(), *c.pages);
      EXPECT_EQ(document->header_version(), SyntaxPdfVersion::V1_7);
    } else {
      EXPECT_EQ(document.error(), c.pages.error());
    }
  }
}

TEST(SyntaxDocument, FallsBackToTheScanOnlyForInvalid) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R >>");
  std::string text = pdf.build("/Root 1 0 R");
  // "startxref" and its newline are 10 characters, so this overwrites the first digit of the
  // offset: 219 would become -19. The length stays the same, so no other offset in the file moves.
  text.replace(text.rfind("startxref\n") + 10, 1, "-");  // a negative offset breaks the normal road
  const auto document = open_text(text);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->pages().size(), 1u);
  // Shows that the page came from the scan and not from the normal road.
  EXPECT_TRUE(document->xref()->map->repaired());

  // With no objects to find, the scan fails too and the error is still Invalid.
  EXPECT_EQ(open_text("%PDF-1.4\nnothing here\n").error(), SyntaxOpenError::Invalid);
  EXPECT_EQ(open_text("").error(), SyntaxOpenError::Invalid);
}

// A file of one empty page, for encrypting.
std::string one_page_file() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R >>");
  return pdf.build("/Root 1 0 R");
}

TEST(SyntaxDocument, ReportsAWrongPasswordWithoutRepair) {
  QUIRELET_REQUIRE_QPDF();
  const std::string plain = one_page_file();
  const auto run = testing::run_qpdf("--encrypt u o 128 --use-aes=y -- --object-streams=generate", bytes(plain));
  ASSERT_EQ(run.exit_code, 0) << run.messages;
  const std::string file(run.output.begin(), run.output.end());
  // "wrong" is neither the user password "u" nor the owner password "o". The error must name the
  // password and not turn into Invalid.
  EXPECT_EQ(open_text(file, "wrong").error(), SyntaxOpenError::WrongPassword);
  const auto document = open_text(file, "u");
  ASSERT_TRUE(document);
  EXPECT_EQ(document->pages().size(), 1u);
}

// Forty small dictionaries in two uncompressed object streams, reachable only through them;
// the file has no cross-reference data, so it opens by the scan.
std::string object_stream_file() {
  // Objects 20 to 39 go into stream 10 and 40 to 59 into stream 11. Each holds its number times 7,
  // so object 25 has the value 175 and a mixed-up lookup is noticed.
  std::string text = "%PDF-1.5\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  text += "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";
  text += "3 0 obj\n<< /Type /Page /Parent 2 0 R >>\nendobj\n";
  for (int stream = 0; stream < 2; ++stream) {
    std::string header, body;
    for (int i = 0; i < 20; ++i) {
      const int number = 20 + stream * 20 + i;
      // The offset is taken before the body grows and counts from /First, the end of the header.
      // The first body is 17 bytes long, so the header begins "20 0 21 17".
      header += std::to_string(number) + " " + std::to_string(body.size()) + " ";
      body += "<< /Value " + std::to_string(number * 7) + " >> ";
    }
    const std::string data = header + body;
    text += std::to_string(10 + stream) + " 0 obj\n<< /Type /ObjStm /N 20 /First " + std::to_string(header.size()) +
            " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
  }
  return text + "trailer\n<< /Root 1 0 R >>\n";
}

// The page's entry points at another object, so reading it repairs the map; the repair finds
// later definitions of the tree and the page. The root's count is wrong, so opening at page 0
// gives up on the counts after the repair.
TEST(SyntaxDocument, OpeningAtAPageThatRepairsTheMapIsTheWholeOpen) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R >>");
  std::string text = pdf.build("/Root 1 0 R");
  // Only the object's own number changes, and the length stays the same, so the entry for object 3
  // now leads to "9 0 obj".
  text.replace(text.find("3 0 obj"), 1, "9");
  // Appended behind the finished file, where no cross-reference entry points, so only a scan can
  // find these definitions.
  text += "2 0 obj\n(no longer a tree)\nendobj\n3 0 obj\n<< /Type /Page /Parent 2 0 R >>\nendobj\n";
  const base::SharedBytes file(testing::byte_vector(text));

  const auto whole = SyntaxDocument::open(file, {});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->pages().size(), 1u);
  EXPECT_TRUE(whole->xref()->map->repaired());
  // Index 1 lies within the root's claimed count of 2 but beyond its single kid. Both indices must
  // give the whole document, not a partial one.
  for (const std::uint64_t index : {0u, 1u}) {
    SCOPED_TRACE(index);
    const auto at = SyntaxDocument::open_page(file, {}, index);
    ASSERT_TRUE(at);
    EXPECT_FALSE(at->is_partial());
    EXPECT_EQ(at->pages().size(), 1u);
  }
}

TEST(SyntaxDocument, ServesManyThreadsAtOnce) {
  const auto document = open_text(object_stream_file());
  ASSERT_TRUE(document);
  constexpr int kThreads = 8;
  // Releases all threads together, so that their first lookups compete for streams that are not
  // decoded yet.
  std::barrier start(kThreads);
  // Each thread writes only its own element, so the counters need no lock.
  std::vector<int> wrong(kThreads, 0);
  {
    // The vector of jthreads joins at the end of this block, so the counters and the cache are
    // read only after every thread has finished.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // `t` is captured by value because the loop changes it while the threads run.
      threads.emplace_back([&, t] {
        const SyntaxContext context = document->context();
        start.arrive_and_wait();
        for (int k = 0; k < 40; ++k) {
          // Each thread covers all forty numbers, wrapping at the end: thread 7 starts at 55 and
          // goes from 59 back to 20.
          const int number = 20 + (k + t * 5) % 40;  // each thread starts somewhere else
          const auto dict = context.resolve_dict({number, 0});
          if (!dict || dict->get_i32("Value") != number * 7) ++wrong[t];
        }
      });
    }
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  ObjectCache& cache = *document->xref()->object_cache;
  EXPECT_EQ(cache.slot_count(), 2u) << "one slot per object stream";
  int refills = 0;
  for (const int stream : {10, 11}) {
    // The callback stands in for decoding and runs only if the stream is not in the cache, so
    // `refills` counts the misses.
    EXPECT_TRUE(cache.get_or_insert({stream, 0}, [&] {
      ++refills;
      return ObjectCache::FillResult{};
    }));
  }
  EXPECT_EQ(refills, 0) << "both streams were decoded and kept";
}

}  // namespace
}  // namespace quirelet::pdf_syntax
