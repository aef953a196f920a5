// Page operations on real files through the session edit: every result passes qpdf's check with
// the page count the operations make, and undoing every step gives back the opened file while
// redoing them gives back the edited bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

namespace fs = std::filesystem;
using Op = EditOperation;

// The total over three folders, so each gives at most 6 / 3 = 2 files. A changed value should stay
// a multiple of three.
constexpr std::size_t kFiles = 6;
constexpr std::uintmax_t kMaxSize = 4 << 20;

// Dereferences the corpus folder without testing it, so the test calls this only after
// QUIRELET_REQUIRE_CORPUS.
std::vector<fs::path> corpus_sample() {
  std::vector<fs::path> picked;
  const fs::path corpus = *quirelet::testing::corpus_dir();
  for (const char* folder : {"text/", "annots/", "structure/"}) {
    std::size_t from_folder = 0;
    for (const fs::path& file : quirelet::testing::corpus_pdfs()) {
      if (!fs::relative(file, corpus).generic_string().starts_with(folder)) continue;
      // Files over 4 MiB do not use up the folder's share; the next smaller one takes the place.
      if (fs::file_size(file) > kMaxSize || from_folder == kFiles / 3) continue;
      picked.push_back(file);
      ++from_folder;
    }
  }
  return picked;
}

// Any exit code but 0 gives -1, which no expected page count equals, so a failed run shows up as a
// mismatch.
int qpdf_page_count(const base::SharedBytes& bytes) {
  const auto run = quirelet::testing::run_qpdf("--show-npages", bytes.span(), quirelet::testing::QpdfOutput::None);
  return run.exit_code == 0 ? std::stoi(run.messages) : -1;
}

TEST(SessionOrganizeCorpus, PageOperationsSaveCleanlyAndUndoAndRedoRestoreTheStates) {
  QUIRELET_REQUIRE_CORPUS();
  QUIRELET_REQUIRE_QPDF();
  std::size_t edited_files = 0;
  for (const fs::path& file : corpus_sample()) {
    SCOPED_TRACE(file.string());
    const base::SharedBytes bytes(quirelet::testing::read_file(file));
    Engine engine;
    engine.clock = [] { return std::uint64_t{1700000000}; };
    const auto id = engine.open_bytes(file.filename().string(), bytes, std::nullopt);
    ASSERT_TRUE(id) << id.error().describe();
    if (!engine.find(*id)->document) continue;
    const std::uint64_t pages = engine.find(*id)->inspection.pages.size();
    // The edits name page index 1 and treat the first and last page as two, so a single page is
    // not enough.
    if (pages < 2) continue;
    ++edited_files;

    // Counted for n pages: the duplicate makes n + 1, the blank page n + 2, the deletion n + 1 and
    // the inserted page n + 2. Index n is therefore the last page but one when it is deleted.
    const std::vector<Op> edits{
        Op::RotatePages{{0, pages - 1}, 90},
        Op::MovePages{{0}, pages},
        Op::DuplicatePages{{1}},
        Op::InsertBlankPage{0, {}},
        Op::DeletePages{{pages}},
        Op::SetPageLabels{"p", 0, 1, 1, 2},
        Op::InsertPagesFromFile{"self.pdf", PageList{0}, bytes, 1},
    };
    for (const Op& edit : edits) {
      const auto applied = apply_session_edit(engine, *id, edit);
      ASSERT_TRUE(applied) << applied.error().describe();
    }
    const auto expected_pages = static_cast<int>(pages + 2);
    const base::SharedBytes edited = engine.document_bytes(*id).value();
    const auto checked = quirelet::testing::run_qpdf("--check", edited.span(), quirelet::testing::QpdfOutput::None);
    // qpdf exits with 2 for errors and 3 for warnings; warnings are let through, since real files
    // may bring their own.
    EXPECT_NE(checked.exit_code, 2) << checked.messages;
    EXPECT_EQ(qpdf_page_count(edited), expected_pages);
    EXPECT_EQ(engine.find(*id)->inspection.pages.size(), pages + 2);
    // Prefix p and the roman numeral for 1. The page inserted last goes in at index 1, so it
    // leaves this first page in place.
    EXPECT_EQ(engine.find(*id)->inspection.pages[0].label, "pi");

    for (std::size_t i = 0; i < edits.size(); ++i) ASSERT_TRUE(engine.undo(*id));
    // The very block that was opened comes back, not a file written anew with equal content.
    EXPECT_TRUE(engine.document_bytes(*id).value().same_block(bytes));
    EXPECT_EQ(engine.find(*id)->inspection.pages.size(), pages);
    // The handed-back bytes alone would not show objects left changed under a cleared flag: a
    // full rewrite writes every object the undone state holds, and must match a fresh open's.
    Engine fresh;
    // Both engines need the same clock, or a time written into the files could make them differ.
    fresh.clock = engine.clock;
    const auto fresh_id = fresh.open_bytes(file.filename().string(), bytes, std::nullopt);
    ASSERT_TRUE(fresh_id);
    const auto undone_rewrite = engine.save_rewritten(*id);
    const auto fresh_rewrite = fresh.save_rewritten(*fresh_id);
    ASSERT_TRUE(undone_rewrite && fresh_rewrite);
    EXPECT_TRUE(std::ranges::equal(undone_rewrite->span(), fresh_rewrite->span()));
    for (std::size_t i = 0; i < edits.size(); ++i) ASSERT_TRUE(engine.redo(*id));
    EXPECT_TRUE(std::ranges::equal(engine.document_bytes(*id).value().span(), edited.span()));
  }
  // Files that can't be edited or are too short are skipped above, so this keeps the test from
  // passing with hardly any work done.
  EXPECT_GE(edited_files, 3u);
}

}  // namespace
}  // namespace quirelet::engine
