// doc_save, doc_close and the history tools on real files, with qpdf as the independent reader.
#include <gtest/gtest.h>

#include <sstream>

#include "fixtures.hpp"

namespace quirelet::automation {
namespace {

// Returns the raw bytes as a string, zero bytes included, so that tests can compare prefixes and
// sizes directly.
std::string file_text(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = quirelet::testing::read_file(path);
  return {bytes.begin(), bytes.end()};
}

bool have_oracles() {
  return std::filesystem::exists("/usr/bin/qpdf") && std::filesystem::exists("/usr/bin/pdfinfo");
}

// pdfinfo's view of the rotation of each page, in order.
std::vector<int> page_rotations(const std::filesystem::path& file) {
  // The page range makes pdfinfo print a line for each page; the files here stay far below 99
  // pages.
  const auto shown = quirelet::testing::run_program({"/usr/bin/pdfinfo", "-f", "1", "-l", "99", file.string()});
  std::vector<int> rotations;
  std::istringstream lines(shown.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t rot = line.find(" rot: ");
    // Takes lines such as "Page    2 rot:  90". The prefix test ends in a space, which keeps the
    // "Pages:" line out, and " rot: " is 6 characters long, so the number starts after it; stoi
    // skips further spaces.
    if (line.rfind("Page ", 0) == 0 && rot != std::string::npos) rotations.push_back(std::stoi(line.substr(rot + 6)));
  }
  return rotations;
}

// Returns qpdf's exit code, which is 0 when the check finds neither errors nor warnings.
int qpdf_check(const std::filesystem::path& file) {
  return quirelet::testing::run_program({"/usr/bin/qpdf", "--check", file.string()}).exit_code;
}

// Each test starts with the three-page a.pdf open as document 1, so the next document a test opens
// gets id 2. original_ keeps the bytes from before any save, as the measure for what a save kept
// or replaced.
class SaveTools : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.write("a.pdf", fixtures::letter_pages(3));
    session_.root = folder_.path();
    original_ = file_text(folder_.path() / "a.pdf");
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on id 1.
    ASSERT_EQ(fixtures::call(session_, "doc_open", R"({"path": "a.pdf"})")["doc"], 1);
  }
  std::string read(const std::string& name) const { return file_text(folder_.path() / name); }

  // Declared before the session, so it is destroyed after it.
  fixtures::ScratchFolder folder_{"save-tools"};
  ToolSession session_;
  std::string original_;
};

TEST_F(SaveTools, InPlaceIsIncrementalAndElsewhereIsFull) {
  if (!have_oracles()) GTEST_SKIP() << "qpdf or pdfinfo missing";
  const Json unchanged = fixtures::call(session_, "doc_save", R"({"doc": 1})");
  EXPECT_EQ(unchanged["incremental"], true);
  EXPECT_EQ(read("a.pdf"), original_) << "saving an unchanged document writes the bytes it came from";

  ASSERT_TRUE(fixtures::call(session_, "page_rotate", R"({"doc": 1, "degrees": 90, "pages": [2]})").is_object());
  // Another spelling of the path the document came from. The save must see that it is the same
  // file, or it would write in full and the incremental check below would fail.
  const std::string same_file = folder_.path().string() + "//./a.pdf";
  // Built as Json so that any special character in the folder's path is escaped properly.
  const Json saved = fixtures::call(session_, "doc_save", Json{{"doc", 1}, {"path", same_file}}.dump());
  ASSERT_TRUE(saved.is_object()) << saved;
  EXPECT_EQ(saved["incremental"], true);
  EXPECT_EQ(saved["document"]["dirty"], false);
  const std::string updated = read("a.pdf");
  // The reported count is the size of the whole file, not just of the part that was appended.
  EXPECT_EQ(saved["bytes"], updated.size());
  EXPECT_EQ(updated.substr(0, original_.size()), original_) << "an incremental update keeps the old bytes";
  EXPECT_EQ(qpdf_check(folder_.path() / "a.pdf"), 0);
  // Page numbers in the tools start at 1, so pages [2] turns the middle one of the three.
  EXPECT_EQ(page_rotations(folder_.path() / "a.pdf"), (std::vector<int>{0, 90, 0}));

  const Json copy = fixtures::call(session_, "doc_save", R"({"doc": 1, "path": "b.pdf"})");
  ASSERT_TRUE(copy.is_object()) << copy;
  EXPECT_EQ(copy["incremental"], false);
  EXPECT_EQ(copy["path"], (folder_.path() / "b.pdf").string());
  // After saving elsewhere the document belongs to the new file: b.pdf is now its name and path.
  EXPECT_EQ(copy["document"]["name"], "b.pdf");
  EXPECT_EQ(copy["document"]["path"], (folder_.path() / "b.pdf").string());
  EXPECT_NE(read("b.pdf").substr(0, original_.size()), original_);
  EXPECT_EQ(qpdf_check(folder_.path() / "b.pdf"), 0);
  EXPECT_EQ(page_rotations(folder_.path() / "b.pdf"), (std::vector<int>{0, 90, 0}));

  // Without a path this goes to b.pdf, where the document now lives. An in-place save would be
  // incremental, but full overrides that.
  const Json forced = fixtures::call(session_, "doc_save", R"({"doc": 1, "full": true})");
  EXPECT_EQ(forced["incremental"], false);
  EXPECT_EQ(fixtures::call(session_, "doc_save", R"({"doc": 1, "path": "../out.pdf"})"),
            "error: ../out.pdf is outside the allowed directory " + folder_.path().string());
}

// A file whose cross-reference data is unreadable is rebuilt while loading and can only be
// written anew: saved in place it says so, and qpdf reads the page tree it wrote.
TEST_F(SaveTools, ADamagedFileRewrittenInFullIsNotCalledAnUpdate) {
  if (!have_oracles()) GTEST_SKIP() << "qpdf or pdfinfo missing";
  // Objects are numbered in the order they are added: 1 is the catalog, 2 the page tree and 3 the
  // page, which the references between them rely on.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] >>");  // no /Count
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  std::string damaged = pdf.build("/Root 1 0 R");
  // "startxref\n" is 10 characters long, so this overwrites the first digit of the offset that
  // follows. An offset of 215, for example, would become 915 and no longer lead to the
  // cross-reference table, while the file keeps its length.
  damaged.replace(damaged.rfind("startxref\n") + 10, 1, "9");
  folder_.write("damaged.pdf", damaged);
  ASSERT_EQ(fixtures::call(session_, "doc_open", R"({"path": "damaged.pdf"})")["doc"], 2);
  ASSERT_TRUE(fixtures::call(session_, "page_rotate", R"({"doc": 2, "degrees": 90, "pages": [1]})").is_object());
  const Json saved = fixtures::call(session_, "doc_save", R"({"doc": 2})");
  ASSERT_TRUE(saved.is_object()) << saved;
  EXPECT_EQ(saved["incremental"], false);
  // The old bytes are no longer the start of the file, which they would be after an appended
  // update.
  EXPECT_NE(read("damaged.pdf").substr(0, damaged.size()), damaged);
  EXPECT_EQ(qpdf_check(folder_.path() / "damaged.pdf"), 0);
  EXPECT_EQ(page_rotations(folder_.path() / "damaged.pdf"), (std::vector<int>{90}));
}

// A page the tree no longer reaches (its node is gone from the file, and the page does not say it
// is one) is still what the file shows: a full save writes it, and peers read it back.
TEST_F(SaveTools, AFullSaveKeepsAPageOnlyTheReaderFinds) {
  if (!have_oracles()) GTEST_SKIP() << "qpdf or pdfinfo missing";
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // The page has no /Type, so it can't be recognised by that. Its /Rotate 90 serves as a mark that
  // the test looks for in the saved file.
  pdf.add("<< /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Rotate 90 >>");
  pdf.add_stream("", "0 0 m 10 10 l S");
  std::string file = pdf.build("/Root 1 0 R");
  // Done after the build, so the catalog and the page still refer to object 2, but the node that
  // listed the page is gone.
  quirelet::testing::blank_object(file, 2);
  folder_.write("pageless.pdf", file);
  ASSERT_EQ(fixtures::call(session_, "doc_open", R"({"path": "pageless.pdf"})")["doc"], 2);
  const Json saved = fixtures::call(session_, "doc_save", R"({"doc": 2, "full": true})");
  ASSERT_TRUE(saved.is_object()) << saved;
  EXPECT_EQ(qpdf_check(folder_.path() / "pageless.pdf"), 0);
  // One page turned by 90 shows that the original page was written, not an empty one in its place.
  EXPECT_EQ(page_rotations(folder_.path() / "pageless.pdf"), (std::vector<int>{90}));
}

TEST_F(SaveTools, AFailedSaveLeavesFileAndDocumentAsTheyWere) {
  // The deletion gives the document an unsaved change, so that the test can see it is still dirty
  // after the failed save.
  ASSERT_TRUE(fixtures::call(session_, "page_delete", R"({"doc": 1, "pages": [1]})").is_object());
  // A folder where the file should go: the final rename cannot replace it.
  std::filesystem::create_directories(folder_.path() / "taken.pdf");
  const Json failed = fixtures::call(session_, "doc_save", R"({"doc": 1, "path": "taken.pdf"})");
  ASSERT_TRUE(failed.is_string());
  // A failure comes back as a string that starts with "error: ", a success as an object. Searching
  // backwards from position 0 matches just the start of the text.
  EXPECT_EQ(failed.get<std::string>().rfind("error: ", 0), 0u);
  const Json summary = fixtures::call(session_, "doc_list", "{}")["documents"][0];
  EXPECT_EQ(summary["dirty"], true);
  // The document must not take on the name of a file that was not written.
  EXPECT_EQ(summary["name"], "a.pdf");
  EXPECT_EQ(read("a.pdf"), original_);
  // The failed save must also clean up after itself: no file with the temporary marker in its name
  // may remain in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    EXPECT_EQ(entry.path().filename().string().find("quirelet-tmp"), std::string::npos);
  }
}

TEST_F(SaveTools, CloseRefusesUnsavedChangesUnlessDiscarded) {
  // A null discard_changes counts as not given, and an unchanged document closes without it.
  EXPECT_EQ(fixtures::call(session_, "doc_close", R"({"doc": 1, "discard_changes": null})"),
            Json::parse(R"({"closed": 1})"));
  // Ids are not reused: the same file opened again becomes 2 although 1 has been closed.
  ASSERT_EQ(fixtures::call(session_, "doc_open", R"({"path": "a.pdf"})")["doc"], 2);
  ASSERT_TRUE(fixtures::call(session_, "page_duplicate", R"({"doc": 2, "pages": [1]})").is_object());
  EXPECT_EQ(fixtures::call(session_, "doc_close", R"({"doc": 2})"),
            "error: the document has unsaved changes: save it with doc_save, or pass discard_changes: true");
  // The refused close left the document open.
  EXPECT_EQ(fixtures::call(session_, "doc_list", "{}")["documents"].size(), 1u);
  // Saving under another name also clears the unsaved state, so the same close call now succeeds.
  ASSERT_TRUE(fixtures::call(session_, "doc_save", R"({"doc": 2, "path": "d.pdf"})").is_object());
  EXPECT_EQ(fixtures::call(session_, "doc_close", R"({"doc": 2})"), Json::parse(R"({"closed": 2})"));
  // The three original pages and the duplicate make 4, so the saved file holds the edit.
  ASSERT_EQ(fixtures::call(session_, "doc_open", R"({"path": "d.pdf"})")["pages"], 4);
  ASSERT_TRUE(fixtures::call(session_, "page_delete", R"({"doc": 3, "pages": [4]})").is_object());
  EXPECT_EQ(fixtures::call(session_, "doc_close", R"({"doc": 3, "discard_changes": true})"),
            Json::parse(R"({"closed": 3})"));
  // A closed id is reported like one that does not exist.
  EXPECT_EQ(fixtures::call(session_, "doc_save", R"({"doc": 3})"), "error: no open document with id 3 (see doc_list)");
  EXPECT_EQ(fixtures::call(session_, "doc_list", "{}"), Json::parse(R"({"documents": []})"));
}

TEST_F(SaveTools, NeverSavedDocumentGetsAPathThenSavesInPlace) {
  // This document is opened from bytes in memory. It has a name but no path, so a save without one
  // has no target.
  fixtures::open_in(session_, fixtures::letter_pages(1), "memory.pdf");
  EXPECT_EQ(fixtures::call(session_, "doc_save", R"({"doc": 2})"),
            "error: the document has never been saved: pass a path");
  const Json first = fixtures::call(session_, "doc_save", R"({"doc": 2, "path": "m.pdf", "flatten_fill_sign": true})");
  ASSERT_TRUE(first.is_object()) << first;
  // There is no earlier file to append to, so the first save writes in full. It also gives the
  // document its path, which lets the last call save without one and append.
  EXPECT_EQ(first["incremental"], false);
  EXPECT_EQ(first["document"]["dirty"], false);
  EXPECT_EQ(first["document"]["undo"], nullptr) << "without Fill & Sign marks there is nothing to flatten";
  EXPECT_EQ(fixtures::call(session_, "doc_save", R"({"doc": 2})")["incremental"], true);
}

TEST_F(SaveTools, UndoRedoInfoAndRevisions) {
  ASSERT_TRUE(fixtures::call(session_, "page_rotate", R"({"doc": 1, "degrees": 90, "pages": [1]})").is_object());
  const Json undone = fixtures::call(session_, "edit_undo", R"({"doc": 1})");
  EXPECT_EQ(undone["undone"], "Rotate page");
  // The rotation was the sole edit, so after undoing it nothing is left to undo and its label
  // moves to redo.
  EXPECT_EQ(undone["document"]["undo"], nullptr);
  EXPECT_EQ(undone["document"]["redo"], "Rotate page");
  EXPECT_EQ(fixtures::call(session_, "edit_redo", R"({"doc": 1})")["redone"], "Rotate page");

  const Json info = fixtures::call(session_, "doc_set_info", R"({"doc": 1, "key": "Title", "value": "Report"})");
  // The label is made from the key that was changed, here Title.
  EXPECT_EQ(info["undo"], "Change Title");
  EXPECT_EQ(fixtures::call(session_, "doc_info", R"({"doc": 1})")["document"]["undo"], "Change Title");

  const Json before = fixtures::call(session_, "doc_revisions", R"({"doc": 1})");
  // The rotation and the new title are not in the file yet, so they count as unsaved changes and
  // not as a revision. The one revision ends where the original file ends.
  ASSERT_EQ(before["revisions"].size(), 1u);
  EXPECT_EQ(before["revisions"][0]["end"], original_.size());
  EXPECT_EQ(before["revisions"][0]["bytes"], original_.size());
  EXPECT_EQ(before["revisions"][0]["signed_by"], Json::array());
  EXPECT_EQ(before["unsaved_changes"], true);
  ASSERT_TRUE(fixtures::call(session_, "doc_save", R"({"doc": 1})").is_object());
  const Json after = fixtures::call(session_, "doc_revisions", R"({"doc": 1})");
  // The in-place save appended its changes, which adds a second revision ending at the new file
  // size. The first keeps its place.
  ASSERT_EQ(after["revisions"].size(), 2u);
  EXPECT_EQ(after["revisions"][1]["revision"], 2);
  EXPECT_EQ(after["revisions"][1]["end"], read("a.pdf").size());
  EXPECT_EQ(after["unsaved_changes"], false);

  // Revisions count from 1, and a negative number is answered with the count instead of being
  // taken from the end.
  EXPECT_EQ(fixtures::call(session_, "doc_open_revision", R"({"doc": 1, "revision": -3})"),
            "error: the document has 2 revision(s)");
  // The old revision opens as a document of its own, with id 2 and the revision put before the
  // extension in its name. Its first page has rotation 0 because it holds the bytes from before
  // the rotation was saved.
  const Json first = fixtures::call(session_, "doc_open_revision", R"({"doc": 1, "revision": 1})");
  EXPECT_EQ(first["name"], "a (revision 1).pdf");
  EXPECT_EQ(fixtures::call(session_, "doc_info", R"({"doc": 2})")["pages"][0]["rotation"], 0);
}

}  // namespace
}  // namespace quirelet::automation
