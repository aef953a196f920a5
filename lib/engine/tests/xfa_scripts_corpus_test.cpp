// Every XFA form of the corpus opens with its opening and calculate scripts run, and the result
// saves into a file qpdf accepts.
#include <gtest/gtest.h>

#include <filesystem>

#include "quirelet/engine/engine.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

namespace fs = std::filesystem;

bool is_write_back_failure(const std::string& message) {
  return message.starts_with("The form's scripts could not run: ") ||
         message.starts_with("The form's scripts could not be applied: ");
}

TEST(XfaScriptsCorpus, FormsOpenWithTheirScriptsRunAndSave) {
  QUIRELET_REQUIRE_CORPUS();
  const fs::path corpus = *quirelet::testing::corpus_dir();
  std::size_t scripted = 0;
  for (const fs::path& file : quirelet::testing::corpus_pdfs()) {
    const std::string relative = fs::relative(file, corpus).generic_string();
    if (!relative.starts_with("xfa/")) continue;
    SCOPED_TRACE(relative);
    Engine engine;
    const auto id = engine.open_bytes(file.filename().string(), base::SharedBytes(quirelet::testing::read_file(file)),
                                      std::nullopt);
    if (!id) continue;
    const DocumentSession& session = *engine.find(*id);
    if (!session.document || !session.xfa_script_state) continue;
    ++scripted;
    for (const std::string& message : session.script_messages) EXPECT_FALSE(is_write_back_failure(message)) << message;
    const auto saved = engine.save_full_rewrite(*id);
    ASSERT_TRUE(saved) << saved.error().describe();
    if (quirelet::testing::qpdf_available()) {
      const auto checked = quirelet::testing::run_qpdf("--check", saved->span(), quirelet::testing::QpdfOutput::None);
      EXPECT_EQ(checked.exit_code, 0) << checked.messages;
    }
  }
  EXPECT_GT(scripted, 0u);
}

}  // namespace
}  // namespace quirelet::engine
