// Combining, splitting and extracting real files: qpdf must accept every file written and count
// the pages the tools promised.
#include <gtest/gtest.h>
#include <unistd.h>

#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::automation {
namespace {

namespace fs = std::filesystem;

// Joins both checks in one number: a file that qpdf rejects, even with just a warning, gives -1,
// which equals no expected page count.
int qpdf_pages(const fs::path& file) {
  if (quirelet::testing::run_program({"/usr/bin/qpdf", "--check", file.string()}).exit_code == 0) {
    const auto shown = quirelet::testing::run_program({"/usr/bin/qpdf", "--show-npages", file.string()});
    if (shown.exit_code == 0) return std::stoi(shown.output);
  }
  return -1;
}

// Puts a failure under the key "error", so callers can test for it with contains. Of a successful
// result it returns the first item, which must be JSON.
Json call(ToolSession& session, std::string_view tool, const Json& args) {
  const ToolResult result = dispatch_tool(session, tool, args);
  if (!result) return Json{{"error", result.error().text()}};
  return std::get<Json>(result->front());
}

TEST(PageAssemblyCorpus, WrittenFilesHoldThePagesQpdfCounts) {
  QUIRELET_REQUIRE_CORPUS();
  if (!fs::exists("/usr/bin/qpdf")) GTEST_SKIP() << "qpdf missing";
  // The process id keeps runs at the same time out of each other's folder.
  const fs::path out = fs::temp_directory_path() / ("quirelet-page-assembly-" + std::to_string(::getpid()));
  int checked = 0;
  for (const auto& file : quirelet::testing::corpus_pdfs()) {
    const std::string folder = file.parent_path().filename().string();
    if (folder == "damaged" || folder == "encrypted" || folder == "large") continue;
    if (checked >= 12) break;
    const int pages = qpdf_pages(file);
    if (pages < 1) continue;
    SCOPED_TRACE(file.string());
    // Clears the previous document's output so that an old file can't be counted as new. The tools
    // create the folder again when they write.
    fs::remove_all(out);
    ToolSession session;
    const Json opened = call(session, "doc_open", {{"path", file.string()}});
    // Documents that can't be opened or edited are passed over and don't count towards the limit.
    if (opened.contains("error") || !opened["editable"].get<bool>()) continue;
    ++checked;
    ASSERT_EQ(opened["pages"], pages);

    // The same file is given twice, so the result must have exactly double the pages.
    const Json combined =
        call(session, "doc_combine", {{"paths", {file.string(), file.string()}}, {"out", (out / "both.pdf").string()}});
    ASSERT_FALSE(combined.contains("error")) << combined.dump();
    EXPECT_EQ(qpdf_pages(out / "both.pdf"), 2 * pages);

    const Json split = call(session, "doc_split", {{"doc", 1}, {"every", 2}, {"out_dir", (out / "parts").string()}});
    ASSERT_FALSE(split.contains("error")) << split.dump();
    // Rounds up, as an odd last page gets its own file: 5 pages make (5 + 1) / 2 = 3 parts.
    ASSERT_EQ(split["files"].size(), static_cast<std::size_t>((pages + 1) / 2));
    for (const Json& part : split["files"]) {
      // Both ends belong to the part, hence the + 1: pages 3 to 4 are two pages.
      EXPECT_EQ(qpdf_pages(part["path"].get<std::string>()),
                part["last_page"].get<int>() - part["first_page"].get<int>() + 1);
    }

    // Asks for the last page and then the first. In a one-page document that is page 1 twice, and
    // two pages are still expected.
    const Json extract =
        call(session, "page_extract", {{"doc", 1}, {"pages", {pages, 1}}, {"out", (out / "x.pdf").string()}});
    ASSERT_FALSE(extract.contains("error")) << extract.dump();
    EXPECT_EQ(qpdf_pages(out / "x.pdf"), 2);
  }
  fs::remove_all(out);
  if (checked == 0) GTEST_SKIP() << "no editable corpus file";
}

}  // namespace
}  // namespace quirelet::automation
