// Every dynamic XFA form of the corpus with a readable template opens laid out into real pages.
#include <gtest/gtest.h>

#include <filesystem>

#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/xfa/template.hpp"

namespace quirelet::engine {
namespace {

namespace fs = std::filesystem;

TEST(XfaOpenCorpus, DynamicFormsOpenLaidOut) {
  QUIRELET_REQUIRE_CORPUS();
  const fs::path corpus = *quirelet::testing::corpus_dir();
  std::size_t laid_out = 0;
  for (const fs::path& file : quirelet::testing::corpus_pdfs()) {
    const std::string relative = fs::relative(file, corpus).generic_string();
    if (!relative.starts_with("xfa/")) continue;
    SCOPED_TRACE(relative);
    Engine engine;
    const auto id = engine.open_bytes(file.filename().string(), base::SharedBytes(quirelet::testing::read_file(file)),
                                      std::nullopt);
    // Corpus files that do not open are passed over, as this test judges only forms that do.
    if (!id) continue;
    const DocumentSession& session = *engine.find(*id);
    if (!session.inspection.xfa || !*session.inspection.xfa || !session.document) continue;
    // An unreadable template excuses a form from layout. Past this line a missing layout record is
    // a failure, and the last notice is printed to help explain it.
    if (!xfa::read_xfa_template(*session.document)) continue;
    ASSERT_TRUE(session.xfa_layout) << (session.notices.empty() ? "" : session.notices.back());
    // The inspection has to describe the laid-out pages, not the ones the file came with.
    EXPECT_EQ(session.inspection.pages.size(), session.xfa_layout->pages);
    ++laid_out;
  }
  // Without this the test would pass when every file was skipped.
  EXPECT_GT(laid_out, 0u);
}

}  // namespace
}  // namespace quirelet::engine
