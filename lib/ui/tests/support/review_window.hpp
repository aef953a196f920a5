#pragma once
// A window session for the recognition and comparison screens: files written to the scratch
// folder, scripted file dialogs, the widgets on show, and the automation tools run by the real
// command-line program on the same files.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quirelet/testing/testing.hpp"
#include "scanned_pages.hpp"
#include "window_session.hpp"

namespace quirelet::gui {

class ReviewWindow : public WindowSession {
 protected:
  using json = nlohmann::json;

  void SetUp() override { start_window({{"QUIRELET_DIALOG_ANSWERS", (scratch_.path() / "answers.txt").string()}}); }

  // The next file dialog's answer: the paths joined by tabs (none cancels it).
  void answer(const std::vector<std::filesystem::path>& paths) {
    std::string line;
    for (const auto& path : paths) line += (line.empty() ? "" : "\t") + path.string();
    std::ofstream(scratch_.path() / "answers.txt", std::ios::app) << line << "\n";
  }

  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = scratch_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  void open(const std::filesystem::path& path) {
    EXPECT_EQ(ok({"open", "path=" + path.string()})["opened"], path.string());
  }
  void click(const std::string& label) { ok({"click", "label=" + label}); }

  // Brings the tab of the document named `name` to the front (its label may carry a mark of
  // unsaved changes).
  void click_tab(const std::string& name) {
    const json inspected = ok({"inspect", "query=" + name});
    for (const json& widget : inspected["widgets"]) {
      if (widget.value("clickable", false) && widget.value("label", std::string()).starts_with(name)) {
        ok({"click", "id=" + widget["id"].get<std::string>()});
        return;
      }
    }
    ADD_FAILURE() << "no tab " << name << ": " << inspected.dump();
  }

  // The widgets whose label is exactly `text`.
  std::vector<json> labelled(const std::string& text) {
    std::vector<json> found;
    const json inspected = ok({"inspect", "query=" + text});
    for (const json& widget : inspected["widgets"]) {
      if (widget.value("label", "") == text) found.push_back(widget);
    }
    return found;
  }
  // The value the widget labelled `text` shows (a drop-down's closed face).
  std::string value_of(const std::string& text) {
    const auto found = labelled(text);
    EXPECT_FALSE(found.empty()) << text;
    return found.empty() ? std::string() : found.back().value("value", std::string());
  }
  bool enabled(const std::string& text) {
    const auto found = labelled(text);
    EXPECT_FALSE(found.empty()) << text;
    return !found.empty() && found.back().value("enabled", false);
  }

  json dialog_is(const json& name) {
    return state_when([&](const json& s) { return s["dialog"] == name; }, "the dialog never changed");
  }

  std::string notice_starting(const std::string& start) {
    return state_when(
               [&](const json& s) {
                 return s["notice"].is_string() && s["notice"].get<std::string>().starts_with(start);
               },
               "the notice never came")["notice"]
        .get<std::string>();
  }

  // The outputs, one JSON value each, of the tools of `script` run by the command-line program.
  std::vector<json> run_tools(const json& script) { return run_cli_script(script, "/"); }

  // The words pdftotext reads on every page of `file`, joined by single spaces.
  static std::string words_of(const std::filesystem::path& file) {
    const auto run = quirelet::testing::run_program({"/usr/bin/pdftotext", file.string(), "-"});
    std::istringstream in(run.output);
    std::string word;
    std::string joined;
    while (in >> word) joined += (joined.empty() ? "" : " ") + word;
    return joined;
  }
};

}  // namespace quirelet::gui
