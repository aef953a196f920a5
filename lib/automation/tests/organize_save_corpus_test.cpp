// Real files edited through the tools and saved both ways: qpdf must accept every output, and
// pdfinfo must see the page count and the rotations the edits asked for, in the new page order.
#include <gtest/gtest.h>

#include <sstream>

#include "fixtures.hpp"

namespace quirelet::automation {
namespace {

// Gives one rotation per page, in page order. The high last page makes pdfinfo report the whole
// file, and if it fails no line matches and the result is empty.
std::vector<int> page_rotations(const std::filesystem::path& file) {
  const auto shown = quirelet::testing::run_program({"/usr/bin/pdfinfo", "-f", "1", "-l", "100000", file.string()});
  std::vector<int> rotations;
  std::istringstream lines(shown.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t rot = line.find(" rot: ");
    // The blank in "Page " keeps out the "Pages:" summary line. The offset 6 is the length of "
    // rot: ", and stoi skips the padding before the number.
    if (line.rfind("Page ", 0) == 0 && rot != std::string::npos) rotations.push_back(std::stoi(line.substr(rot + 6)));
  }
  return rotations;
}

TEST(OrganizeSaveCorpus, EditedFilesPassQpdfAndKeepOrderAndRotation) {
  QUIRELET_REQUIRE_CORPUS();
  if (!std::filesystem::exists("/usr/bin/pdfinfo") || !std::filesystem::exists("/usr/bin/qpdf")) {
    GTEST_SKIP() << "pdfinfo or qpdf missing";
  }
  const fixtures::ScratchFolder scratch("organize-save-corpus");
  int edited = 0;
  for (const auto& file : quirelet::testing::corpus_pdfs()) {
    const std::string folder = file.parent_path().filename().string();
    if (folder == "damaged" || folder == "encrypted" || folder == "large") continue;
    // Counts files that were really edited, so skipped ones don't use up the limit of 12.
    if (edited >= 12) break;
    // A file that qpdf already rejects would fail the checks after saving whatever the edit did.
    if (quirelet::testing::run_program({"/usr/bin/qpdf", "--check", file.string()}).exit_code != 0) continue;
    std::vector<int> expected = page_rotations(file);
    // Moving the last page to the front changes nothing in a one-page file. An empty list from a
    // failed pdfinfo is skipped here too.
    if (expected.size() < 2 || expected.size() > 200) continue;
    SCOPED_TRACE(file.string());
    const std::filesystem::path copy = scratch.path() / "in-place.pdf";
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    // The corpus is read-only and a copy keeps its mode: the save in place needs a writable file.
    std::filesystem::permissions(copy, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    // A new session for each file makes the opened document number 1, which the calls below rely
    // on.
    ToolSession session;
    ASSERT_TRUE(fixtures::call(session, "doc_open", Json{{"path", copy.string()}}.dump()).is_object());
    const Json rotated = fixtures::call(session, "page_rotate", R"({"doc": 1, "degrees": 90, "pages": [1]})");
    if (!rotated.is_object()) continue;  // a document whose permissions forbid page changes
    ++edited;
    // Rotation adds to what the page had and wraps at 360: 270 becomes 0.
    expected[0] = (expected[0] + 90) % 360;
    const std::size_t last = expected.size();
    // The expected list mirrors both edits: {0, 0, 180} becomes {90, 0, 180} by the rotation and
    // {180, 90, 0} by the move.
    ASSERT_TRUE(
        fixtures::call(session, "page_move", Json{{"doc", 1}, {"pages", {last}}, {"to", 1}}.dump()).is_object());
    expected.insert(expected.begin(), expected.back());
    expected.pop_back();

    // Without a path the save goes back to the opened file and must be incremental.
    const Json in_place = fixtures::call(session, "doc_save", R"({"doc": 1})");
    ASSERT_TRUE(in_place.is_object()) << in_place;
    EXPECT_EQ(in_place["incremental"], true);
    EXPECT_EQ(quirelet::testing::run_program({"/usr/bin/qpdf", "--check", copy.string()}).exit_code, 0);
    EXPECT_EQ(page_rotations(copy), expected);

    const std::filesystem::path rewritten = scratch.path() / "full.pdf";
    // The same edited document, given another path, has to be written out in full.
    const Json full = fixtures::call(session, "doc_save", Json{{"doc", 1}, {"path", rewritten.string()}}.dump());
    // A refusal comes back as a string. The one accepted reason is a signature, which a full
    // rewrite would invalidate.
    if (!full.is_object()) {
      EXPECT_NE(full.get<std::string>().find("this document is signed"), std::string::npos) << full;
      continue;
    }
    EXPECT_EQ(full["incremental"], false);
    EXPECT_EQ(quirelet::testing::run_program({"/usr/bin/qpdf", "--check", rewritten.string()}).exit_code, 0);
    EXPECT_EQ(page_rotations(rewritten), expected);
  }
  // Without this the test would pass when the loop skipped each file.
  EXPECT_GT(edited, 0) << "no corpus file could be edited";
}

}  // namespace
}  // namespace quirelet::automation
