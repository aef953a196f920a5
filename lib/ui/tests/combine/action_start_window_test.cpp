// The action wizard as a user meets it in the real window: a modal dialog whose Start asks for
// the files and the results folder and runs the chosen action; own actions made in it are kept
// in the settings record across a restart; in German its texts are German. The file dialogs
// are answered by the scripted dialog answers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string one_page(const std::string& word) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R >> >> /Contents 5 0 R >>");
  pdf.add_stream("", "BT /F1 20 Tf 40 300 Td (" + word + ") Tj ET\n");
  return pdf.build("/Root 1 0 R");
}

class ActionStartWindow : public WindowSession {
 protected:
  void start(const std::map<std::string, std::string>& more = {}) {
    std::map<std::string, std::string> env = {{"QUIRELET_DIALOG_ANSWERS", answers().string()}};
    env.insert(more.begin(), more.end());
    fs::remove(control());
    start_window(env);
  }
  fs::path answers() const { return scratch_.path() / "answers.txt"; }
  void answer(const std::string& line) { std::ofstream(answers(), std::ios::app) << line << "\n"; }
  std::vector<std::string> asked() const {
    std::ifstream in(answers().string() + ".asked");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = scratch_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  void click(const std::string& label) { ok({"click", "label=" + label}); }
  bool shows(const std::string& text) { return !ok({"inspect", "query=" + text})["widgets"].empty(); }
  fs::path storage() const { return scratch_.path() / "xdg" / "Vellumor" / "data" / "storage.json"; }
  void close_window() {
    ASSERT_TRUE(server_->close_windows().has_value());
    const auto ended = window_->wait(std::chrono::seconds(60));
    ASSERT_TRUE(ended.has_value()) << ended.error();
    EXPECT_EQ(*ended, 0);
    window_.reset();
  }
};

TEST_F(ActionStartWindow, StartAsksForFilesAndAFolderThenRunsTheChosenAction) {
  start();
  const fs::path a = write("a.pdf", one_page("Apple"));
  const fs::path b = write("b.pdf", one_page("Banana"));
  fs::create_directories(scratch_.path() / "out");
  command("actions.wizard");
  // The wizard is a modal dialog over the home screen, not a screen of its own.
  json state = ok({"state"});
  EXPECT_EQ(state["dialog"], "ActionWizard");
  EXPECT_EQ(state["home"], true);
  EXPECT_TRUE(shows("1. Remove hidden information"));
  click("Mark as Confidential");
  EXPECT_TRUE(shows("1. Add watermark: CONFIDENTIAL"));
  answer(a.string() + "\t" + b.string());
  answer((scratch_.path() / "out").string());
  click("Start");
  state = state_when(
      [](const json& s) {
        return !s["action_wizard"]["running"].get<bool>() && s["notice"].get<std::string>().ends_with("done");
      },
      "the run never ended");
  EXPECT_EQ(state["notice"], "Mark as Confidential: 2 files done");
  EXPECT_EQ(state["dialog"], nullptr);
  const std::vector<std::string> questions = asked();
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_NE(questions[0].find("Files for Mark as Confidential"), std::string::npos) << questions[0];
  EXPECT_NE(questions[1].find("Choose a folder for the results"), std::string::npos) << questions[1];
  for (const char* name : {"a.pdf", "b.pdf"}) {
    const auto text =
        testing::run_program({"/usr/bin/mutool", "draw", "-F", "txt", (scratch_.path() / "out" / name).string()});
    EXPECT_NE(text.output.find("CONFIDENTIAL"), std::string::npos) << name;
  }

  // Cancelling the file dialog runs nothing and says nothing.
  command("actions.wizard");
  answer("");
  click("Start");
  state = state_when([](const json& s) { return s["file_dialog_open"] == false && s["dialog"].is_null(); },
                     "the cancelled dialog never came back");
  EXPECT_EQ(state["action_wizard"]["running"], false);
  EXPECT_EQ(state["notice"], "Mark as Confidential: 2 files done");
}

TEST_F(ActionStartWindow, APresetPathIsTheResultsFolderWithoutAFolderDialog) {
  start();
  const fs::path a = write("a.pdf", one_page("Apple"));
  const fs::path out = scratch_.path() / "preset-out";
  fs::create_directories(out);
  ok({"set", "key=preset-path", "value=" + json(out.string()).dump()});
  command("actions.wizard");
  click("Mark as Confidential");
  answer(a.string());
  click("Start");
  // Without the preset the folder dialog has no answer left, so the run never starts.
  const json state = state_when(
      [](const json& s) {
        return !s["action_wizard"]["running"].get<bool>() && s["notice"].is_string() &&
               s["notice"].get<std::string>().ends_with("done");
      },
      "the run never ended");
  EXPECT_EQ(state["notice"], "Mark as Confidential: 1 file done");
  // Only the files were asked for; the folder came from the preset.
  const std::vector<std::string> questions = asked();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("Files for Mark as Confidential"), std::string::npos) << questions[0];
  const auto text = testing::run_program({"/usr/bin/mutool", "draw", "-F", "txt", (out / "a.pdf").string()});
  EXPECT_NE(text.output.find("CONFIDENTIAL"), std::string::npos);
}

TEST_F(ActionStartWindow, OwnActionsAreKeptAcrossARestart) {
  start();
  command("actions.wizard");
  click("New Action\u2026");
  click("Action name");
  ok({"type", "text=Stamp drafts"});
  click("Step to add");
  click("Add watermark");
  click("Add Step");
  click("Text of step 1");
  ok({"type", "text=DRAFT"});
  // A step whose text is left empty is saved all the same.
  click("Step to add");
  click("Add header");
  click("Add Step");
  click("Save");
  // Escape closes the modal wizard like its Close button.
  ok({"key", "key=Escape"});
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  close_window();
  auto stored = ui::testing::read_json(storage());
  ASSERT_TRUE(stored.has_value()) << stored.error();
  const json record = json::parse((*stored)["Quirelet"].get<std::string>(), nullptr, false);
  EXPECT_EQ(record["actions"],
            json::parse(R"([{"name": "Stamp drafts", "description": "", "steps": [["add_watermark", "DRAFT"],
                                                                                    ["add_header", ""]]}])"));

  start();
  command("actions.wizard");
  click("Stamp drafts");
  EXPECT_TRUE(shows("1. Add watermark: DRAFT"));
  // A step whose text is empty shows its number and label only, without a colon.
  std::vector<std::string> header_lines;
  const json headers = ok({"inspect", "query=2. Add header"})["widgets"];
  for (const json& w : headers) header_lines.push_back(w.value("label", ""));
  EXPECT_EQ(header_lines, std::vector<std::string>{"2. Add header"});
  EXPECT_TRUE(shows("Edit\u2026"));
  EXPECT_EQ(ok({"state"})["action_wizard"]["own_actions"][0]["name"], "Stamp drafts");
}

TEST_F(ActionStartWindow, InGermanTheWizardSpeaksGerman) {
  fs::create_directories(storage().parent_path());
  std::ofstream(storage()) << json{{"Quirelet", json{{"language", "de"}}.dump()}}.dump();
  start();
  command("actions.distribution");
  for (const char* text : {"Aktionsassistent", "Für Weitergabe vorbereiten", "Starten", "Neue Aktion…"}) {
    EXPECT_TRUE(shows(text)) << text;
  }
  EXPECT_FALSE(shows("Prepare for Distribution"));
  // A built-in action's file dialog still carries its stored English name.
  answer("");
  ok({"click", "label=Starten"});
  state_when([](const json& s) { return s["file_dialog_open"] == false && s["dialog"].is_null(); },
             "the wizard never closed");
  const std::vector<std::string> questions = asked();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("Prepare for Distribution"), std::string::npos) << questions[0];
}

}  // namespace
}  // namespace quirelet::gui
