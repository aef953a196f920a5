// Documents in the window, driven through the control channel by Vellumor-cli ui as a real
// process under the test's own X server: opening a PDF into a tab, the page drawn in it, page
// commands, undo and redo, saving in place and closing with the unsaved-changes question.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>

#include "quirelet/render/render_document.hpp"
#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// One page of 300 x 200 points with coloured areas and a thick diagonal: no fonts, so our own
// renderer and the window draw it from the same bytes alone.
std::string page_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R >>");
  pdf.add_stream("", "0 0 1 rg 20 20 100 80 re f 1 0 0 rg 150 100 120 60 re f 0 g 6 w 10 190 m 290 10 l S\n");
  return pdf.build("/Root 1 0 R");
}

class WindowDocuments : public WindowSession {
 protected:
  void SetUp() override {
    std::ofstream(file(), std::ios::binary) << page_pdf();
    // Every file dialog is cancelled.
    start_window({{"QUIRELET_DIALOG_ANSWERS", (scratch_.path() / "no-answers.txt").string()}});
  }

  void open_file() {
    EXPECT_EQ(ok({"open", "path=" + file().string()}), json({{"opened", file().string()}, {"password_prompt", false}}));
  }

  [[nodiscard]] std::string saved_json() const {
    const auto run = testing::run_program({"/usr/bin/qpdf", "--json", file().string()});
    return run.output;
  }

  fs::path file() const { return scratch_.path() / "page.pdf"; }
};

TEST_F(WindowDocuments, AnOpenedPdfShowsInATabWithPageOneAsOurRendererDrawsIt) {
  open_file();
  const json state = state_with_page();
  ASSERT_EQ(state["documents"].size(), 1u);
  const json& doc = state["documents"][0];
  EXPECT_EQ(doc["name"], "page.pdf");
  EXPECT_EQ(doc["path"], file().string());
  EXPECT_EQ(doc["pages"], 1);
  EXPECT_EQ(doc["dirty"], false);
  EXPECT_EQ(doc["active"], true);
  EXPECT_EQ(state["home"], false);
  EXPECT_EQ(state["active"]["page"], 1);
  // The tab is a widget of its own, titled with the document's name.
  const json tabs = ok({"inspect", "query=page.pdf"});
  ASSERT_FALSE(tabs["widgets"].empty()) << tabs.dump();

  const json shot = ok({"screenshot", "--out", (scratch_.path() / "shot.png").string()});
  ASSERT_EQ(shot["pixels_per_point"], 1.0);
  EXPECT_GE(page_agreement(page_pdf()), 0.98);
}

TEST_F(WindowDocuments, PageCommandsUndoRedoAndSaveGoThroughTheEngine) {
  open_file();
  const json before = state_with_page();
  const json first = before["active"]["pages_on_screen"][0]["rect"];
  EXPECT_EQ(ui({"command", "id=edit.undo"}).error.find("edit.undo is disabled right now") != std::string::npos, true);

  EXPECT_EQ(command("page.rotate"), json({{"ran", "page.rotate"}}));
  json state = ok({"state"});
  EXPECT_EQ(state["documents"][0]["dirty"], true);
  // The view draws the turned page: as wide as before and now taller than wide.
  for (int i = 0; i < 200; ++i) {
    state = state_with_page();
    const json r = state["active"]["pages_on_screen"][0]["rect"];
    if (r[3].get<double>() - r[1].get<double>() > first[3].get<double>() - first[1].get<double>()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const json turned = state["active"]["pages_on_screen"][0]["rect"];
  EXPECT_NEAR(turned[3].get<double>() - turned[1].get<double>(),
              1.5 * (turned[2].get<double>() - turned[0].get<double>()), 2);

  const json rows = ok({"commands"})["commands"];
  const auto undo_row = std::ranges::find_if(rows, [](const json& r) { return r["id"] == "edit.undo"; });
  ASSERT_NE(undo_row, rows.end());
  EXPECT_EQ((*undo_row)["enabled"], true);

  command("edit.undo");
  EXPECT_EQ(ok({"state"})["notice"], "Undid Rotate page");
  command("edit.redo");
  EXPECT_EQ(ok({"state"})["notice"], "Redid Rotate page");
  EXPECT_EQ(saved_json().find("\"/Rotate\": 90"), std::string::npos);

  command("file.save");
  state = ok({"state"});
  EXPECT_EQ(state["notice"], "Saved page.pdf");
  EXPECT_EQ(state["documents"][0]["dirty"], false);
  const auto check = testing::run_program({"/usr/bin/qpdf", "--check", file().string()}, true);
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_NE(saved_json().find("\"/Rotate\": 90"), std::string::npos);

  // A blank page of the page's size goes after it; then the turned page can be deleted.
  command("page.insert_blank");
  state = ok({"state"});
  EXPECT_EQ(state["documents"][0]["pages"], 2) << state.dump();
  command("page.delete");
  EXPECT_EQ(ok({"state"})["documents"][0]["pages"], 1);
  command("file.save");
  const std::string saved = saved_json();
  EXPECT_EQ(saved.find("\"/Rotate\": 90"), std::string::npos);
  // What is left is the blank page, sized as the turned page was shown: 200 x 300 points.
  const auto listed =
      testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=pages", "--json-key=qpdf", file().string()});
  const json tree = json::parse(listed.output, nullptr, false);
  ASSERT_TRUE(tree.is_object()) << listed.output;
  ASSERT_EQ(tree["pages"].size(), 1u);
  const json& page = tree["qpdf"][1]["obj:" + tree["pages"][0]["object"].get<std::string>()]["value"];
  EXPECT_EQ(page["/MediaBox"], json({0, 0, 200, 300})) << page.dump();
  EXPECT_FALSE(page.contains("/Rotate") && page["/Rotate"] != 0) << page.dump();
  command("edit.undo");
  command("edit.undo");

  // Deleting the only page is refused by the engine.
  command("page.delete");
  state = ok({"state"});
  EXPECT_EQ(state["documents"][0]["pages"], 1);
  EXPECT_NE(state["notice"].get<std::string>().find("failed"), std::string::npos) << state.dump();
}

TEST_F(WindowDocuments, ClosingAChangedDocumentAsksFirstAndEachAnswerDoesWhatItSays) {
  const std::string original = testing::text_of(testing::read_file(file()));
  open_file();
  command("file.close");
  EXPECT_EQ(ok({"state"})["documents"].size(), 0u) << "an unchanged document closes at once";

  open_file();
  command("page.rotate");
  command("file.close");
  json state = ok({"state"});
  EXPECT_EQ(state["close_prompt"], true);
  EXPECT_EQ(ok({"inspect", "query=before closing"})["widgets"].size(), 1u);

  ok({"click", "label=Cancel"});
  state = ok({"state"});
  EXPECT_EQ(state["close_prompt"], false);
  EXPECT_EQ(state["documents"].size(), 1u);

  command("file.close");
  ok({"click", "label=Don't save"});
  state = ok({"state"});
  EXPECT_EQ(state["close_prompt"], false);
  EXPECT_EQ(state["documents"].size(), 0u);
  EXPECT_EQ(state["home"], true);
  EXPECT_EQ(testing::text_of(testing::read_file(file())), original);

  open_file();
  command("page.rotate_ccw");
  command("file.close");
  ok({"click", "label=Save"});
  state = ok({"state"});
  EXPECT_EQ(state["documents"].size(), 0u);
  EXPECT_NE(saved_json().find("\"/Rotate\": 270"), std::string::npos);
}

TEST_F(WindowDocuments, TheCommandTableIsListedWithAvailabilityAndRunByExactId) {
  json rows = ok({"commands"})["commands"];
  ASSERT_EQ(rows.size(), 183u);
  const auto open = std::ranges::find_if(rows, [](const json& r) { return r["id"] == "file.open"; });
  ASSERT_NE(open, rows.end());
  EXPECT_EQ(
      *open,
      json({{"id", "file.open"}, {"label", "Open…"}, {"menu", "File"}, {"enabled", true}, {"shortcut", "Ctrl+O"}}));
  const auto save = [](const json& list) {
    return *std::ranges::find_if(list, [](const json& r) { return r["id"] == "file.save"; });
  };
  EXPECT_EQ(save(rows)["enabled"], false);

  const CliAnswer unknown = ui({"command", "id=FILE.SAVE"});
  EXPECT_NE(unknown.exit_code, 0);
  EXPECT_NE(unknown.error.find("unknown command \"FILE.SAVE\" (see ui.commands)"), std::string::npos) << unknown.error;
  const CliAnswer disabled = ui({"command", "id=file.save"});
  EXPECT_NE(disabled.error.find("file.save is disabled right now"), std::string::npos) << disabled.error;

  const CliAnswer missing = ui({"open", "path=" + (scratch_.path() / "missing.pdf").string()});
  EXPECT_NE(missing.exit_code, 0);
  EXPECT_NE(missing.error.find("Couldn't read missing.pdf: No such file or directory"), std::string::npos)
      << missing.error;
  std::ofstream(scratch_.path() / "broken.pdf") << "%PDF-1.7\nnot a document";
  const CliAnswer broken = ui({"open", "path=" + (scratch_.path() / "broken.pdf").string()});
  EXPECT_NE(broken.error.find("Couldn't open broken.pdf: "), std::string::npos) << broken.error;
  EXPECT_EQ(ok({"state"})["documents"].size(), 0u);

  open_file();
  rows = ok({"commands"})["commands"];
  EXPECT_EQ(save(rows)["enabled"], true);
}

TEST_F(WindowDocuments, WindowShortcutsRunTheirCommandsAndAnswerTheCloseQuestion) {
  open_file();
  state_with_page();
  command("page.rotate");
  struct Case {
    std::string key;
    std::string modifiers;
    std::optional<std::string> notice;  // the notice the command leaves
    bool dirty;
    bool prompt;
  };
  // Ctrl+Shift+S is Save as, whose dialog is cancelled here, never Save.
  const Case cases[] = {
      {"S", R"(["command","shift"])", std::nullopt, true, false},
      // Undo and redo are changes too: the document counts as changed after either.
      {"Z", R"(["command"])", "Undid Rotate page", true, false},
      {"Z", R"(["command","shift"])", "Redid Rotate page", true, false},
      {"S", R"(["command"])", "Saved page.pdf", false, false},
      {"Z", R"(["command"])", "Undid Rotate page", true, false},
      {"W", R"(["command"])", "Undid Rotate page", true, true},
      // With the question open only its keys count: Ctrl+S does nothing, Escape cancels.
      {"S", R"(["command"])", "Undid Rotate page", true, true},
      {"Escape", "[]", "Undid Rotate page", true, false},
      {"W", R"(["command"])", "Undid Rotate page", true, true},
      {"Enter", "[]", "Saved page.pdf", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " " + c.modifiers);
    ok({"key", "key=" + c.key, "modifiers=" + c.modifiers});
    const json state = ok({"state"});
    // Keys that post nothing leave an earlier notice, which may have gone by now (a notice
    // lasts 3.5 seconds).
    const bool carried = c.key == "W" || c.key == "Escape" || (c.key == "S" && c.prompt);
    if (!carried || !state["notice"].is_null()) {
      EXPECT_EQ(state["notice"], c.notice ? json(*c.notice) : json(nullptr));
    }
    EXPECT_EQ(state["close_prompt"], c.prompt);
    if (c.notice == "Saved page.pdf" && c.key == "Enter") {
      EXPECT_EQ(state["documents"].size(), 0u);
    } else {
      ASSERT_EQ(state["documents"].size(), 1u);
      EXPECT_EQ(state["documents"][0]["dirty"], c.dirty);
    }
  }
  // Saved with the turn undone: the file has no rotation.
  EXPECT_EQ(saved_json().find("\"/Rotate\": 90"), std::string::npos);
  const auto check = testing::run_program({"/usr/bin/qpdf", "--check", file().string()}, true);
  EXPECT_EQ(check.exit_code, 0) << check.output;

  open_file();
  command("page.rotate");
  ok({"key", "key=W", R"(modifiers=["command"])"});
  ok({"key", "key=N", R"(modifiers=["alt"])"});
  const json state = ok({"state"});
  EXPECT_EQ(state["documents"].size(), 0u);
  EXPECT_EQ(saved_json().find("\"/Rotate\": 90"), std::string::npos);
}

TEST_F(WindowDocuments, ClosingTheWindowAsksAboutAChangedDocumentAndSavingLetsItEnd) {
  // An unchanged tab with its page drawn stays open to the end and needs no answer.
  open_file();
  state_with_page();
  open_file();
  command("page.rotate");
  ASSERT_TRUE(server_->close_windows().has_value());
  json state = json::object();
  for (int i = 0; i < 100 && state.value("close_prompt", false) != true; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    state = ok({"state"});
  }
  EXPECT_EQ(state["close_prompt"], true);
  EXPECT_EQ(state["documents"].size(), 2u);
  // The window may end before the click's answer is sent, so the answer is not checked.
  (void)ui({"click", "label=Save"});
  const auto ended = window_->wait(std::chrono::seconds(20));
  ASSERT_TRUE(ended.has_value()) << ended.error();
  EXPECT_EQ(*ended, 0);
  EXPECT_NE(saved_json().find("\"/Rotate\": 90"), std::string::npos);
}

TEST_F(WindowDocuments, CloseAllClosesUnchangedTabsAtOnceThenAsksAboutTheChangedOne) {
  open_file();
  open_file();
  open_file();
  // The middle tab is the only changed one.
  ok({"click", "label=page.pdf", "id=" + ok({"inspect", "query=page.pdf"})["widgets"][1]["id"].get<std::string>()});
  json state = ok({"state"});
  ASSERT_EQ(state["documents"][1]["active"], true) << state.dump();
  command("page.rotate");
  command("file.close_all");
  state = ok({"state"});
  ASSERT_EQ(state["documents"].size(), 1u);
  EXPECT_EQ(state["documents"][0]["dirty"], true);
  EXPECT_EQ(state["close_prompt"], true);
  ok({"click", "label=Don't save"});
  state = ok({"state"});
  EXPECT_EQ(state["documents"].size(), 0u);
  EXPECT_EQ(state["close_prompt"], false);
  EXPECT_EQ(state["home"], true);
}

TEST_F(WindowDocuments, RevertThrowsTheChangesAwayAndAFailedSaveKeepsThem) {
  open_file();
  command("page.rotate");
  command("page.rotate");
  // Revert asks first; Cancel keeps every change.
  command("file.revert");
  json state = ok({"state"});
  EXPECT_EQ(state["dialog"], "Revert");
  EXPECT_EQ(ok({"inspect", "query=\u201cpage.pdf\u201d"})["widgets"].size(), 1u) << "the question names the file";
  ok({"click", "label=Cancel"});
  state = ok({"state"});
  EXPECT_EQ(state["documents"][0]["dirty"], true);
  command("file.revert");
  ok({"click", "label=Revert"});
  state = ok({"state"});
  EXPECT_EQ(state["notice"], "Reverted to the last saved version");
  EXPECT_EQ(state["documents"][0]["dirty"], false);
  EXPECT_NE(ui({"command", "id=edit.undo"}).error.find("edit.undo is disabled right now"), std::string::npos);

  // A save whose folder has gone leaves its reason and the document still changed.
  const fs::path folder = scratch_.path() / "gone";
  fs::create_directory(folder);
  fs::copy_file(file(), folder / "page.pdf");
  command("file.close");
  EXPECT_EQ(ok({"open", "path=" + (folder / "page.pdf").string()})["opened"], (folder / "page.pdf").string());
  command("page.rotate");
  fs::remove_all(folder);
  command("file.save");
  state = ok({"state"});
  EXPECT_TRUE(state["notice"].get<std::string>().starts_with("Couldn't save page.pdf: ")) << state.dump();
  EXPECT_EQ(state["documents"][0]["dirty"], true);
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace quirelet::gui
