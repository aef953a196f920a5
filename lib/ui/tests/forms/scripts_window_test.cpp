// The JavaScript console, the Document JavaScripts dialog and the custom stamps in the real
// window: what the console shows is what `Vellumor-cli run` with js_run gives for the same
// script, the scripts the dialog saves are those js_document_scripts lists in the saved file,
// and a custom stamp placed with a click lands where stamp_custom puts it for the same point.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "page_view_window.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"
#include "xfa_form.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;
using view_testing::rect_of;
namespace fs = std::filesystem;

// A 300 x 200 point page with a text field "total" holding 42.
std::string form_page() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [4 0 R] /Contents 5 0 R >>");
  pdf.add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (total) /V (42) /Rect [20 150 120 170] /P 3 0 R >>");
  pdf.add_stream("", "0 0.5 0 rg 150 20 100 40 re f\n");
  return pdf.build("/Root 1 0 R");
}

// A 100 x 50 point page, the picture of a custom stamp.
std::string mark_page() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Contents 4 0 R >>");
  pdf.add_stream("", "0.8 0 0 rg 5 5 90 40 re f\n");
  return pdf.build("/Root 1 0 R");
}

class ScriptsWindow : public PageViewWindow {
 protected:
  void SetUp() override {
    start(form_page(), {{"QUIRELET_DIALOG_ANSWERS", (scratch_.path() / "answers.txt").string()}});
    if (IsSkipped() || HasFatalFailure()) return;
    ok({"set", "key=zoom", "value=100"});
  }

  void answer(const std::string& line) {
    std::ofstream(scratch_.path() / "answers.txt", std::ios::app) << line << "\n";
  }
  void click(const std::string& label) { ok({"click", "label=" + label}); }
  // Replaces the text of the field labelled `field` with `text`.
  void type_into(const std::string& field, const std::string& text) {
    click(field);
    ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
    ok({"key", "key=Delete"});
    if (!text.empty()) ok({"type", "text=" + json(text).dump()});
  }
  json scripts() { return ok({"state"})["scripts"]; }
  // The widgets on screen labelled exactly `label`.
  std::vector<json> labelled(const std::string& label) {
    std::vector<json> found;
    const json inspected = ok({"inspect", "query=" + label, "limit=500"});
    for (const json& w : inspected["widgets"])
      if (w.value("label", std::string()) == label) found.push_back(w);
    return found;
  }
  std::size_t count(const std::string& label) { return labelled(label).size(); }
  // The first widget labelled `label`, of `role` when one is given.
  json widget(const std::string& label, const std::string& role = {}) {
    for (const json& w : labelled(label))
      if (role.empty() || w["role"] == role) return w;
    return json();
  }

  // A person's click in the middle of `w`, a widget that `ui.inspect` reported.
  void real_click(RealInput& person, const json& w) {
    ASSERT_TRUE(w.is_object() && w.contains("rect")) << w.dump();
    const json& r = w["rect"];
    ASSERT_TRUE(
        person.click((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2)
            .has_value());
  }
  // Types `script` into the open console's input line with real keys and runs it with Ctrl+Return.
  // With `replace` the text already in the line is selected and deleted first.
  void run_in_console(RealInput& person, const std::string& script, bool replace = false) {
    // The console's one multi-line field is its input line.
    const auto input_line = [&] {
      const json shown = ok({"inspect", "limit=5000"});
      for (const json& w : shown["widgets"])
        if (w.value("role", "") == "MultilineTextInput" && w.contains("rect")) return w;
      return json();
    };
    // The line once the dialog has settled where it stays.
    json input;
    for (int i = 0; i < 200; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const json again = input_line();
      if (again.is_object() && again == input) break;
      input = again;
    }
    ASSERT_TRUE(input.is_object()) << "no console input line";
    ASSERT_NO_FATAL_FAILURE(real_click(person, input));
    bool focused = false;
    for (int i = 0; i < 200 && !focused; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const json line = input_line();
      focused = line.is_object() && line.value("focused", false);
    }
    ASSERT_TRUE(focused) << "the click never gave the input line the keys";
    if (replace) {
      ASSERT_TRUE(person.tap_holding("a", "Control_L").has_value());
      ASSERT_TRUE(person.tap("Delete").has_value());
      state_when([](const json& s) { return s["scripts"]["console_input"] == ""; }, "the input line kept its text");
    }
    ASSERT_TRUE(person.type(script).has_value());
    ASSERT_TRUE(person.tap_holding("Return", "Control_L").has_value());
  }

  // What the automation tool `tool` says of `path` after the window's document was saved there.
  json tool_on(const fs::path& path, const std::string& tool, json args = json::object()) {
    args["doc"] = 1;
    const auto out = run_script(
        json::array({{{"tool", "doc_open"}, {"args", {{"path", path.string()}}}}, {{"tool", tool}, {"args", args}}}));
    return out.size() == 2 ? out[1] : json();
  }
  fs::path save_copy(const std::string& name) {
    const fs::path out = scratch_.path() / name;
    answer(out.string());
    ok({"command", "id=file.save_as"});
    state_when([&](const json&) { return fs::exists(out); }, "the document was never saved");
    return out;
  }
};

TEST_F(ScriptsWindow, TheConsoleRunsScriptsInTheDocumentsHostAndKeepsItsTranscript) {
  ok({"command", "id=tools.js_console"});
  EXPECT_EQ(ok({"state"})["dialog"], "JsConsole");
  EXPECT_EQ(count("Output appears here."), 1u);
  EXPECT_EQ(widget("Console input")["description"], "JavaScript, e.g. getField(\"total\").value");

  // Blank input runs nothing; the echo is trimmed but the host gets the text as typed.
  type_into("Console input", "   ");
  click("Run");
  EXPECT_TRUE(scripts()["console"].empty());
  // Every run adds the trimmed echo, the script's console output, then its error or its value,
  // as the automation tool reports them for the same script; the host gets the text as typed.
  json expected = json::array();
  const auto run_and_expect = [&](const std::string& script, bool by_keys) {
    type_into("Console input", script);
    if (by_keys) {
      ok({"key", "key=Enter", "modifiers=[\"ctrl\"]"});
    } else {
      click("Run");
    }
    const json cli = tool_on(file(), "js_run", {{"script", script}});
    expected.push_back("> " + std::string(base::trim_unicode_white_space(script)));
    for (const json& line : cli["console"]) expected.push_back(line);
    if (cli["error"].is_string()) {
      expected.push_back("Error: " + cli["error"].get<std::string>());
    } else if (cli["result"].is_string()) {
      expected.push_back(cli["result"]);
    }
    EXPECT_EQ(scripts()["console"], expected) << script;
    return cli;
  };
  EXPECT_EQ(run_and_expect("  1+1  ", false)["result"], "2");
  EXPECT_EQ(scripts()["console_input"], "  1+1  ") << "the input stays for another run";
  EXPECT_EQ(expected.back(), "2");
  // The document's fields are the script's; console output comes before the value.
  const json read =
      run_and_expect("console.println('total is ' + getField('total').value); getField('total').value", false);
  EXPECT_EQ(read["console"], json::array({"total is 42"})) << read.dump();
  // An exception becomes an "Error: " line; Ctrl+Enter in the input runs it too.
  EXPECT_TRUE(run_and_expect("nosuchfunction()", true)["error"].is_string());
  ok({"screenshot", "--out", "/tmp/scripts_js-console.png"});
  // An alert becomes the notice.
  EXPECT_EQ(run_and_expect("app.alert('checked');", false)["alerts"], json::array({"checked"}));
  EXPECT_EQ(ok({"state"})["notice"], "checked");
  // Requests are carried out in their order: a refused address asked for after a submission is
  // what the status line ends with.
  (void)run_and_expect("this.submitForm('https://a.test/'); app.launchURL('file:///etc/passwd');", false);
  EXPECT_TRUE(ok({"state"})["notice"].get<std::string>().starts_with("A script in this document tried to open"))
      << ok({"state"})["notice"].dump();
  // A field the script changes is one undoable edit of the document.
  (void)run_and_expect("getField('total').value = '7';", false);
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], true);
  ok({"command", "id=edit.undo"});
  EXPECT_EQ(ok({"state"})["notice"], "Undid Run JavaScript");

  // The transcript survives closing; "Clear" empties it and brings the placeholder back.
  ok({"command", "id=tools.js_console"});
  click("Close");
  EXPECT_TRUE(ok({"state"})["dialog"].is_null());
  ok({"command", "id=tools.js_console"});
  EXPECT_EQ(scripts()["console"], expected);
  click("Clear");
  EXPECT_TRUE(scripts()["console"].empty());
  EXPECT_EQ(count("Output appears here."), 1u);
  click("Close");

  // With JavaScript off the console says so and every run is refused by the engine.
  ok({"command", "id=app.preferences"});
  click("Enable Acrobat JavaScript");
  // OK keeps the choice; Escape, like Cancel, would put it back.
  click("OK");
  ok({"command", "id=tools.js_console"});
  EXPECT_EQ(count("JavaScript is turned off (Preferences ▸ JavaScript)."), 1u);
  type_into("Console input", "1");
  click("Run");
  EXPECT_EQ(scripts()["console"], json::array({"> 1", "Error: JavaScript is turned off (Preferences ▸ JavaScript)"}));
}

// The transcript's area is 160 points high while the log is short and grows with it: every line
// stays in view until the area is 220 points high, and only then does it scroll, with the newest
// line at its bottom.
TEST_F(ScriptsWindow, TheTranscriptGrowsToItsFullHeightBeforeItScrolls) {
  ok({"command", "id=tools.js_console"});
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto top = [](const json& w) { return w["rect"][1].get<double>(); };
  const auto bottom = [](const json& w) { return w["rect"][3].get<double>(); };
  // The area and the labels of the log's first and last lines, once two frames agree on them.
  struct Shown {
    json area, first, last;
    bool operator==(const Shown&) const = default;
  };
  const auto shown = [&](const json& log) {
    Shown now, before;
    for (int i = 0; i < 200; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      before = now;
      now = {widget("console_output"), widget(log.front()), widget(log.back())};
      if (i > 0 && now == before && now.area.is_object()) break;
    }
    return now;
  };
  const Shown empty = shown(json::array({"Output appears here."}));
  ASSERT_TRUE(empty.area.is_object());
  EXPECT_NEAR(bottom(empty.area) - top(empty.area), 160, 0.5);
  // Long lines wrap, and each row they wrap to counts.
  const std::string long_tail = " + ' ' + Array(60).join('wrapped ')";
  for (const auto& [printed, tail] :
       {std::pair{1, std::string()}, {6, std::string()}, {9, std::string()}, {40, std::string()}, {3, long_tail}}) {
    ASSERT_NO_FATAL_FAILURE(real_click(*person, widget("Clear")));
    state_when([](const json& s) { return s["scripts"]["console"].empty(); }, "Clear left the log");
    // A run leaves its text in the input line: each script replaces the one before.
    ASSERT_NO_FATAL_FAILURE(run_in_console(
        *person, "for (var i = 0; i < " + std::to_string(printed) + "; i++) console.println('line ' + i" + tail + ");",
        true));
    const json log = state_when([&](const json& s) { return s["scripts"]["console"].size() > std::size_t(printed); },
                                "the script's lines never reached the log")["scripts"]["console"];
    const Shown now = shown(log);
    ASSERT_TRUE(now.area.is_object() && now.first.is_object() && now.last.is_object()) << printed;
    const double height = bottom(now.area) - top(now.area);
    EXPECT_GE(height, 160 - 0.5) << printed;
    EXPECT_LE(height, 220 + 0.5) << printed;
    EXPECT_LE(bottom(now.last), bottom(now.area) + 0.5) << "the newest line is out of view with " << printed;
    if (height < 219.5) {
      EXPECT_GE(top(now.first), top(now.area) - 0.5) << "the area scrolled at " << height << " points";
    } else {
      EXPECT_LT(top(now.first), top(now.area)) << "a long log does not scroll";
    }
  }
}

// Ctrl+Enter runs the input and leaves the keys with it: what is typed next goes on the same
// line, with no click in between, and runs in its turn.
TEST_F(ScriptsWindow, TheConsoleInputKeepsTheKeysAfterCtrlEnter) {
  ok({"command", "id=tools.js_console"});
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ASSERT_NO_FATAL_FAILURE(run_in_console(*person, "1+1"));
  state_when([](const json& s) { return s["scripts"]["console"] == json::array({"> 1+1", "2"}); },
             "the first run never reached the log");
  ASSERT_TRUE(person->type("+3").has_value());
  state_when([](const json& s) { return s["scripts"]["console_input"] == "1+1+3"; },
             "the input line lost the keys after Ctrl+Enter");
  ASSERT_TRUE(person->tap_holding("Return", "Control_L").has_value());
  state_when([](const json& s) { return s["scripts"]["console"].size() == 4 && s["scripts"]["console"][3] == "5"; },
             "the second run never reached the log");
}

TEST_F(ScriptsWindow, DocumentScriptsSavedInTheDialogAreThoseTheToolsList) {
  ok({"command", "id=tools.document_js"});
  EXPECT_EQ(ok({"state"})["dialog"], "DocumentJs");
  EXPECT_EQ(count("This document has no document-level scripts."), 1u);

  // Saved under the trimmed name; a blank name saves nothing.
  type_into("Script source", "var greeting = 'hi';");
  click("Save");
  EXPECT_EQ(ok({"state"})["documents"][0]["dirty"], false);
  type_into("Script Name:", "  Init ");
  click("Save");
  EXPECT_EQ(count("This document has no document-level scripts."), 0u);
  EXPECT_EQ(widget("Init")["selected"], false) << "the field still holds the spaces typed around the name";
  type_into("Script Name:", "Other");
  type_into("Script source", "function twice(x) { return 2 * x; }");
  click("Save");
  ok({"screenshot", "--out", "/tmp/scripts_document-js.png"});

  // Delete needs the exact name of a listed script.
  type_into("Script Name:", "init");
  click("Delete");
  EXPECT_EQ(count("Init"), 1u);
  // Choosing a listed script loads it; deleting it empties both fields.
  click("Other");
  EXPECT_EQ(scripts()["script_name"], "Other");
  EXPECT_EQ(widget("Other")["selected"], true);
  EXPECT_EQ(widget("Script source", "MultilineTextInput")["value"], "function twice(x) { return 2 * x; }");
  click("Delete");
  EXPECT_EQ(scripts()["script_name"], "");
  EXPECT_EQ(count("Other"), 0u);
  click("Close");

  // The saved file holds what the tool makes of the same edits on the original.
  const json listed = tool_on(save_copy("scripted.pdf"), "js_document_scripts");
  EXPECT_EQ(listed["scripts"], json::array({{{"name", "Init"}, {"script", "var greeting = 'hi';"}}})) << listed.dump();
  const auto by_tool =
      run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
                              {{"tool", "js_set_document_script"},
                               {"args", {{"doc", 1}, {"name", "Init"}, {"script", "var greeting = 'hi';"}}}}}));
  ASSERT_EQ(by_tool.size(), 2u);
  EXPECT_EQ(by_tool[1]["scripts"], listed["scripts"]);

  // Each save and delete is one undo step.
  ok({"command", "id=edit.undo"});
  EXPECT_EQ(ok({"state"})["notice"], "Undid Delete document JavaScript");
  ok({"command", "id=tools.document_js"});
  EXPECT_EQ(count("Other"), 1u);
}

TEST_F(ScriptsWindow, ACustomStampIsMadeFromAFilePlacedWhereClickedAndDeleted) {
  const fs::path mark = scratch_.path() / "mark.pdf";
  std::ofstream(mark, std::ios::binary) << mark_page();
  const fs::path big = scratch_.path() / "big.png";
  std::ofstream(big, std::ios::binary) << std::string(4'194'305, 'x');
  ASSERT_EQ(fs::file_size(big), 4'194'305u);

  ok({"command", "id=comment.stamp"});
  EXPECT_EQ(count("Custom"), 1u);
  answer(big.string());
  click("Create custom stamp…");
  state_when([](const json& s) { return s["notice"] == "big.png is too large for a stamp (at most 4 MB)"; },
             "the large file was never refused");
  EXPECT_TRUE(ok({"state"})["dialog"].is_null());
  // The picker asks for one PDF or image file, in the interface language.
  ok({"set", "key=language", "value=de"});
  answer(big.string());
  click("Eigenen Stempel erstellen…");
  state_when([](const json& s) { return s["notice"] == "big.png ist zu groß für einen Stempel (höchstens 4 MB)"; },
             "the large file was never refused in German");
  ok({"set", "key=language", "value=en"});
  {
    std::ifstream asked_in(scratch_.path() / "answers.txt.asked");
    std::string asked;
    std::getline(asked_in, asked);
    EXPECT_EQ(asked,
              "open_file\tSelect a file for the stamp\tPDF or image: pdf png jpg jpeg tif tiff gif bmp jp2 j2k jpx\t");
    std::getline(asked_in, asked);
    EXPECT_EQ(asked,
              "open_file\tDatei für den Stempel auswählen\tPDF oder Bild: pdf png jpg jpeg tif tiff gif bmp jp2 "
              "j2k jpx\t");
  }

  answer(mark.string());
  click("Create custom stamp…");
  state_when([](const json& s) { return s["dialog"] == "CreateStamp"; }, "the stamp dialog never opened");
  EXPECT_EQ(count("From mark.pdf"), 1u);
  EXPECT_EQ(widget("Category:", "TextInput")["value"], "My stamps");
  EXPECT_EQ(widget("Name:", "TextInput")["value"], "mark");
  // The two rows of the grid stand 8 points apart.
  EXPECT_NEAR(
      widget("Name:", "TextInput")["rect"][1].get<double>() - widget("Category:", "TextInput")["rect"][3].get<double>(),
      8, 1);
  // Its columns stand 10 points apart: each field starts 10 points after the wider label.
  const double labels_end = std::max(widget("Category:", "Label")["rect"][2].get<double>(),
                                     widget("Name:", "Label")["rect"][2].get<double>());
  EXPECT_NEAR(widget("Category:", "TextInput")["rect"][0].get<double>() - labels_end, 10, 1);
  EXPECT_NEAR(widget("Name:", "TextInput")["rect"][0].get<double>() - labels_end, 10, 1);
  EXPECT_EQ(count("Categories"), 0u) << "no drop-down without stamps";
  // 8 points under the heading, 8 more to the grid, 12 from the grid to the buttons.
  const auto gap = [&](const json& above, const json& below) {
    return below["rect"][1].get<double>() - above["rect"][3].get<double>();
  };
  EXPECT_NEAR(gap(widget("Create Custom Stamp", "Label"), widget("From mark.pdf")), 8, 1);
  EXPECT_NEAR(gap(widget("From mark.pdf"), widget("Category:", "TextInput")), 8, 1);
  EXPECT_NEAR(gap(widget("Name:", "TextInput"), widget("OK")), 12, 1);
  type_into("Name:", "  ");
  EXPECT_EQ(widget("OK")["enabled"], false);
  type_into("Name:", " Checked ");
  ok({"screenshot", "--out", "/tmp/scripts_create-stamp.png"});
  click("OK");
  EXPECT_EQ(scripts()["custom_stamps"],
            json::array({{{"category", "My stamps"}, {"name", "Checked"}, {"file", "mark.pdf"}}}));
  EXPECT_EQ(view()["tool"], "custom-stamp-0");

  // A click on the page places it centred there and puts the tool down.
  const json page = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100; }), 1);
  ASSERT_TRUE(page.is_array());
  const double x = page[0].get<double>() + 100 * 4.0 / 3;
  const double y = page[1].get<double>() + 50 * 4.0 / 3;
  ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y)});
  EXPECT_EQ(view()["tool"], "select");
  // A second click places nothing more.
  ok({"click", "x=" + std::to_string(x + 60), "y=" + std::to_string(y)});
  const json placed = tool_on(save_copy("stamped.pdf"), "comment_list");
  ASSERT_EQ(placed["count"], 1) << placed.dump();
  const auto by_tool = run_script(json::array(
      {{{"tool", "doc_open"}, {"args", {{"path", file().string()}}}},
       {{"tool", "stamp_custom"},
        {"args", {{"doc", 1}, {"page", 1}, {"path", mark.string()}, {"at", {100, 50}}, {"name", "Checked"}}}},
       {{"tool", "comment_list"}, {"args", {{"doc", 1}}}}}));
  ASSERT_EQ(by_tool.size(), 3u);
  const json& ours = placed["comments"][0];
  const json& theirs = by_tool[2]["comments"][0];
  EXPECT_EQ(ours["type"], "Stamp");
  EXPECT_EQ(ours["contents"], theirs["contents"]);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(ours["rect"][i].get<double>(), theirs["rect"][i].get<double>(), 1.0);
  (void)settled();
  ok({"screenshot", "--out", "/tmp/scripts_custom-stamp-placed.png"});

  // The row's context menu deletes the stamp and puts down whatever tool was armed.
  ok({"command", "id=comment.stamp"});
  // The custom section ends the long stamps list: scrolled into view first.
  const json hint = widget("Choose a stamp, then click on the page to place it.");
  ASSERT_TRUE(hint.is_object());
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  // Forty notches go well past the list's end, which stops the scroll there.
  ASSERT_TRUE(person->wheel(hint["rect"][0].get<double>() + 20, hint["rect"][3].get<double>() + 40, 40).has_value());
  // The row once the list has stopped moving under it.
  json row = widget("Checked", "Button");
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const json again = widget("Checked", "Button");
    if (row.is_object() && again == row) break;
    row = again;
  }
  ASSERT_TRUE(row.is_object());
  // "Create custom stamp…" stands 4 points under the last row.
  EXPECT_NEAR(widget("Create custom stamp…")["rect"][1].get<double>() - row["rect"][3].get<double>(), 4, 1);
  const json bounds = row["rect"];
  const std::string row_x = "x=" + std::to_string((bounds[0].get<double>() + bounds[2].get<double>()) / 2);
  const std::string row_y = "y=" + std::to_string((bounds[1].get<double>() + bounds[3].get<double>()) / 2);
  ok({"click", row_x, row_y});
  EXPECT_EQ(view()["tool"], "custom-stamp-0");
  ok({"click", row_x, row_y, "button=right"});
  click("Delete stamp");
  EXPECT_TRUE(scripts()["custom_stamps"].empty());
  EXPECT_EQ(view()["tool"], "select");
}

// A second stamp can take the category of one already made from the list beside the field.
TEST_F(ScriptsWindow, TheCategoryListOffersTheCategoriesInUse) {
  const fs::path mark = scratch_.path() / "mark.pdf";
  std::ofstream(mark, std::ios::binary) << mark_page();
  ok({"command", "id=comment.stamp"});
  const auto create = [&] {
    answer(mark.string());
    click("Create custom stamp\u2026");
    state_when([](const json& s) { return s["dialog"] == "CreateStamp"; }, "the stamp dialog never opened");
  };
  create();
  type_into("Category:", "Seals of office");
  click("OK");
  create();
  ASSERT_EQ(count("Categories"), 1u) << "the list button comes with the first category";
  type_into("Category:", "Other");
  click("Categories");
  const json entries = labelled("Seals of office");
  json entry;
  for (const json& w : entries)
    if (w["role"] != "TextInput" && w["role"] != "Label") entry = w;
  ASSERT_TRUE(entry.is_object()) << "the list shows the category in use";
  const json r = entry["rect"];
  ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
      "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
  EXPECT_EQ(widget("Category:", "TextInput")["value"], "Seals of office");
  click("OK");
  const json stamps = scripts()["custom_stamps"];
  ASSERT_EQ(stamps.size(), 2u) << stamps.dump();
  EXPECT_EQ(stamps[1]["category"], "Seals of office");
}

TEST_F(ScriptsWindow, TextStillBeingTypedOnThePageIsSavedWithTheDocument) {
  const json page = rect_of(settled([](const json& s) { return s["zoom_percent"] == 100; }), 1);
  ASSERT_TRUE(page.is_array());
  ok({"command", "id=sign.fill.text"});
  ok({"click", "x=" + std::to_string(page[0].get<double>() + 40 * 4.0 / 3),
      "y=" + std::to_string(page[1].get<double>() + 100 * 4.0 / 3)});
  ok({"type", "text=Kept on save"});
  EXPECT_EQ(ok({"state"})["fill_sign"]["text_entry"]["text"], "Kept on save");
  const json listed = tool_on(save_copy("typed.pdf"), "comment_list");
  ASSERT_EQ(listed["count"], 1) << listed.dump();
  EXPECT_EQ(listed["comments"][0]["contents"], "Kept on save");
  EXPECT_TRUE(ok({"state"})["fill_sign"]["text_entry"].is_null());
}

class GermanScriptsWindow : public ScriptsWindow {
 protected:
  // The language is the window's from the start: switching it with the console open would take
  // the input line's focus away.
  void SetUp() override {
    start(form_page(), {{"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}});
    if (IsSkipped() || HasFatalFailure()) return;
    ok({"set", "key=zoom", "value=100"});
  }
};

// The input line is announced in the window's language, as every other field is.
TEST_F(GermanScriptsWindow, TheInputLineIsNamedInTheWindowsLanguage) {
  ok({"command", "id=tools.js_console"});
  json line;
  for (int i = 0; i < 200 && !line.is_object(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const json shown = ok({"inspect", "limit=5000"});
    for (const json& w : shown["widgets"])
      if (w.value("role", "") == "MultilineTextInput") line = w;
  }
  ASSERT_TRUE(line.is_object()) << "no console input line";
  EXPECT_EQ(line.value("label", ""), "Konsoleneingabe");
}

// An alert shows the script's own words in any language, even words the catalogue translates
// elsewhere ("Cancel" is the buttons' "Abbrechen").
TEST_F(GermanScriptsWindow, AnAlertIsShownAsTheScriptWroteIt) {
  ok({"command", "id=tools.js_console"});
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ASSERT_NO_FATAL_FAILURE(run_in_console(*person, "app.alert('Cancel');"));
  const json state =
      state_when([](const json& s) { return !s["scripts"]["console"].empty(); }, "the typed script never ran");
  EXPECT_EQ(state["scripts"]["console"][0], "> app.alert('Cancel');");
  EXPECT_EQ(state["notice"], "Cancel");
}

// An address a console script asks to open is asked about at once, in front of the console:
// the question's Cancel drops the address, and the console under it keeps working afterwards.
TEST_F(ScriptsWindow, AnAddressAScriptAsksForIsAskedAboutInFrontOfItsConsole) {
  ok({"command", "id=tools.js_console"});
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ASSERT_NO_FATAL_FAILURE(run_in_console(*person, "app.launchURL('https://example.com/a');"));
  state_when([](const json& s) { return !s["scripts"]["console"].empty(); }, "the typed script never ran");
  json question;
  for (int i = 0; i < 200 && !question.is_object(); ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    question = widget("Open link", "Button");
  }
  ASSERT_TRUE(question.is_object()) << "the address was not asked about while the console is open";
  EXPECT_EQ(ok({"state"})["dialog"], "JsConsole");
  ASSERT_NO_FATAL_FAILURE(real_click(*person, widget("Cancel", "Button")));
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gone = count("Open link") == 0;
  }
  EXPECT_TRUE(gone) << "Cancel kept the question";
  EXPECT_EQ(ok({"state"})["dialog"], "JsConsole") << "the question's Cancel closed the console";
  // The console's own Close, inside its dialog, works again once the question has gone.
  const json console = widget("JavaScript Console", "Dialog");
  ASSERT_TRUE(console.is_object());
  json close;
  for (const json& w : labelled("Close"))
    if (w["role"] == "Button" && w["rect"][1] >= console["rect"][1] && w["rect"][3] <= console["rect"][3]) close = w;
  ASSERT_NO_FATAL_FAILURE(real_click(*person, close));
  state_when([](const json& s) { return s["dialog"].is_null(); }, "the console's Close did not close it");
}

// A 400 x 300 point XFA form whose field "spin" has a calculate script that never ends: the
// loop limit stops it while the form opens.
std::string xfa_endless_calculate() {
  return testing_pages::xfa_form_pdf(
      "<field name=\"spin\" w=\"200pt\" h=\"20pt\"><ui><textEdit/></ui><calculate><script "
      "contentType=\"application/x-formcalc\">while (1) do endwhile</script></calculate></field>",
      "<form1/>");
}

class OpeningScriptsWindow : public PageViewWindow {};

// What the form's scripts report while the document opens reaches the console as an edit's
// script errors do, once.
TEST_F(OpeningScriptsWindow, AFailureOfTheOpeningScriptsShowsInTheConsole) {
  start(xfa_endless_calculate());
  if (HasFatalFailure() || IsSkipped()) return;
  ok({"command", "id=tools.js_console"});
  const auto failures = [](const json& state) {
    std::size_t found = 0;
    for (const json& line : state["scripts"]["console"])
      if (line.is_string() && line.get<std::string>().find("(calculate): ") != std::string::npos) ++found;
    return found;
  };
  const json state = state_when([&](const json& s) { return failures(s) > 0; },
                                "the opening scripts' failure never reached the console");
  EXPECT_EQ(state["dialog"], "JsConsole");
  EXPECT_EQ(failures(state), 1u) << state["scripts"]["console"].dump();
  EXPECT_EQ(failures(ok({"state"})), 1u);
}

}  // namespace
}  // namespace quirelet::gui
