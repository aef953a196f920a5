// The action wizard's steps run on real documents: the log lines each step writes, which failures
// stop a run, what an edit step leaves in the document and its history, and the built-in actions.
#include "quirelet/engine/action_steps.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "quirelet/engine/new_documents.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

using Kind = ActionStepKind;

// An engine holding one blank document of US Letter size, 612 by 792 points. Each test makes its
// own, so ids and history never carry over from one test to another.
struct OpenDocument {
  Engine engine;
  std::uint64_t id = 0;

  explicit OpenDocument(std::uint64_t pages) {
    // A fixed time keeps the tests independent of the real clock.
    engine.clock = [] { return std::uint64_t{1700000000}; };
    auto bytes = create_blank_document(engine.clock, pages, 612, 792);
    // EXPECT is used because the ASSERT macros return from the function, which a constructor
    // doesn't allow.
    EXPECT_TRUE(bytes) << bytes.error().describe();
    auto opened = engine.open_bytes("doc.pdf", *bytes, std::nullopt);
    EXPECT_TRUE(opened) << opened.error().describe();
    id = opened.value_or(0);
  }
  // Counts the entries that can be undone. The document must still be open under `id`, since the
  // result of find is used without a check.
  [[nodiscard]] std::size_t history_steps() { return engine.find(id)->undo.size(); }
};

// Extracts the text with the external pdftotext program, which needs a file to read and writes to
// its standard output because of the "-".
std::string text_of_pdf(const base::SharedBytes& bytes) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "action-steps-text.pdf";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the program opens the file.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.span().data()), static_cast<std::streamsize>(bytes.size()));
  const auto run = testing::run_program({"/usr/bin/pdftotext", file.string(), "-"});
  std::filesystem::remove(file);
  return run.output;
}

// Takes each kind to its identifier and back, so an identifier missing from the lookup or shared
// by two kinds fails here.
TEST(ActionSteps, IdentifiersLabelsAndTextsOfEveryKind) {
  for (std::size_t i = 0; i < kActionStepKindCount; ++i) {
    // Works only while the kinds are numbered from zero without gaps up to kActionStepKindCount.
    const auto kind = static_cast<Kind>(i);
    const auto step = action_step_from_id(action_step_id(kind), "t");
    ASSERT_TRUE(step) << action_step_id(kind);
    EXPECT_EQ(step->kind, kind);
    // Text given to a kind that takes none is dropped, not kept in the step.
    EXPECT_EQ(step->text, action_step_takes_text(kind) ? "t" : "");
  }
  EXPECT_EQ(action_step_id(Kind::RunJavascript), "run_javascript");
  EXPECT_EQ(action_step_label(Kind::RunJavascript), "Run a JavaScript");
  EXPECT_EQ(action_step_label(Kind::FlattenFields), "Flatten form fields");
  // The lookup is exact: capitals or a trailing space make an identifier unknown.
  for (const char* unknown : {"", "Set_Title", "set_title ", "ocr"}) EXPECT_FALSE(action_step_from_id(unknown, ""));
}

// Compares the whole list at once, so a missing, repeated or misplaced kind fails. The texts must
// be empty, leaving them for the user to fill in.
TEST(ActionSteps, ANewActionIsOfferedEveryKindOnceTheHeaderBeforeTheFooter) {
  std::vector<Kind> kinds;
  for (const ActionStep& step : default_action_steps()) {
    EXPECT_EQ(step.text, "") << action_step_id(step.kind);
    kinds.push_back(step.kind);
  }
  EXPECT_EQ(kinds,
            (std::vector<Kind>{Kind::RecognizeText, Kind::ReduceFileSize, Kind::RemoveHiddenInformation, Kind::Sanitize,
                               Kind::FlattenComments, Kind::FlattenFields, Kind::AddWatermark, Kind::AddHeader,
                               Kind::AddFooter, Kind::SetTitle, Kind::DetectFormFields, Kind::RunJavascript}));
}

// The order matters beyond this test: others below pick the presets by index, 0 for distribution
// and 2 for page numbers.
TEST(ActionSteps, TheBuiltInActionsInTheirOrder) {
  const auto presets = builtin_action_presets();
  // Has to stop the test on a mismatch, because the loop below uses the presets' count to index
  // `expected`.
  ASSERT_EQ(presets.size(), 5U);
  const std::vector<std::pair<std::string, std::vector<ActionStep>>> expected{
      {"Prepare for Distribution",
       {{Kind::RemoveHiddenInformation, ""}, {Kind::FlattenComments, ""}, {Kind::FlattenFields, ""}}},
      {"Optimize Scanned Documents", {{Kind::RecognizeText, ""}, {Kind::ReduceFileSize, ""}}},
      {"Add Page Numbers", {{Kind::AddFooter, "Page <<1>> of <<n>>"}}},
      {"Mark as Confidential", {{Kind::AddWatermark, "CONFIDENTIAL"}}},
      {"Sanitize Documents", {{Kind::Sanitize, ""}}},
  };
  for (std::size_t i = 0; i < presets.size(); ++i) {
    EXPECT_EQ(presets[i].name, expected[i].first);
    // Stops for the same reason, now for the steps inside one preset.
    ASSERT_EQ(presets[i].steps.size(), expected[i].second.size()) << presets[i].name;
    for (std::size_t s = 0; s < presets[i].steps.size(); ++s) {
      EXPECT_EQ(presets[i].steps[s].kind, expected[i].second[s].kind) << presets[i].name;
      EXPECT_EQ(presets[i].steps[s].text, expected[i].second[s].text) << presets[i].name;
    }
    EXPECT_TRUE(presets[i].built_in);
    EXPECT_FALSE(presets[i].description.empty());
  }
}

// The document is blank, so this also shows that steps with nothing to remove or flatten still
// succeed and write their line.
TEST(ActionSteps, PrepareForDistributionWritesOneLinePerStepAndNeverStops) {
  OpenDocument doc(2);
  std::vector<std::string> log;
  const auto presets = builtin_action_presets();
  for (const ActionStep& step : presets[0].steps) {
    // The result has two layers: the outer one says whether the run may go on, the inner one holds
    // a new document id when the step replaced the document.
    const auto ran = run_action_step(doc.engine, doc.id, step, log);
    ASSERT_TRUE(ran) << ran.error().describe();
    EXPECT_FALSE(*ran);  // the document keeps its id
  }
  ASSERT_EQ(log.size(), 3U);
  // Only the start of each line is checked, as a step may add its outcome after the label.
  EXPECT_TRUE(log[0].starts_with("Remove hidden information")) << log[0];
  EXPECT_TRUE(log[1].starts_with("Flatten comments")) << log[1];
  EXPECT_TRUE(log[2].starts_with("Flatten form fields")) << log[2];
}

// One step must be one undo entry, so that a single undo takes back all of it; the title shows
// both directions.
TEST(ActionSteps, EditStepsAreOneHistoryStepEach) {
  OpenDocument doc(1);
  std::vector<std::string> log;
  ASSERT_TRUE(run_action_step(doc.engine, doc.id, {Kind::SetTitle, "Quarterly"}, log));
  // A step that succeeds with nothing to report logs its bare label.
  EXPECT_EQ(log, std::vector<std::string>{"Set document title"});
  EXPECT_EQ(doc.history_steps(), 1U);
  EXPECT_EQ(doc.engine.find(doc.id)->inspection.title, "Quarterly");
  const auto undone = doc.engine.undo(doc.id);
  ASSERT_TRUE(undone) << undone.error().describe();
  EXPECT_NE(doc.engine.find(doc.id)->inspection.title, "Quarterly");
}

// Checks the tokens in the saved pages and not just in the log: with three pages, "Page <<1>> of
// <<n>>" must read "Page 2 of 3" on the second.
TEST(ActionSteps, AFooterWithPageTokensNumbersEveryPage) {
  if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  OpenDocument doc(3);
  std::vector<std::string> log;
  // Uses the built-in preset's own step, so its footer text is tested along with the numbering.
  ASSERT_TRUE(run_action_step(doc.engine, doc.id, builtin_action_presets()[2].steps[0], log));
  EXPECT_EQ(log, std::vector<std::string>{"Add footer"});
  const auto saved = doc.engine.document_bytes(doc.id);
  ASSERT_TRUE(saved) << saved.error().describe();
  const std::string text = text_of_pdf(*saved);
  for (const char* footer : {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}) {
    EXPECT_NE(text.find(footer), std::string::npos) << footer << " in " << text;
  }
}

// Separates two ways of failing: an edit step puts the failure in the log and lets the run go on,
// while the others return an error that stops it.
TEST(ActionSteps, AnUnknownDocumentIsLoggedByEditStepsAndStopsTheOthers) {
  OpenDocument doc(1);
  // The engine has opened a single document, so this id belongs to none.
  const std::uint64_t unknown = doc.id + 100;
  std::vector<std::string> log;
  ASSERT_TRUE(run_action_step(doc.engine, unknown, {Kind::AddHeader, "H"}, log));
  EXPECT_EQ(log, std::vector<std::string>{"Add header: no such document"});

  const auto recognized = run_action_step(doc.engine, unknown, {Kind::RecognizeText, ""}, log);
  ASSERT_FALSE(recognized);
  EXPECT_TRUE(std::holds_alternative<EngineError::Script>(recognized.error().kind()));
  EXPECT_NE(recognized.error().describe().find("no such document"), std::string::npos) << recognized.error().describe();
  // The text "1" is a valid script, so the JavaScript step can fail only because of the document.
  for (const Kind stopping : {Kind::ReduceFileSize, Kind::RunJavascript}) {
    EXPECT_FALSE(run_action_step(doc.engine, unknown, {stopping, "1"}, log)) << action_step_id(stopping);
  }
  EXPECT_EQ(log.size(), 1U);  // failing steps that stop the run write nothing
  // The detector finds no candidates in a document that is not open, which is no failure.
  ASSERT_TRUE(run_action_step(doc.engine, unknown, {Kind::DetectFormFields, ""}, log));
  // Looks at the last line because the header's failure is still in the log.
  EXPECT_EQ(log.back(), "Detect form fields: 0");
}

// An error inside the script is a logged outcome, unlike the missing document above, which stops
// the run.
TEST(ActionSteps, AScriptErrorIsLoggedAndTheRunGoesOn) {
  OpenDocument doc(1);
  std::vector<std::string> log;
  // A script that works comes first, to show that the bare label is what success looks like.
  ASSERT_TRUE(run_action_step(doc.engine, doc.id, {Kind::RunJavascript, "var x = 1 + 1;"}, log));
  const auto failing = run_action_step(doc.engine, doc.id, {Kind::RunJavascript, "no_such_function();"}, log);
  ASSERT_TRUE(failing) << failing.error().describe();
  ASSERT_EQ(log.size(), 2U);
  EXPECT_EQ(log[0], "Run a JavaScript");
  // The label with its colon and space is 18 characters long, so a longer line must carry some
  // error text.
  EXPECT_TRUE(log[1].starts_with("Run a JavaScript: ") && log[1].size() > 18) << log[1];
}

// The reduced file is opened as a new document and the old one closed, so a caller has to use the
// returned id for the steps that follow.
TEST(ActionSteps, ReducingTheFileSizeReopensTheDocumentUnderANewId) {
  OpenDocument doc(2);
  std::vector<std::string> log;
  const auto ran = run_action_step(doc.engine, doc.id, {Kind::ReduceFileSize, ""}, log);
  ASSERT_TRUE(ran) << ran.error().describe();
  // The inner value must be present here, where the steps that keep their document leave it empty.
  ASSERT_TRUE(*ran);
  EXPECT_NE(**ran, doc.id);
  EXPECT_EQ(doc.engine.find(doc.id), nullptr);
  // Stops the test if the new document isn't open, since the next lines read through the pointer.
  ASSERT_NE(doc.engine.find(**ran), nullptr);
  // The name and the page count must survive the change of id.
  EXPECT_EQ(doc.engine.find(**ran)->display_name, "doc.pdf");
  EXPECT_EQ(doc.engine.find(**ran)->inspection.pages.size(), 2U);
  ASSERT_EQ(log.size(), 1U);
  EXPECT_TRUE(log[0].starts_with("Reduce file size: ")) << log[0];
  // Looks only for the arrow and not for exact figures, which would tie the test to how well the
  // file happens to shrink.
  EXPECT_NE(log[0].find(" \u2192 "), std::string::npos) << log[0];
}

}  // namespace
}  // namespace quirelet::engine
