// Documents in the window, driven through the control channel by Vellumor-cli ui as a real
// process under the test's own X server: opening a PDF into a tab, the page drawn in it, page
// commands, undo and redo, saving in place and closing with the unsaved-changes question.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>
#include <tuple>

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

  // The close question is at least 420 points wide and holds its buttons, once it has measured
  // itself over its first frames.
  void expect_buttons_inside(const std::string& title, const std::vector<std::string>& labels) {
    std::optional<json> dialog, before;
    for (int i = 0; i < 40 && (!dialog || dialog != before); ++i) {
      before = dialog;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      dialog = widget_rect(title);
    }
    ASSERT_TRUE(dialog.has_value());
    EXPECT_GE((*dialog)[2].get<double>() - (*dialog)[0].get<double>(), 420.0);
    for (const std::string& label : labels) {
      const auto rect = widget_rect(label, title);
      ASSERT_TRUE(rect.has_value()) << label;
      EXPECT_GE((*rect)[0].get<double>(), (*dialog)[0].get<double>()) << label;
      EXPECT_LE((*rect)[2].get<double>(), (*dialog)[2].get<double>()) << label;
    }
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

// A document opened with no side panel shown brings up its comments, else its bookmarks; a
// panel already shown stays.
TEST_F(WindowDocuments, AnOpenedDocumentShowsItsCommentsElseItsBookmarks) {
  const auto write = [&](const std::string& name, const std::string& catalog_extra, const std::string& page_extra) {
    testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] " + page_extra + " >>");
    pdf.add("<< /Type /Annot /Subtype /Text /Rect [20 20 40 40] /Contents (Look here) >>");
    pdf.add("<< /Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>");
    pdf.add("<< /Title (Start) /Parent 5 0 R /Dest [3 0 R /Fit] >>");
    const fs::path path = scratch_.path() / name;
    std::ofstream(path, std::ios::binary) << pdf.build("/Root 1 0 R");
    return path.string();
  };
  const std::string plain = write("plain.pdf", "", "");
  const std::string marked = write("marked.pdf", "/Outlines 5 0 R", "");
  const std::string commented = write("commented.pdf", "/Outlines 5 0 R", "/Annots [4 0 R]");
  const auto side_panel = [&](const std::string& path) {
    ok({"open", "path=" + path});
    state_with_page();
    return ok({"state"})["panels"]["side_panel"];
  };
  EXPECT_TRUE(side_panel(plain).is_null());
  command("file.close");
  EXPECT_EQ(side_panel(marked), "Bookmarks");
  // The side panel's own header button "Close" (the tools panel's says "Close panel").
  json close = nullptr;
  const json shown = ok({"inspect", "query=Close"});
  for (const json& w : shown["widgets"]) {
    if (w.value("label", "") == "Close" && (close.is_null() || w["rect"][0] > close["rect"][0])) close = w;
  }
  ASSERT_FALSE(close.is_null());
  ok({"click", "x=" + std::to_string((close["rect"][0].get<double>() + close["rect"][2].get<double>()) / 2),
      "y=" + std::to_string((close["rect"][1].get<double>() + close["rect"][3].get<double>()) / 2)});
  EXPECT_TRUE(ok({"state"})["panels"]["side_panel"].is_null());
  command("file.close");
  EXPECT_EQ(side_panel(commented), "Comments");
  EXPECT_EQ(side_panel(marked), "Comments");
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

  // A blank page of the page's size goes after it and becomes the selection, so the delete
  // command that follows takes the blank page away again.
  command("page.insert_blank");
  state = ok({"state"});
  EXPECT_EQ(state["documents"][0]["pages"], 2) << state.dump();
  EXPECT_EQ(state["active"]["selected_pages"], json({2})) << state.dump();
  command("file.save");
  const auto listed =
      testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=pages", "--json-key=qpdf", file().string()});
  const json tree = json::parse(listed.output, nullptr, false);
  ASSERT_TRUE(tree.is_object()) << listed.output;
  ASSERT_EQ(tree["pages"].size(), 2u);
  // The blank page is sized as the turned page was shown: 200 x 300 points, not turned itself.
  const json& page = tree["qpdf"][1]["obj:" + tree["pages"][1]["object"].get<std::string>()]["value"];
  EXPECT_EQ(page["/MediaBox"], json({0, 0, 200, 300})) << page.dump();
  EXPECT_FALSE(page.contains("/Rotate") && page["/Rotate"] != 0) << page.dump();
  command("page.delete");
  state = ok({"state"});
  EXPECT_EQ(state["documents"][0]["pages"], 1);
  EXPECT_EQ(state["active"]["selected_pages"], json::array()) << state.dump();
  command("file.save");
  EXPECT_NE(saved_json().find("\"/Rotate\": 90"), std::string::npos);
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
  expect_buttons_inside("Unsaved changes", {"Save", "Cancel", "Don't save"});
  // 6 points under the heading row (its 22-point icon may stand below the question's line) the
  // sentence, 14 under the sentence the buttons.
  const auto question = widget_rect("Save changes to \u201cpage.pdf\u201d before closing?");
  const auto sentence = widget_rect("Your changes will be lost if you don't save them.");
  const auto save = widget_rect("Save", "Unsaved changes");
  ASSERT_TRUE(question && sentence && save);
  const double under_question = (*sentence)[1].get<double>() - (*question)[3].get<double>();
  EXPECT_GE(under_question, 6 - 0.5);
  EXPECT_LE(under_question, 6 + 22 - ((*question)[3].get<double>() - (*question)[1].get<double>()) + 0.5);
  EXPECT_NEAR((*save)[1].get<double>() - (*sentence)[3].get<double>(), 14, 0.5);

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

// A word typed into a new text box and not yet clicked away from is part of what the user
// saves: every way of saving or closing writes it first, and a tab holding it counts as changed.
TEST_F(WindowDocuments, TextBeingTypedOnThePageIsSavedFirstAndClosingAsksAboutIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> keys;  // key, modifiers
    bool prompt_after_first;                                // the first key opens the close question
    bool saved;                                             // the file holds the word afterwards
    std::size_t tabs;                                       // tabs left open
  };
  const Case cases[] = {
      {"save", {{"S", R"(["command"])"}}, false, true, 1},
      // Save as commits the box before it asks for a name (the dialog is cancelled here).
      {"save as", {{"S", R"(["command","shift"])"}}, false, false, 1},
      {"close, save", {{"W", R"(["command"])"}, {"Enter", "[]"}}, true, true, 0},
      {"close all, save", {{"W", R"(["command","shift"])"}, {"Enter", "[]"}}, true, true, 0},
      {"close, don't save", {{"W", R"(["command"])"}, {"N", R"(["alt"])"}}, true, false, 0},
  };
  const std::string pristine = testing::text_of(testing::read_file(file()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << pristine;
    open_file();
    json state = state_with_page();
    command("edit.text");
    const json page = state["active"]["pages_on_screen"][0]["rect"];
    const double x = page[0].get<double>() + 40;
    const double y = page[1].get<double>() + 60;
    ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y)});
    state_when([](const json& s) { return !s["content_edit"]["text_box"].is_null(); }, "no text box opened");
    ok({"type", "text=Zebra"});
    state_when(
        [](const json& s) {
          const json& box = s["content_edit"]["text_box"];
          return !box.is_null() && box["text"] == "Zebra";
        },
        "the word never reached the box");
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      ok({"key", "key=" + c.keys[i].first, "modifiers=" + c.keys[i].second});
      if (i == 0) {
        state = ok({"state"});
        EXPECT_EQ(state["close_prompt"], c.prompt_after_first) << state.dump();
      }
    }
    documents_when(c.tabs);
    state = ok({"state"});
    EXPECT_EQ(state["close_prompt"], false);
    if (c.tabs == 1) {
      EXPECT_TRUE(state["content_edit"]["text_box"].is_null()) << "the box stayed open";
      EXPECT_EQ(state["documents"][0]["dirty"], !c.saved);
    }
    const auto text = testing::run_program({"/usr/bin/pdftotext", file().string(), "-"});
    EXPECT_EQ(text.output.find("Zebra") != std::string::npos, c.saved) << text.output;
    if (c.tabs == 0) continue;
    command("file.close");
    if (ok({"state"})["close_prompt"] == true) ok({"key", "key=N", R"(modifiers=["alt"])"});
    documents_when(0);
  }
}

// Flattening the form first writes the text being typed on the page: the box is committed before
// the fields are flattened, so undoing the flatten brings the field back and keeps the text.
TEST_F(WindowDocuments, FlatteningTheFormFirstWritesTheTextBeingTypedOnThePage) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [4 0 R] >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ann) /Rect [150 20 280 40] /P 3 0 R /F 4 >>");
  std::ofstream(file(), std::ios::binary | std::ios::trunc) << pdf.build("/Root 1 0 R");
  EXPECT_NE(saved_json().find("\"/Tx\""), std::string::npos);
  open_file();
  json state = state_with_page();
  command("edit.text");
  const json page = state["active"]["pages_on_screen"][0]["rect"];
  ok({"click", "x=" + std::to_string(page[0].get<double>() + 40), "y=" + std::to_string(page[1].get<double>() + 60)});
  state_when([](const json& s) { return !s["content_edit"]["text_box"].is_null(); }, "no text box opened");
  ok({"type", "text=Flat"});
  state_when(
      [](const json& s) {
        const json& box = s["content_edit"]["text_box"];
        return !box.is_null() && box["text"] == "Flat";
      },
      "the word never reached the box");
  command("form.flatten");
  state = state_when([](const json& s) { return s["documents"][0]["dirty"] == true; }, "nothing was flattened");
  EXPECT_TRUE(state["content_edit"]["text_box"].is_null()) << "the box stayed open over the flatten";
  EXPECT_EQ(state["content_edit"]["added_items"].size(), 1u) << state["content_edit"].dump();
  ok({"key", "key=Z", R"(modifiers=["command"])"});
  ok({"key", "key=S", R"(modifiers=["command"])"});
  state_when([](const json& s) { return s["documents"][0]["dirty"] == false; }, "never saved");
  EXPECT_NE(saved_json().find("\"/Tx\""), std::string::npos) << "the undo took back more than the flatten";
  const auto text = testing::run_program({"/usr/bin/pdftotext", file().string(), "-"});
  EXPECT_NE(text.output.find("Flat"), std::string::npos) << text.output;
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

  // Each don't-save key of the question closes the tab and leaves the file as it was.
  const std::pair<const char*, const char*> dont_save_keys[] = {{"N", R"(["alt"])"}, {"D", R"(["command"])"}};
  for (const auto& [key, modifiers] : dont_save_keys) {
    SCOPED_TRACE(key);
    open_file();
    command("page.rotate");
    ok({"key", "key=W", R"(modifiers=["command"])"});
    EXPECT_EQ(ok({"state"})["close_prompt"], true);
    ok({"key", std::string("key=") + key, std::string("modifiers=") + modifiers});
    const json state = ok({"state"});
    EXPECT_EQ(state["documents"].size(), 0u);
    EXPECT_EQ(state["close_prompt"], false);
    EXPECT_EQ(saved_json().find("\"/Rotate\": 90"), std::string::npos);
  }
}

TEST_F(WindowDocuments, ClosingTheWindowAsksAboutAChangedDocumentAndSavingLetsItEnd) {
  // An unchanged tab with its page drawn stays open to the end and needs no answer. It shows
  // another file: opening the same one again would only bring its tab forward.
  const fs::path unchanged = scratch_.path() / "unchanged.pdf";
  fs::copy_file(file(), unchanged);
  EXPECT_EQ(ok({"open", "path=" + unchanged.string()})["opened"], unchanged.string());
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
  // Three files, since opening one file again only brings its tab forward.
  std::vector<std::string> names;
  for (const std::string name : {"first.pdf", "second.pdf", "third.pdf"}) {
    fs::copy_file(file(), scratch_.path() / name);
    EXPECT_EQ(ok({"open", "path=" + (scratch_.path() / name).string()})["opened"], (scratch_.path() / name).string());
  }
  // The middle tab is the only changed one.
  ok({"click", "label=second.pdf"});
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
  EXPECT_EQ(state["notice"], "Couldn't save page.pdf: No such file or directory") << state.dump();
  EXPECT_EQ(state["documents"][0]["dirty"], true);
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(WindowDocuments, TheCloseQuestionShortensALongNameAndSpeaksTheInterfaceLanguage) {
  // 81 characters: shown as its first 59, "…" and its last 20, the whole name on hover.
  const std::string name = std::string(77, 'q') + ".pdf";
  fs::copy_file(file(), scratch_.path() / name);
  EXPECT_EQ(ok({"open", "path=" + (scratch_.path() / name).string()})["opened"], (scratch_.path() / name).string());
  state_with_page();
  command("page.rotate");
  ok({"key", "key=W", R"(modifiers=["command"])"});
  const std::string shown = name.substr(0, 59) + "\u2026" + name.substr(61);
  EXPECT_EQ(hover_text_of("Save changes to \u201c" + shown + "\u201d before closing?"), name);
  EXPECT_TRUE(widget_rect("Your changes will be lost if you don't save them.").has_value());
  expect_buttons_inside("Unsaved changes", {"Save", "Cancel", "Don't save"});
  press("Cancel");
  ASSERT_EQ(ok({"state"})["documents"].size(), 1u);
  // In German the question and its answers are German, and "Nicht speichern" closes unsaved.
  ok({"set", "key=language", "value=de"});
  ok({"key", "key=W", R"(modifiers=["command"])"});
  EXPECT_TRUE(
      widget_rect("\u00c4nderungen an \u201e" + shown + "\u201c vor dem Schlie\u00dfen speichern?").has_value());
  EXPECT_TRUE(widget_rect("Ihre \u00c4nderungen gehen verloren, wenn Sie sie nicht speichern.").has_value());
  EXPECT_FALSE(widget_rect("Don't save").has_value());
  expect_buttons_inside("Nicht gespeicherte \u00c4nderungen", {"Speichern", "Abbrechen", "Nicht speichern"});
  // A click beside the question is a Cancel.
  ok({"click", "x=20", "y=900"});
  state_when([](const json& s) { return s["close_prompt"] == false; }, "the question stayed");
  ok({"key", "key=W", R"(modifiers=["command"])"});
  press("Nicht speichern");
  EXPECT_TRUE(documents_when(0).empty());
}

TEST_F(WindowDocuments, SavingNoticesSpeakTheInterfaceLanguage) {
  ok({"set", "key=language", "value=de"});
  const fs::path folder = scratch_.path() / "ordner";
  fs::create_directory(folder);
  fs::copy_file(file(), folder / "seite.pdf");
  EXPECT_EQ(ok({"open", "path=" + (folder / "seite.pdf").string()})["opened"], (folder / "seite.pdf").string());
  state_with_page();
  command("page.rotate");
  ok({"key", "key=S", R"(modifiers=["command"])"});
  json state = ok({"state"});
  EXPECT_EQ(state["notice"], "seite.pdf gespeichert");
  EXPECT_EQ(state["documents"][0]["dirty"], false);
  command("page.rotate");
  fs::remove_all(folder);
  ok({"key", "key=S", R"(modifiers=["command"])"});
  state = ok({"state"});
  EXPECT_TRUE(state["notice"].get<std::string>().starts_with("seite.pdf konnte nicht gespeichert werden: "))
      << state.dump();
  EXPECT_EQ(state["documents"][0]["dirty"], true);
}

}  // namespace
}  // namespace quirelet::gui

namespace quirelet::gui {
namespace {

// Five pages, so that the first, the last and the steps between are told apart.
std::string five_page_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 >>");
  for (int i = 0; i < 5; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 8 0 R >>");
  pdf.add_stream("", "0 0 1 rg 20 20 100 80 re f\n");
  return pdf.build("/Root 1 0 R");
}

// The keys of the document view, pressed one after the other through the control channel, each
// with the page, zoom, fit and turn of the view it leaves (the zoom only where it is a custom one).
TEST_F(WindowDocuments, DocumentViewKeysStepZoomTurnAndMoveThroughThePages) {
  std::ofstream(file(), std::ios::binary | std::ios::trunc) << five_page_pdf();
  open_file();
  state_with_page();
  // One page at a time, so that the current page is the one shown rather than the one the
  // scrolled view happens to centre.
  command("view.layout.single");
  ok({"set", "key=zoom", "value=100"});
  struct Case {
    std::string key;
    std::string modifiers;
    int page;
    std::string fit;
    std::optional<int> zoom;
    int rotation;
  };
  const Case cases[] = {
      {"Equals", R"(["command"])", 1, "None", 125, 0},
      {"Minus", R"(["command"])", 1, "None", 100, 0},
      {"Minus", R"(["command"])", 1, "None", 75, 0},
      // Shift turns the view instead of zooming.
      {"Equals", R"(["command","shift"])", 1, "None", 75, 90},
      {"Minus", R"(["command","shift"])", 1, "None", 75, 0},
      {"Minus", R"(["command","shift"])", 1, "None", 75, 270},
      {"Equals", R"(["command","shift"])", 1, "None", 75, 0},
      // Shift held with the fit keys changes nothing about them.
      {"Num1", R"(["command","shift"])", 1, "None", 100, 0},
      {"Num0", R"(["command","shift"])", 1, "Page", std::nullopt, 0},
      {"Num2", R"(["command","shift"])", 1, "Width", std::nullopt, 0},
      {"Num0", R"(["command"])", 1, "Page", std::nullopt, 0},
      {"Num1", R"(["command"])", 1, "None", 100, 0},
      {"Num2", R"(["command"])", 1, "Width", std::nullopt, 0},
      {"End", "[]", 5, "Width", std::nullopt, 0},
      {"ArrowRight", "[]", 5, "Width", std::nullopt, 0},
      {"Home", "[]", 1, "Width", std::nullopt, 0},
      {"ArrowLeft", "[]", 1, "Width", std::nullopt, 0},
      {"ArrowRight", "[]", 2, "Width", std::nullopt, 0},
      {"PageDown", R"(["command"])", 3, "Width", std::nullopt, 0},
      {"PageUp", R"(["command"])", 2, "Width", std::nullopt, 0},
      {"ArrowLeft", "[]", 1, "Width", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " " + c.modifiers);
    ok({"key", "key=" + c.key, "modifiers=" + c.modifiers});
    const json active = ok({"state"})["active"];
    EXPECT_EQ(active["page"], c.page);
    EXPECT_EQ(active["fit"], c.fit);
    if (c.zoom) {
      EXPECT_EQ(active["zoom_percent"], *c.zoom);
    }
    EXPECT_EQ(active["rotation"], c.rotation);
  }
  // The steps end at both sides.
  for (const auto& [zoom, key, kept] : {std::tuple{"3200", "Equals", 3200}, std::tuple{"10", "Minus", 10}}) {
    ok({"set", "key=zoom", std::string("value=") + zoom});
    ok({"key", std::string("key=") + key, R"(modifiers=["command"])"});
    EXPECT_EQ(ok({"state"})["active"]["zoom_percent"], kept) << key;
  }
  // Typing in the page field keeps the keys from moving the document.
  command("view.focus_page_input");
  ok({"key", "key=End"});
  EXPECT_EQ(ok({"state"})["active"]["page"], 1);
}

// Ctrl+[ and Ctrl+] go back and forward through the pages visited; the arrows and page keys
// scroll the continuous view by a line or a screen, and one page at a time turn the page when
// a line key goes past the page's edge.
TEST_F(WindowDocuments, HistoryKeysGoBackAndForwardAndTheLineAndPageKeysScroll) {
  std::ofstream(file(), std::ios::binary | std::ios::trunc) << five_page_pdf();
  open_file();
  state_with_page();
  const auto active = [&] { return ok({"state"})["active"]; };
  const auto scroll_y = [](const json& a) { return a["scroll"]["y"].get<double>(); };
  const auto key = [&](const std::string& name, const std::string& modifiers = "[]") {
    ok({"key", "key=" + name, "modifiers=" + modifiers});
    return active();
  };
  json state = active();
  const json viewport = state["viewport"];
  const double screen = viewport[3].get<double>() - viewport[1].get<double>() - 40;
  ASSERT_GT(state["scroll"]["max_y"].get<double>(), 2 * screen) << state.dump();
  struct Scroll {
    const char* key;
    double moved;
  };
  // Nothing above the top; then a line and a screen down and up again.
  state = key("ArrowUp");
  EXPECT_NEAR(scroll_y(state), 0, 0.5);
  const Scroll scrolls[] = {{"ArrowDown", 40}, {"PageDown", screen}, {"ArrowUp", -40}, {"PageUp", -screen}};
  for (const Scroll& s : scrolls) {
    SCOPED_TRACE(s.key);
    const double before = scroll_y(state);
    state = key(s.key);
    EXPECT_NEAR(scroll_y(state) - before, s.moved, 0.5);
  }

  command("view.layout.single");
  struct Visit {
    const char* key;
    const char* modifiers;
    int page;
  };
  const Visit visits[] = {
      {"End", "[]", 5},
      {"Home", "[]", 1},
      {"ArrowRight", "[]", 2},
      {"OpenBracket", R"(["command"])", 1},
      {"OpenBracket", R"(["command"])", 5},
      {"OpenBracket", R"(["command"])", 1},
      // Nothing further back: the view stays.
      {"OpenBracket", R"(["command"])", 1},
      {"CloseBracket", R"(["command"])", 5},
      {"CloseBracket", R"(["command"])", 1},
      {"CloseBracket", R"(["command"])", 2},
      {"CloseBracket", R"(["command"])", 2},
  };
  for (const Visit& v : visits) {
    SCOPED_TRACE(std::string(v.key) + " " + v.modifiers);
    EXPECT_EQ(key(v.key, v.modifiers)["page"], v.page);
  }

  // Pages taller than the view: a line key scrolls within the page until its edge is in view,
  // then turns to the next page's top or the previous page's bottom.
  ok({"set", "key=zoom", "value=400"});
  state = key("Home");
  state = state_when([](const json& s) { return s["active"]["scroll"]["max_y"].get<double>() > 100; },
                     "the page never outgrew the view")["active"];
  ASSERT_EQ(state["page"], 1);
  enum class Edge { None, Top, Bottom };
  struct Line {
    const char* key;
    int page;
    double moved;
    Edge shown;  // the edge of the page the view shows after a turn
  };
  const Line lines[] = {
      {"ArrowDown", 1, 40, Edge::None},
      {"ArrowUp", 1, -40, Edge::None},
      // The first page's top is in view: there is nothing to turn back to.
      {"ArrowUp", 1, 0, Edge::None},
      // One page at a time the page keys turn the page.
      {"PageDown", 2, 0, Edge::Top},
      {"ArrowUp", 1, 0, Edge::Bottom},
      {"ArrowDown", 2, 0, Edge::Top},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.key);
    const double before = scroll_y(state);
    state = key(l.key);
    EXPECT_EQ(state["page"], l.page);
    ASSERT_EQ(state["pages_visible"].size(), 1u) << state.dump();
    const json rect = state["pages_visible"][0]["rect"];
    const json view = state["viewport"];
    switch (l.shown) {
      case Edge::None: EXPECT_NEAR(scroll_y(state) - before, l.moved, 0.5); break;
      case Edge::Top:
        EXPECT_GE(rect[1].get<double>(), view[1].get<double>());
        EXPECT_GT(rect[3].get<double>(), view[3].get<double>());
        break;
      case Edge::Bottom:
        EXPECT_LE(rect[3].get<double>(), view[3].get<double>());
        EXPECT_LT(rect[1].get<double>(), view[1].get<double>());
        break;
    }
  }
}

// The View menu's entries found by their labels among the menu's own (the view toolbar has
// buttons of the same names) and clicked as a user would, each opening the menu anew.
class ViewMenu : public WindowDocuments {
 protected:
  // The View submenu's entries in menu order, the main menu and the submenu opened first when
  // they are not open yet.
  std::vector<json> view_entries() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const json all = ok({"inspect", "limit=5000"})["widgets"];
      const auto view = std::ranges::find_if(all, [](const json& w) {
        return w.value("label", "") == "View" && w.value("clickable", false) && w.value("role", "") == "Button";
      });
      if (view == all.end()) {
        ok({"click", "label=Menu"});
        continue;
      }
      if (!view->value("selected", false)) {
        ok({"click", "id=" + (*view)["id"].get<std::string>()});
        continue;
      }
      std::vector<json> entries;
      const int depth = (*view)["depth"].get<int>();
      for (auto it = std::next(view); it != all.end() && (*it)["depth"].get<int>() > depth; ++it) {
        entries.push_back(*it);
      }
      return entries;
    }
    ADD_FAILURE() << "the View menu never opened";
    return {};
  }

  json entry(const std::string& label) {
    for (const json& widget : view_entries()) {
      if (widget.value("label", "") == label) return widget;
    }
    ADD_FAILURE() << "no entry " << label << " in the View menu";
    return json::object();
  }

  // Clicks the entry and gives the view it leaves.
  json choose(const std::string& label) {
    const json found = entry(label);
    if (found.contains("id")) ok({"click", "id=" + found["id"].get<std::string>()});
    return ok({"state"})["active"];
  }

  std::string page_field() {
    const json found = ok({"inspect", "query=Current page"});
    for (const json& widget : found["widgets"]) {
      if (widget.value("label", "") == "Current page") return widget.value("value", "");
    }
    return {};
  }
};

TEST_F(ViewMenu, ZoomFitTurnAndPageHistoryEntriesActOnTheActiveTab) {
  // Without a document the menu has only the window's own view choices.
  std::vector<std::string> window_only;
  for (const json& widget : view_entries()) window_only.push_back(widget.value("label", ""));
  EXPECT_TRUE(std::ranges::find(window_only, "Display theme") != window_only.end());
  for (const char* absent : {"Zoom", "Zoom in", "Previous view", "Page display"}) {
    EXPECT_TRUE(std::ranges::find(window_only, absent) == window_only.end()) << absent;
  }
  std::ofstream(file(), std::ios::binary | std::ios::trunc) << five_page_pdf();
  open_file();
  state_with_page();
  // The tab's own entries come first, before the command rows of the group.
  std::vector<std::string> labels;
  for (const json& widget : view_entries()) labels.push_back(widget.value("label", ""));
  const std::vector<std::string> first(labels.begin(), labels.begin() + std::min<std::size_t>(labels.size(), 17));
  EXPECT_EQ(first,
            (std::vector<std::string>{"Zoom", "Actual size", "Zoom to page level", "Fit to width", "Fit to height",
                                      "Fit visible", "Zoom in", "Zoom out", "Rotate view clockwise",
                                      "Rotate view counterclockwise", "Page navigation", "Previous view", "Next view",
                                      "Page display", "Continuous scrolling", "Single page", "Two-page view"}));
  // A new tab has been nowhere yet.
  EXPECT_FALSE(entry("Previous view").value("enabled", true));
  EXPECT_FALSE(entry("Next view").value("enabled", true));

  struct Zoom {
    const char* from;  // percent set first, or null
    const char* label;
    const char* fit;
    std::optional<int> zoom;
  };
  const Zoom zooms[] = {
      {"100", "Zoom in", "None", 125},        {"100", "Zoom out", "None", 75},
      {"3200", "Zoom in", "None", 3200},      {"10", "Zoom out", "None", 10},
      {"57", "Zoom in", "None", 66},          {nullptr, "Zoom to page level", "Page", {}},
      {nullptr, "Fit to width", "Width", {}}, {nullptr, "Fit to height", "Height", {}},
      {nullptr, "Actual size", "None", 100},
  };
  for (const Zoom& z : zooms) {
    SCOPED_TRACE(std::string(z.label) + " from " + (z.from != nullptr ? z.from : "-"));
    if (z.from != nullptr) ok({"set", "key=zoom", std::string("value=") + z.from});
    const json active = choose(z.label);
    EXPECT_EQ(active["fit"], z.fit);
    if (z.zoom) {
      EXPECT_EQ(active["zoom_percent"], *z.zoom);
    }
  }

  // Four quarter turns clockwise come round to 0; counterclockwise from 0 is 270.
  for (const int rotation : {90, 180, 270, 0}) EXPECT_EQ(choose("Rotate view clockwise")["rotation"], rotation);
  EXPECT_EQ(choose("Rotate view counterclockwise")["rotation"], 270);
  EXPECT_EQ(choose("Rotate view clockwise")["rotation"], 0);

  // Back to where the view came from and forward again, with the page field following.
  ok({"set", "key=page", "value=4"});
  EXPECT_TRUE(entry("Previous view").value("enabled", false));
  EXPECT_FALSE(entry("Next view").value("enabled", true));
  EXPECT_EQ(choose("Previous view")["page"], 1);
  EXPECT_EQ(page_field(), "1");
  EXPECT_FALSE(entry("Previous view").value("enabled", true));
  EXPECT_TRUE(entry("Next view").value("enabled", false));
  EXPECT_EQ(choose("Next view")["page"], 4);
  EXPECT_EQ(page_field(), "4");

  // The page display section runs the layout commands.
  EXPECT_EQ(choose("Two-page view")["layout"], "TwoUp");
  EXPECT_EQ(choose("Single page")["layout"], "Single");
  // Choosing the layout already shown leaves the view where it is.
  EXPECT_EQ(choose("Continuous scrolling")["layout"], "Continuous");
  for (int i = 0; i < 2; ++i) ok({"key", "key=ArrowDown", "modifiers=[]"});
  const double scrolled = ok({"state"})["active"]["scroll"]["y"].get<double>();
  (void)choose("Continuous scrolling");
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(ok({"state"})["active"]["scroll"]["y"].get<double>(), scrolled, 0.5) << "frame " << i;
  }
}

// A number typed into the page field and left without Enter stays there until the page changes;
// with Enter the field takes white space of any script around the number.
TEST_F(ViewMenu, ThePageFieldKeepsWhatWasTypedUntilThePageChanges) {
  std::ofstream(file(), std::ios::binary | std::ios::trunc) << five_page_pdf();
  open_file();
  const json page = state_with_page()["active"]["pages_on_screen"][0]["rect"];
  const auto type_into_field = [&](const std::string& text) {
    const json field = rect_of_role("Current page", "TextInput");
    ASSERT_TRUE(field.is_array());
    ok({"click", "x=" + std::to_string((field[0].get<double>() + field[2].get<double>()) / 2),
        "y=" + std::to_string((field[1].get<double>() + field[3].get<double>()) / 2)});
    ok({"key", "key=A", R"(modifiers=["command"])"});
    ok({"type", "text=" + json(text).dump()});
  };
  type_into_field("4");
  EXPECT_EQ(page_field(), "4");
  ok({"click", "x=" + std::to_string((page[0].get<double>() + page[2].get<double>()) / 2),
      "y=" + std::to_string(page[1].get<double>() + 40)});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(page_field(), "4") << "the typed number was thrown away";
  EXPECT_EQ(ok({"state"})["active"]["page"], 1);
  // Going to a page writes the field again.
  const json next = rect_of_role("Next page", "Button");
  ASSERT_TRUE(next.is_array());
  ok({"click", "x=" + std::to_string((next[0].get<double>() + next[2].get<double>()) / 2),
      "y=" + std::to_string((next[1].get<double>() + next[3].get<double>()) / 2)});
  state_when([](const json& s) { return s["active"]["page"] == 2; }, "the page never changed");
  EXPECT_EQ(page_field(), "2");
  type_into_field("\u30003\u00a0");
  ok({"key", "key=Enter"});
  state_when([](const json& s) { return s["active"]["page"] == 3; }, "the field did not go to page 3");
  EXPECT_EQ(page_field(), "3");
}

// The page mode a document names picks the side panel it opens with; a document without one, or
// with UseNone, leaves the panel as it was.
TEST_F(WindowDocuments, TheDocumentsPageModeChoosesTheSidePanelItOpensWith) {
  // A document that asks for its bookmarks gets the panel even when it has none: the panel says so.
  const std::string outline = " /Outlines 4 0 R";
  const std::pair<std::string, json> cases[] = {
      {"/PageMode /UseOutlines", "Bookmarks"},
      {"/PageMode /UseOutlines" + outline, "Bookmarks"},
      {"/PageMode /UseThumbs", "Pages"},
      {"/PageMode /UseAttachments", "Attachments"},
      {"/PageMode /UseOC", "Layers"},
      {"/PageMode /UseNone", "Layers"},
      {"", "Layers"},
  };
  for (const auto& [entry, panel] : cases) {
    SCOPED_TRACE(entry);
    testing::PdfBuilder pdf;
    pdf.add("<< /Type /Catalog /Pages 2 0 R " + entry + " >>");
    pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
    pdf.add("<< /Type /Outlines /First 5 0 R /Last 5 0 R /Count 1 >>");
    pdf.add("<< /Title (Start) /Parent 4 0 R /Dest [3 0 R /Fit] >>");
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << pdf.build("/Root 1 0 R");
    open_file();
    EXPECT_EQ(ok({"state"})["panels"]["side_panel"], panel);
    command("file.close");
    documents_when(0);
  }
}

TEST_F(WindowDocuments, OpeningAFileThatIsAlreadyOpenBringsItsTabForward) {
  const fs::path other = scratch_.path() / "other.pdf";
  fs::copy_file(file(), other);
  open_file();
  EXPECT_EQ(ok({"open", "path=" + other.string()})["opened"], other.string());
  ASSERT_EQ(documents_when(2)[1]["active"], true);
  struct Case {
    std::string path;  // the same file, spelt as the caller spells it
    std::size_t tab;
  };
  const Case cases[] = {
      {file().string(), 0},
      {other.string(), 1},
      {(scratch_.path() / "." / "page.pdf").string(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ok({"open", "path=" + c.path})["opened"], c.path);
    const json documents = ok({"state"})["documents"];
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[c.tab]["active"], true);
  }
}

}  // namespace
}  // namespace quirelet::gui
