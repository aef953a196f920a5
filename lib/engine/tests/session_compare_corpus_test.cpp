// Comparing real text documents with copies changed by our own edits: a deleted page is one
// deletion holding exactly that page's words, a rotated page changes no word, and the report
// file passes qpdf's check and lists the change when pdftotext reads it.
#include <gtest/gtest.h>

#include <fstream>

#include "quirelet/engine/document_compare.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

namespace fs = std::filesystem;

const char* const kDocuments[] = {"text/deb-asymptote_asy-latex.pdf", "text/deb-tl-lang-arabic_fontchart_farsi.pdf",
                                  "text/deb-tl-lang-korean_cjk-ko-doc.pdf", "text/deb-tl-lang-arabic_test_beamer.pdf"};

TEST(SessionCompareCorpus, DeletedAndRotatedPages) {
  QUIRELET_REQUIRE_CORPUS();
  const fs::path corpus = *quirelet::testing::corpus_dir();
  std::size_t compared = 0;
  for (const char* name : kDocuments) {
    const fs::path file = corpus / name;
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(name);
    const base::SharedBytes bytes(quirelet::testing::read_file(file));
    Engine engine;
    engine.clock = [] { return std::uint64_t{1700000000}; };
    const auto old_id = engine.open_bytes("old.pdf", bytes, std::nullopt);
    const auto deleted_id = engine.open_bytes("deleted.pdf", bytes, std::nullopt);
    const auto rotated_id = engine.open_bytes("rotated.pdf", bytes, std::nullopt);
    ASSERT_TRUE(old_id && deleted_id && rotated_id);
    ASSERT_TRUE(apply_session_edit(engine, *deleted_id, EditOperation::DeletePages{{1}}));
    ASSERT_TRUE(apply_session_edit(engine, *rotated_id, EditOperation::RotatePages{{0}, 90}));

    const auto words = document_words(*engine.find(*old_id));
    std::vector<std::string> second_page;
    for (const auto& word : words) {
      if (word.page == 1) second_page.push_back(word.text);
    }
    if (second_page.empty()) continue;

    const auto rotated = compare_session_texts(engine, *old_id, *rotated_id);
    ASSERT_TRUE(rotated);
    EXPECT_TRUE(rotated->changes.empty());

    const auto deleted = compare_session_texts(engine, *old_id, *deleted_id);
    ASSERT_TRUE(deleted);
    ASSERT_EQ(deleted->changes.size(), 1u);
    const compare::TextChange& change = deleted->changes[0];
    EXPECT_EQ(change.kind, compare::ChangeKind::Deleted);
    EXPECT_EQ(deleted->old_word_count - deleted->new_word_count, second_page.size());
    // A run of equal words on both sides of the page break may shift the deleted block, but
    // never its length.
    std::size_t spaces = 0;
    for (const char c : change.old_side.text) spaces += c == ' ';
    EXPECT_LE(change.old_side.page, 2u);
    EXPECT_TRUE(change.new_side.anchored);
    EXPECT_EQ(spaces + 1, second_page.size());

    const auto report = create_compare_report(engine, *old_id, *deleted_id);
    ASSERT_TRUE(report);
    const fs::path written =
        fs::temp_directory_path() / ("quirelet-compare-report-" + std::to_string(::getpid()) + ".pdf");
    std::ofstream(written, std::ios::binary)
        .write(reinterpret_cast<const char*>(report->span().data()), static_cast<std::streamsize>(report->size()));
    EXPECT_EQ(quirelet::testing::run_shell("qpdf --check '" + written.string() + "' > /dev/null 2>&1").exit_code, 0);
    const auto text = quirelet::testing::run_shell("pdftotext '" + written.string() + "' - 2>/dev/null").output;
    EXPECT_NE(text.find("1 changes: 0 replaced, 0 inserted, 1 deleted."), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("Old file: old.pdf"), std::string::npos);
    fs::remove(written);
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

}  // namespace
}  // namespace quirelet::engine
