// The command table's shortcuts that no other window test presses, pressed in the real window
// one after the other as a person does: each row names the key, and what the window shows
// afterwards through ui.state and ui.inspect. The rows run in order on one window, so each
// starts from the state the row before left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "quirelet/testing/testing.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Two pages of 300 x 200 points with a line of Helvetica each, "Shortcut page N text".
std::string two_pages() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>");
  pdf.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 2; ++i) {
    pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents " + std::to_string(5 + 2 * i) +
            " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    pdf.add_stream("", "BT /F1 18 Tf 20 150 Td (Shortcut page " + std::to_string(i + 1) + " text) Tj ET\n");
  }
  return pdf.build("/Root 1 0 R");
}

class CommandShortcutsWindow : public WindowSession {
 protected:
  void SetUp() override {
    for (const char* name : {"first.pdf", "second.pdf"}) std::ofstream(path(name), std::ios::binary) << two_pages();
    start_window({{"QUIRELET_DIALOG_ANSWERS", path("answers.txt").string()}, {"LC_ALL", "C"}, {"LANG", "C"}});
    if (IsSkipped() || HasFatalFailure()) return;
    ok({"open", "path=" + path("first.pdf").string()});
    state_with_page();
  }
  fs::path path(const std::string& name) const { return scratch_.path() / name; }

  // The widget of that label and role, or null.
  json shown(const std::string& label, const std::string& role) {
    const json widgets = ok({"inspect", "query=" + label})["widgets"];
    for (const json& w : widgets) {
      if (w.value("label", "") == label && w.value("role", "") == role) return w;
    }
    return nullptr;
  }
};

TEST_F(CommandShortcutsWindow, EachShortcutDoesWhatItsCommandDoes) {
  const std::string first_mode = ok({"state"})["mode"].get<std::string>();
  // The picker's answer for Ctrl+O.
  std::ofstream(path("answers.txt")) << path("second.pdf").string() << "\n";
  struct Case {
    std::string key;
    std::string modifiers;
    std::string what;
    // True when the window shows what the key does.
    std::function<bool(const json& state)> done;
    // Typed before the key.
    std::string typed = {};
  };
  const Case cases[] = {
      {"Num3", R"(["command"])", "Fit visible zooms to the text",
       [](const json& s) { return s["active"]["fit"] == "None"; }},
      {"L", R"(["command"])", "full screen", [](const json& s) { return s["chrome"]["full_screen"] == true; }},
      {"L", R"(["command"])", "full screen again leaves it",
       [](const json& s) { return s["chrome"]["full_screen"] == false; }},
      {"H", R"(["command","ctrl"])", "read mode", [](const json& s) { return s["mode"] == "Read"; }},
      {"H", R"(["command","ctrl"])", "read mode again leaves it",
       [&](const json& s) { return s["mode"] == first_mode; }},
      {"End", "[]", "the last page", [](const json& s) { return s["active"]["page"] == 2; }},
      {"N", R"(["command","shift"])", "the page number field takes the keys",
       [this](const json&) {
         const json field = shown("Current page", "TextInput");
         return field.is_object() && field.value("focused", false);
       }},
      // The field's whole text is selected, so the typed number replaces the shown one.
      {"Enter", "[]", "the page typed there is shown", [](const json& s) { return s["active"]["page"] == 1; }, "1"},
      {"J", R"(["command"])", "the script console", [](const json& s) { return s["dialog"] == "JsConsole"; }},
      {"Escape", "[]", "the console closes", [](const json& s) { return s["dialog"].is_null(); }},
      {"F", R"(["command","shift"])", "the search in the side panel",
       [](const json& s) {
         return s["right_panel"] == "Search" && s["panels"]["find"].is_object() &&
                s["panels"]["find"]["in_side_panel"] == true;
       }},
      {"B", R"(["command"])", "a new bookmark, named in place",
       [](const json& s) { return s["panels"]["renaming"] == json({0}); }},
      {"Escape", "[]", "the name is left as it is", [](const json& s) { return s["panels"]["renaming"].is_null(); }},
      {"Z", R"(["command"])", "the bookmark was one edit",
       [](const json& s) { return s["notice"] == "Undid Add bookmark"; }},
      {"O", R"(["command"])", "the picker's file opens", [](const json& s) { return s["documents"].size() == 2; }},
      {"B", R"(["command"])", "a bookmark in the second file",
       [](const json& s) { return s["panels"]["renaming"] == json({0}); }},
      {"Escape", "[]", "its name is left as it is", [](const json& s) { return s["panels"]["renaming"].is_null(); }},
      {"W", R"(["command"])", "closing the changed second file asks",
       [](const json& s) { return s["documents"].size() == 2 && s["close_prompt"] == true; }},
      // While the prompt is open Ctrl+D answers it instead of opening the document properties.
      {"D", R"(["command"])", "Ctrl+D answers Don't save",
       [](const json& s) { return s["documents"].size() == 1 && s["close_prompt"] != true && s["dialog"].is_null(); }},
      // The first document changed (undo is a change too), so closing all asks about it alone.
      {"W", R"(["command","shift"])", "close all asks about the changed one",
       [](const json& s) { return s["documents"].size() == 1 && s["close_prompt"] == true; }},
      {"D", R"(["alt"])", "Alt+D answers Don't save", [](const json& s) { return s["documents"].empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " " + c.modifiers + ": " + c.what);
    // Quoted, so that a typed number stays a text.
    if (!c.typed.empty()) ok({"type", "text=" + json(c.typed).dump()});
    ok({"key", "key=" + c.key, "modifiers=" + c.modifiers});
    state_when(c.done, c.what.c_str());
  }
  // Don't save left both files as they were on disk: no bookmark in them.
  for (const char* name : {"first.pdf", "second.pdf"}) {
    std::ifstream saved(path(name), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(saved), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, two_pages()) << name;
  }
}

}  // namespace
}  // namespace quirelet::gui
