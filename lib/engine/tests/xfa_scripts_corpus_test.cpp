// Every XFA form of the corpus opens with its opening and calculate scripts run, and the result
// saves into a file qpdf accepts; pressing its buttons runs their click scripts and keeps the
// document whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/script_host.hpp"
#include "quirelet/forms/collect_fields.hpp"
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
    if (!session.document || !session.script_state) continue;
    ++scripted;
    for (const auto* list : {&session.script_outcome.notices, &session.script_outcome.messages}) {
      for (const std::string& message : *list) EXPECT_FALSE(is_write_back_failure(message)) << message;
    }
    const auto saved = engine.save_rewritten(*id);
    ASSERT_TRUE(saved) << saved.error().describe();
    if (quirelet::testing::qpdf_available()) {
      const auto checked = quirelet::testing::run_qpdf("--check", saved->span(), quirelet::testing::QpdfOutput::None);
      EXPECT_EQ(checked.exit_code, 0) << checked.messages;
    }
  }
  EXPECT_GT(scripted, 0u);
}

TEST(XfaScriptsCorpus, PressedButtonsRunTheirClickScripts) {
  QUIRELET_REQUIRE_CORPUS();
  // A few buttons per form: each press lays a dynamic form out again.
  constexpr std::size_t kButtonsPerForm = 4;
  const fs::path corpus = *quirelet::testing::corpus_dir();
  std::size_t pressed = 0;
  std::size_t clicked = 0;
  for (const fs::path& file : quirelet::testing::corpus_pdfs()) {
    const std::string relative = fs::relative(file, corpus).generic_string();
    if (!relative.starts_with("xfa/")) continue;
    SCOPED_TRACE(relative);
    Engine engine;
    const auto id = engine.open_bytes(file.filename().string(), base::SharedBytes(quirelet::testing::read_file(file)),
                                      std::nullopt);
    if (!id || !engine.find(*id)->document || !engine.find(*id)->script_state) continue;
    std::vector<std::string> buttons;
    for (const forms::FormField& field : forms::collect_fields(*engine.find(*id)->document))
      if (field.kind == forms::FieldKind::PushButton && buttons.size() < kButtonsPerForm) buttons.push_back(field.name);
    for (const std::string& button : buttons) {
      SCOPED_TRACE(button);
      // The text given runs only where the button has no click script of its own, and it changes
      // nothing, so a new undo step shows the form's own click script ran.
      const std::size_t steps = engine.find(*id)->undo.size();
      const auto run = run_document_javascript(engine, *id, "1", button);
      if (!run) {
        EXPECT_FALSE(run.error().describe().empty());
        continue;
      }
      ++pressed;
      ASSERT_TRUE(engine.find(*id)->document);
      if (engine.find(*id)->undo.size() > steps) ++clicked;
    }
    if (!buttons.empty()) {
      const auto saved = engine.save_rewritten(*id);
      ASSERT_TRUE(saved) << saved.error().describe();
      if (quirelet::testing::qpdf_available()) {
        const auto checked = quirelet::testing::run_qpdf("--check", saved->span(), quirelet::testing::QpdfOutput::None);
        EXPECT_EQ(checked.exit_code, 0) << checked.messages;
      }
    }
  }
  EXPECT_GT(pressed, 0u);
  EXPECT_GT(clicked, 0u);
}

}  // namespace
}  // namespace quirelet::engine
