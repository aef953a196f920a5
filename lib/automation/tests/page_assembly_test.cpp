// Tools that build new files from pages: page_extract, page_insert_file, page_insert_blank,
// doc_split and doc_combine, checked with pdftotext and qpdf as independent readers.
#include <gtest/gtest.h>

#include <regex>

#include "fixtures.hpp"
#include "quirelet/automation/dispatcher.hpp"

namespace quirelet::automation {
namespace {

namespace fs = std::filesystem;

// Tests that read their output back with these programs skip themselves when either is absent.
bool have_oracles() {
  return fs::exists("/usr/bin/pdftotext") && fs::exists("/usr/bin/qpdf");
}

// The numbers of the "Page n" texts of a file in reading order, as pdftotext sees them.
std::vector<int> page_numbers_in(const fs::path& file) {
  // The "-" sends the text to standard output, where run_program collects it.
  const auto text = quirelet::testing::run_program({"/usr/bin/pdftotext", file.string(), "-"});
  std::vector<int> numbers;
  // Page numbers are taken from the drawn text, so they name the original page wherever it ended
  // up.
  const std::regex page(R"(Page (\d+) hello)");
  for (auto it = std::sregex_iterator(text.output.begin(), text.output.end(), page); it != std::sregex_iterator();
       ++it) {
    numbers.push_back(std::stoi((*it)[1]));
  }
  return numbers;
}

// qpdf also exits with a nonzero code for warnings, so a file that it merely repaired doesn't
// pass.
bool qpdf_accepts(const fs::path& file) {
  return quirelet::testing::run_program({"/usr/bin/qpdf", "--check", file.string()}).exit_code == 0;
}

// The current state of an open document written to `file`.
void save_to(ToolSession& session, std::uint64_t id, const fs::path& file) {
  // Takes the bytes straight from the engine, so the check doesn't depend on doc_save. A failed
  // ASSERT leaves this helper but not the test that called it.
  const auto bytes = session.engine.document_bytes(id);
  ASSERT_TRUE(bytes);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
}

// Turns a failed call into an object with the key "error", so success and failure can be read the
// same way. Of a successful result the first item is returned, which must be JSON.
Json call(ToolSession& session, std::string_view tool, const Json& args) {
  const ToolResult result = dispatch_tool(session, tool, args);
  if (!result) return Json{{"error", result.error().text()}};
  return std::get<Json>(result->front());
}

// `pages` letter pages where the listed pages carry a top-level bookmark with the given title.
std::string bookmarked_pages(int pages, const std::vector<std::pair<int, std::string>>& marks) {
  // References are written as fixed numbers, so objects must be added in exactly this order:
  // catalog 1, page tree 2, font 3, then a page and its content in turn, then the outline root and
  // its items. With five pages the pages are 4, 6, 8, 10 and 12, the root is 14 and the first
  // bookmark 15.
  quirelet::testing::PdfBuilder pdf;
  const int root = 4 + 2 * pages;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  pdf.add("<< /Type /Catalog /Pages 2 0 R /Outlines " + std::to_string(root) + " 0 R >>");
  pdf.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < pages; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
            std::to_string(5 + 2 * i) + " 0 R >>");
    pdf.add_stream("", "BT /F1 12 Tf 72 700 Td (Page " + std::to_string(i + 1) + " hello world) Tj ET");
  }
  // The root points to a first and a last item, so `marks` needs at least one entry.
  const int first = root + 1;
  const int last = root + static_cast<int>(marks.size());
  pdf.add("<< /Type /Outlines /First " + std::to_string(first) + " 0 R /Last " + std::to_string(last) + " 0 R /Count " +
          std::to_string(marks.size()) + " >>");
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const int self = first + static_cast<int>(i);
    // The title goes into the PDF string unescaped, so octal escapes work and a lone parenthesis
    // would break it. The target is the page's object: page 3 is 4 + 2 * 2 = 8.
    std::string item = "<< /Title (" + marks[i].second + ") /Parent " + std::to_string(root) + " 0 R /Dest [" +
                       std::to_string(4 + 2 * (marks[i].first - 1)) + " 0 R /Fit]";
    // The first item has no /Prev and the last no /Next, which is how a reader finds the ends of
    // the chain.
    if (self > first) item += " /Prev " + std::to_string(self - 1) + " 0 R";
    if (self < last) item += " /Next " + std::to_string(self + 1) + " 0 R";
    pdf.add(item + " >>");
  }
  return pdf.build("/Root 1 0 R");
}

TEST(PageExtract, OneFileKeepsTheGivenOrderAndOpensByDefault) {
  if (!have_oracles()) GTEST_SKIP() << "pdftotext or qpdf missing";
  fixtures::ScratchFolder folder("extract-one");
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(3), "report.pdf");
  const fs::path out = folder.path() / "x.pdf";
  // With `out` the pages go to a file and no document is opened. The list {3, 1} is an order, not
  // a set.
  const Json written = call(session, "page_extract", {{"doc", 1}, {"pages", {3, 1}}, {"out", out.string()}});
  ASSERT_FALSE(written.contains("error")) << written.dump();
  EXPECT_EQ(written["path"], out.string());
  EXPECT_FALSE(written.contains("document"));
  EXPECT_EQ(written["bytes"], fs::file_size(out));
  EXPECT_EQ(page_numbers_in(out), (std::vector<int>{3, 1}));
  EXPECT_TRUE(qpdf_accepts(out));

  // Without `out` the extract opens as a new document. It has no path and counts as dirty, since
  // it exists nowhere on disk yet.
  const Json opened = call(session, "page_extract", {{"doc", 1}, {"pages", {2}}});
  ASSERT_TRUE(opened.contains("document")) << opened.dump();
  EXPECT_EQ(opened["document"]["name"], "report.pdf (extract)");
  EXPECT_EQ(opened["document"]["pages"], 1);
  EXPECT_EQ(opened["document"]["dirty"], true);
  EXPECT_TRUE(opened["document"]["path"].is_null());
  EXPECT_EQ(session.engine.sessions.front().inspection.pages.size(), 3U);  // the source is untouched
}

TEST(PageExtract, SeparateFilesAreNamedAfterTheDocumentAndPage) {
  if (!have_oracles()) GTEST_SKIP() << "pdftotext or qpdf missing";
  fixtures::ScratchFolder folder("extract-separate");
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(3), "report.pdf");
  // Neither of the two folder levels exists, so the tool has to create both.
  const fs::path dir = folder.path() / "new" / "deeper";
  const Json result =
      call(session, "page_extract", {{"doc", 1}, {"pages", {2, 2, 3}}, {"separate", true}, {"out_dir", dir.string()}});
  ASSERT_FALSE(result.contains("error")) << result.dump();
  const std::string second = (dir / "report-page2.pdf").string();
  // A page listed twice is reported twice under the same path, so three entries stand for two
  // files.
  EXPECT_EQ(result["files"], Json::array({second, second, (dir / "report-page3.pdf").string()}));
  EXPECT_EQ(page_numbers_in(dir / "report-page3.pdf"), (std::vector<int>{3}));
  EXPECT_TRUE(qpdf_accepts(second));
}

TEST(PageExtract, ArgumentErrors) {
  fixtures::ScratchFolder folder("extract-errors");
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(3));
  const std::string out = (folder.path() / "x.pdf").string();
  // Wrong types are refused, not converted: "yes" is no boolean, and 3 as out_dir counts as having
  // none.
  const std::pair<Json, std::string> cases[] = {
      {{{"doc", 1}, {"pages", {1}}, {"separate", true}}, "separate files need out_dir"},
      {{{"doc", 1}, {"pages", {1}}, {"separate", true}, {"out_dir", 3}}, "separate files need out_dir"},
      {{{"doc", 1}, {"pages", {1}}, {"separate", "yes"}}, "separate must be true or false"},
      {{{"doc", 1}, {"pages", {4}}}, "page 4 is out of range: the document has 3 pages"},
      {{{"doc", 1}, {"pages", {0}}}, "page numbers start at 1 (got 0)"},
      {{{"doc", 1}, {"pages", {1}}, {"out", 5}}, "out must be a string"},
  };
  // A call that succeeded has no "error" key, so the lookup gives null and the comparison fails.
  for (const auto& [args, message] : cases) EXPECT_EQ(call(session, "page_extract", args)["error"], message);
  // None of the refused calls may leave a new document open.
  EXPECT_EQ(session.engine.sessions.size(), 1U);
  // `delete` is read after the extract exists, so the file stays.
  EXPECT_EQ(call(session, "page_extract", {{"doc", 1}, {"pages", {1}}, {"out", out}, {"delete", 1}})["error"],
            "delete must be true or false");
  EXPECT_TRUE(fs::exists(out));
}

TEST(PageExtract, DeleteRemovesThePagesAsOneUndoableStep) {
  fixtures::ScratchFolder folder("extract-delete");
  ToolSession session;
  const std::uint64_t id = fixtures::open_in(session, fixtures::letter_pages(3));
  const fs::path out = folder.path() / "x.pdf";
  // The pages are deleted from the open document after the extract is written, and "original"
  // reports what remains of it: one page of three.
  const Json result =
      call(session, "page_extract", {{"doc", 1}, {"pages", {1, 3}}, {"out", out.string()}, {"delete", true}});
  ASSERT_TRUE(result.contains("original")) << result.dump();
  EXPECT_EQ(result["original"]["pages"], 1);
  EXPECT_EQ(result["original"]["dirty"], true);
  // A single undo must bring back both pages, though they weren't adjacent.
  ASSERT_TRUE(session.engine.undo(id));
  EXPECT_EQ(session.engine.find(id)->inspection.pages.size(), 3U);

  // Every page listed: the extract is written, then the deletion is refused and nothing changes.
  fs::remove(out);
  const Json all =
      call(session, "page_extract", {{"doc", 1}, {"pages", {1, 2, 3}}, {"out", out.string()}, {"delete", true}});
  ASSERT_TRUE(all.contains("error"));
  // The earlier file was removed before this call, so its presence shows a new write.
  EXPECT_TRUE(fs::exists(out));
  EXPECT_EQ(session.engine.find(id)->inspection.pages.size(), 3U);
}

TEST(PageInsert, FilePagesGoInAtThePositionInTheGivenOrder) {
  if (!have_oracles()) GTEST_SKIP() << "pdftotext or qpdf missing";
  fixtures::ScratchFolder folder("insert-file");
  folder.write("source.pdf", fixtures::letter_pages(3));
  ToolSession session;
  const std::uint64_t id = fixtures::open_in(session, fixtures::letter_pages(2));
  const std::string source = (folder.path() / "source.pdf").string();
  // `at` is the place the first inserted page takes. At 2 the pages 3 and 1 go between the old
  // pages 1 and 2, which reads 1, 3, 1, 2.
  const Json result = call(session, "page_insert_file", {{"doc", 1}, {"at", 2}, {"path", source}, {"pages", {3, 1}}});
  ASSERT_FALSE(result.contains("error")) << result.dump();
  EXPECT_EQ(result["pages"], 4);
  // The label carries the file name without its folder.
  EXPECT_EQ(session.engine.find(id)->undo.back().label, "Insert pages from source.pdf");
  save_to(session, id, folder.path() / "after.pdf");
  EXPECT_EQ(page_numbers_in(folder.path() / "after.pdf"), (std::vector<int>{1, 3, 1, 2}));

  // One past the last page appends every page of the source.
  EXPECT_EQ(call(session, "page_insert_file", {{"doc", 1}, {"at", 5}, {"path", source}})["pages"], 7);
  // The upper limit is one more than the page count, because the place after the last page is
  // valid: 7 pages allow 1 to 8.
  const std::pair<Json, std::string> errors[] = {
      {{{"doc", 1}, {"at", 0}, {"path", source}}, "at must be between 1 and 8 (the document has 7 pages)"},
      {{{"doc", 1}, {"at", 1}, {"path", source}, {"pages", {0}}}, "page numbers start at 1 (got 0)"},
      {{{"doc", 1}, {"at", 1}, {"path", 7}}, "path must be a string"},
  };
  for (const auto& [args, message] : errors) EXPECT_EQ(call(session, "page_insert_file", args)["error"], message);
  // Only the start is compared, as the reason after the path comes from reading the file.
  const Json missing = call(session, "page_insert_file", {{"doc", 1}, {"at", 1}, {"path", source + ".none"}});
  EXPECT_TRUE(missing["error"].get<std::string>().starts_with(source + ".none: ")) << missing.dump();
  // Two pages, plus two, plus three. The failed calls added none.
  EXPECT_EQ(session.engine.find(id)->inspection.pages.size(), 7U);
}

TEST(PageInsert, BlankPageTakesTheNeighboursDisplayedSize) {
  ToolSession session;
  // Written by hand because the two pages need different sizes, one portrait and one landscape, to
  // tell which neighbour was used.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] >>");
  const std::uint64_t id = fixtures::open_in(session, pdf.build("/Root 1 0 R"));
  // Looks the page up afresh on each call, so the size is that of the document after the latest
  // insert.
  const auto size_of = [&](std::size_t index) {
    const auto& page = session.engine.find(id)->inspection.pages.at(index);
    return std::pair<float, float>{page.width, page.height};
  };
  // At the front, the page that was first gives the size.
  ASSERT_FALSE(call(session, "page_insert_blank", {{"doc", 1}, {"at", 1}}).contains("error"));
  EXPECT_EQ(size_of(0), (std::pair<float, float>{595, 842}));
  EXPECT_EQ(session.engine.find(id)->undo.back().label, "Insert blank page");
  // Three pages exist by now, so 4 appends, and the last page gives the size.
  ASSERT_FALSE(call(session, "page_insert_blank", {{"doc", 1}, {"at", 4}}).contains("error"));
  EXPECT_EQ(size_of(3), (std::pair<float, float>{842, 595}));
  // Width and height are settled separately: the given width is used, at its highest allowed
  // value, and the missing height comes from the neighbour.
  ASSERT_FALSE(call(session, "page_insert_blank", {{"doc", 1}, {"at", 5}, {"width", 14400}}).contains("error"));
  EXPECT_EQ(size_of(4), (std::pair<float, float>{14400, 595}));

  // The first two values lie just outside the limits of 1 and 14400. The string "612" and true are
  // not taken as numbers.
  const std::pair<Json, std::string> errors[] = {
      {{{"doc", 1}, {"at", 1}, {"width", 14400.5}}, "width and height must be between 1 and 14400 points"},
      {{{"doc", 1}, {"at", 1}, {"height", 0.5}}, "width and height must be between 1 and 14400 points"},
      {{{"doc", 1}, {"at", 1}, {"width", "612"}}, "width must be a number"},
      {{{"doc", 1}, {"at", 1}, {"height", true}}, "height must be a number"},
      {{{"doc", 1}, {"at", 0}}, "at must be between 1 and 6 (the document has 5 pages)"},
  };
  for (const auto& [args, message] : errors) EXPECT_EQ(call(session, "page_insert_blank", args)["error"], message);
  EXPECT_EQ(session.engine.find(id)->inspection.pages.size(), 5U);
}

TEST(DocSplit, EveryBeforeAndSizeMakeTheExpectedParts) {
  if (!have_oracles()) GTEST_SKIP() << "pdftotext or qpdf missing";
  fixtures::ScratchFolder folder("split");
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(5), "Report.final.pdf");
  const fs::path dir = folder.path() / "parts";
  // Five pages by twos make 1 to 2, 3 to 4 and 5 alone. The names drop just the last extension, so
  // "Report.final" stays whole.
  const Json every = call(session, "doc_split", {{"doc", 1}, {"every", 2}, {"out_dir", dir.string()}});
  ASSERT_FALSE(every.contains("error")) << every.dump();
  ASSERT_EQ(every["files"].size(), 3U);
  EXPECT_EQ(every["files"][2],
            Json({{"first_page", 5}, {"last_page", 5}, {"path", (dir / "Report.final-part3.pdf").string()}}));
  EXPECT_EQ(page_numbers_in(dir / "Report.final-part2.pdf"), (std::vector<int>{3, 4}));
  EXPECT_TRUE(qpdf_accepts(dir / "Report.final-part1.pdf"));

  // A cut before page 1 would make an empty part and page 9 doesn't exist. Both are ignored, which
  // leaves one file with all five pages.
  const Json before = call(session, "doc_split", {{"doc", 1}, {"before", {1, 9}}, {"out_dir", dir.string()}});
  ASSERT_EQ(before["files"].size(), 1U) << before.dump();
  EXPECT_EQ(before["files"][0]["last_page"], 5);

  // A limit below every page's size gives one part per page.
  const Json tiny = call(session, "doc_split", {{"doc", 1}, {"max_mb", 0.0001}, {"out_dir", dir.string()}});
  // A part holds at least one page, even when that page alone is over the limit.
  EXPECT_EQ(tiny["files"].size(), 5U) << tiny.dump();
  // Far beyond what an integer byte count can hold, this limit must still act as a very large one
  // and not wrap round.
  const Json huge = call(session, "doc_split", {{"doc", 1}, {"max_mb", 1e300}, {"out_dir", dir.string()}});
  EXPECT_EQ(huge["files"].size(), 1U) << huge.dump();
}

TEST(DocSplit, BookmarksNameTheirParts) {
  fixtures::ScratchFolder folder("split-bookmarks");
  ToolSession session;
  // The doubled backslash puts \374 into the PDF, its octal escape for the letter u with two dots.
  fixtures::open_in(session, bookmarked_pages(5, {{3, "Q1/Q2: Sales"}, {5, "Ende \\374"}}), "book.pdf");
  const Json result =
      call(session, "doc_split", {{"doc", 1}, {"bookmarks", true}, {"out_dir", folder.path().string()}});
  ASSERT_FALSE(result.contains("error")) << result.dump();
  // Bookmarks on pages 3 and 5 cut the document into 1 to 2, 3 to 4 and 5. No bookmark starts the
  // first part, so it is named by its number.
  ASSERT_EQ(result["files"].size(), 3U);
  EXPECT_EQ(result["files"][0]["path"], (folder.path() / "book-part1.pdf").string());
  // "/" and ":" are not allowed in a title of a file name; the space is.
  EXPECT_EQ(result["files"][1]["path"], (folder.path() / "book-Q1_Q2_ Sales.pdf").string());
  // The title must be decoded from the PDF string and written to the file name as UTF-8.
  EXPECT_EQ(result["files"][2]["path"], (folder.path() / "book-Ende \u00fc.pdf").string());
}

TEST(DocSplit, ArgumentErrors) {
  fixtures::ScratchFolder folder("split-errors");
  ToolSession session;
  fixtures::open_in(session, fixtures::letter_pages(3));
  const std::string dir = folder.path().string();
  // Shared by the case with two ways of splitting and the case with none.
  const std::string one =
      "pass exactly one of every (pages per file), before (page numbers), bookmarks: true, or max_mb";
  const std::pair<Json, std::string> cases[] = {
      {{{"doc", 1}, {"every", 0}, {"out_dir", dir}}, "every must be a positive page count"},
      {{{"doc", 1}, {"every", 2.5}, {"out_dir", dir}}, "every must be an integer"},
      {{{"doc", 1}, {"every", 2}, {"bookmarks", true}, {"out_dir", dir}}, one},
      {{{"doc", 1}, {"out_dir", dir}}, one},
      {{{"doc", 1}, {"before", {0}}, {"out_dir", dir}}, "page numbers start at 1 (got 0)"},
      {{{"doc", 1}, {"max_mb", 0}, {"out_dir", dir}}, "max_mb must be positive"},
      {{{"doc", 1}, {"max_mb", -1}, {"out_dir", dir}}, "max_mb must be positive"},
      {{{"doc", 1}, {"max_mb", "1"}, {"out_dir", dir}}, "max_mb must be a number"},
      {{{"doc", 1}, {"bookmarks", 1}, {"out_dir", dir}}, "bookmarks must be true or false"},
      {{{"doc", 1}, {"bookmarks", true}, {"out_dir", dir}}, "the document has no top-level bookmarks"},
      {{{"doc", 1}, {"every", 1}, {"out_dir", 4}}, "out_dir must be a string"},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(call(session, "doc_split", args)["error"], message);
  // The arguments are refused before anything is written to the folder.
  EXPECT_TRUE(fs::is_empty(folder.path()));
  // Accepted combinations.
  EXPECT_EQ(
      call(session, "doc_split", {{"doc", 1}, {"every", 2}, {"bookmarks", false}, {"out_dir", dir}})["files"].size(),
      2U);
  // Null counts as not given, just as bookmarks: false does in the call above, so max_mb is the
  // one choice left. Three small pages fit in a single file.
  EXPECT_EQ(
      call(session, "doc_split", {{"doc", 1}, {"every", nullptr}, {"max_mb", 100}, {"out_dir", dir}})["files"].size(),
      1U);
}

TEST(DocCombine, JoinsFilesWithTheirRanges) {
  if (!have_oracles()) GTEST_SKIP() << "pdftotext or qpdf missing";
  fixtures::ScratchFolder folder("combine");
  folder.write("a.pdf", fixtures::letter_pages(2));
  folder.write("b.pdf", fixtures::letter_pages(4));
  ToolSession session;
  const std::string a = (folder.path() / "a.pdf").string();
  const std::string b = (folder.path() / "b.pdf").string();
  const fs::path out = folder.path() / "both.pdf";
  // A null range takes the whole file. The range "4, 2-3" keeps its order and may have a blank
  // after the comma, so the result reads 1, 2, 4, 2, 3.
  const Json written =
      call(session, "doc_combine", {{"paths", {a, b}}, {"pages", {nullptr, "4, 2-3"}}, {"out", out.string()}});
  ASSERT_FALSE(written.contains("error")) << written.dump();
  EXPECT_FALSE(written.contains("document"));
  EXPECT_EQ(page_numbers_in(out), (std::vector<int>{1, 2, 4, 2, 3}));
  EXPECT_TRUE(qpdf_accepts(out));
  // Combining to a file leaves neither the sources nor the result open.
  EXPECT_TRUE(session.engine.sessions.empty());

  // Without `out` the result opens as an unsaved document, and null for all passwords is the same
  // as leaving them out. No ranges means all pages: 2 + 4 = 6.
  const Json opened = call(session, "doc_combine", {{"paths", {a, b}}, {"passwords", nullptr}});
  ASSERT_TRUE(opened.contains("document")) << opened.dump();
  EXPECT_EQ(opened["document"]["name"], "Combined");
  EXPECT_EQ(opened["document"]["pages"], 6);
  EXPECT_EQ(opened["document"]["dirty"], true);
  EXPECT_FALSE(opened.contains("path"));
  EXPECT_TRUE(call(session, "doc_combine", {{"paths", {a, b}}, {"open", false}}).contains("bytes"));
  // The one session is from the call before. With open set to false no second document appears.
  EXPECT_EQ(session.engine.sessions.size(), 1U);
}

TEST(DocCombine, ArgumentAndInputErrors) {
  fixtures::ScratchFolder folder("combine-errors");
  folder.write("a.pdf", fixtures::letter_pages(2));
  folder.write("notes.txt", "not a pdf");
  ToolSession session;
  const std::string a = (folder.path() / "a.pdf").string();
  const std::string missing = (folder.path() / "none.pdf").string();
  // Lists must match the paths entry by entry, null included. A message about the list counts from
  // 0, as in pages[0], while one about a range names the file without its extension.
  const std::pair<Json, std::string> cases[] = {
      {{{"paths", {a}}}, "combine needs at least two files"},
      {{{"paths", {a, a}}, {"pages", {nullptr}}}, "pages must list a range (or null) for each path"},
      {{{"paths", {a, a}}, {"pages", "1"}}, "pages must list a range (or null) for each path"},
      {{{"paths", {a, a}}, {"pages", {1, nullptr}}}, "pages[0] must be a range string or null"},
      {{{"paths", {a, a}}, {"passwords", {nullptr, 5}}}, "passwords must list a password (or null) for each path"},
      {{{"paths", {a, a}}, {"pages", {nullptr, "3"}}}, "a: page 3 is out of range (1\u20132)"},
      {{{"paths", {a, a}}, {"pages", {"x", nullptr}}}, "a: x is not a page number or label"},
      {{{"paths", {a, 1}}}, "paths must be an array of strings"},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(call(session, "doc_combine", args)["error"], message);
  // A file that can't be read is named by its full path. One that was read but isn't a PDF is
  // named by its short name, as the next call shows.
  const Json unreadable = call(session, "doc_combine", {{"paths", {a, missing}}});
  EXPECT_TRUE(unreadable["error"].get<std::string>().starts_with(missing + ": ")) << unreadable.dump();
  const Json not_pdf = call(session, "doc_combine", {{"paths", {a, (folder.path() / "notes.txt").string()}}});
  EXPECT_TRUE(not_pdf["error"].get<std::string>().starts_with("couldn't use notes: ")) << not_pdf.dump();
  // One bad input stops the whole call, so no partly combined document is left open.
  EXPECT_TRUE(session.engine.sessions.empty());
}

}  // namespace
}  // namespace quirelet::automation
