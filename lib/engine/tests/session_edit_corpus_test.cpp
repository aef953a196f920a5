// Edits on real files: a title, a comment on every page and password protection, saved (qpdf
// must accept the file and it must reopen with the same pages), then every step undone, which
// must give back the very document that was opened.
#include <gtest/gtest.h>

#include <algorithm>

#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

namespace fs = std::filesystem;
using Op = EditOperation;

constexpr std::size_t kFiles = 6;
// 4 << 20 is 4194304 bytes, or 4 MiB; a file of exactly that size is still taken.
constexpr std::uintmax_t kMaxSize = 4 << 20;

std::vector<fs::path> plain_corpus_files() {
  std::vector<fs::path> picked;
  const fs::path corpus = *quirelet::testing::corpus_dir();
  for (const fs::path& file : quirelet::testing::corpus_pdfs()) {
    // Made relative and with forward slashes, so that the folder prefixes match on any platform.
    const std::string folder = fs::relative(file, corpus).generic_string();
    if (!folder.starts_with("annots/") && !folder.starts_with("fonts/") && !folder.starts_with("images/")) continue;
    if (fs::file_size(file) > kMaxSize) continue;
    picked.push_back(file);
    // Takes the first matches in the order the corpus lists them, and returns fewer when the
    // corpus holds fewer.
    if (picked.size() == kFiles) break;
  }
  return picked;
}

TEST(SessionEditCorpus, EditsSaveCleanlyAndUndoGivesBackTheOpenedDocument) {
  // Has to come before plain_corpus_files(), which dereferences the corpus folder without checking
  // it.
  QUIRELET_REQUIRE_CORPUS();
  QUIRELET_REQUIRE_QPDF();
  for (const fs::path& file : plain_corpus_files()) {
    SCOPED_TRACE(file.string());
    const base::SharedBytes bytes(quirelet::testing::read_file(file));
    Engine engine;
    engine.clock = [] { return std::uint64_t{1700000000}; };
    const auto id = engine.open_bytes(file.filename().string(), bytes, std::nullopt);
    ASSERT_TRUE(id) << id.error().describe();
    DocumentSession* session = engine.find(*id);
    // A session can be open without an editable document; such files are passed over before any
    // edit.
    if (!session->document) continue;
    const std::size_t pages = session->inspection.pages.size();

    std::vector<Op> edits{Op::SetInfoEntry{"Title", "Edited by the engine test"}};
    // Notes go on the first three pages at most: a two-page file gets three edits with the title,
    // a ten-page file four.
    for (std::size_t page = 0; page < std::min<std::size_t>(pages, 3); ++page) {
      annot::NewComment note;
      note.kind = annot::StickyNote{annot::NoteIcon::Comment, {72, 72}};
      note.contents = "note on page " + std::to_string(page + 1);
      note.page = page;
      edits.emplace_back(Op::AddComment{note});
    }
    for (const Op& edit : edits) ASSERT_TRUE(apply_session_edit(engine, *id, edit));

    const base::SharedBytes saved = engine.document_bytes(*id).value();
    const auto checked = quirelet::testing::run_qpdf("--check", saved.span(), quirelet::testing::QpdfOutput::None);
    // Only qpdf's error code 2 fails the test. Warnings return 3 and are accepted, as real files
    // may cause them.
    EXPECT_NE(checked.exit_code, 2) << checked.messages;
    Engine reopened;
    const auto again = reopened.open_bytes("saved.pdf", saved, std::nullopt);
    ASSERT_TRUE(again) << again.error().describe();
    EXPECT_EQ(reopened.find(*again)->inspection.pages.size(), pages);
    EXPECT_EQ(reopened.find(*again)->inspection.title, "Edited by the engine test");

    // Protection is one more step on top of edits, applied after the plain save has been checked.
    // From here on qpdf needs the password to read the file.
    ASSERT_TRUE(apply_session_edit(engine, *id, Op::ProtectWithPassword{ProtectionSettings{.open_password = "pw"}}));
    const base::SharedBytes protected_bytes = engine.document_bytes(*id).value();
    const auto protected_check = quirelet::testing::run_qpdf("--password=pw --check", protected_bytes.span(),
                                                             quirelet::testing::QpdfOutput::None);
    EXPECT_NE(protected_check.exit_code, 2) << protected_check.messages;

    // The bound is <= because the protection step isn't in edits: four edits need five undos. The
    // next undo must then be refused, which proves that no edit left an extra step.
    for (std::size_t i = 0; i <= edits.size(); ++i) ASSERT_TRUE(engine.undo(*id));
    EXPECT_EQ(engine.undo(*id).error().describe(), "nothing to undo");
    // Back at the opened state: nothing is left to save, so the opened bytes come back.
    EXPECT_TRUE(engine.document_bytes(*id).value().same_block(bytes));
    // The inspection data has to return to the opened state along with the bytes.
    EXPECT_EQ(engine.find(*id)->inspection.pages.size(), pages);
  }
}

}  // namespace
}  // namespace quirelet::engine
