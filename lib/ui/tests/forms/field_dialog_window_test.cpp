// The field properties dialog and the form data commands in the real window: every tab's
// settings confirmed through the dialog give the file the automation tools give for the same
// values, the scripts the format, range and calculation settings write, the locked field, and
// form data exported, imported and merged through files the scripted file dialog picks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include "quirelet/testing/qpdf.hpp"
#include "quirelet/testing/testing.hpp"
#include "quirelet/ui/shell/screenshot.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// One page with the text fields "Name" (value `name_value` when given, `name_extra` added to its
// dictionary), "qty" and "price", and a locked check box "agree".
std::string form_pdf(const std::string& name_value = "", const std::string& name_extra = "") {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >>");
  const std::string value = name_value.empty() ? std::string() : " /V (" + name_value + ")";
  pdf.add("<< /FT /Tx /T (Name)" + value + name_extra +
          " /DA (/Helv 0 Tf 0 g) /Type /Annot /Subtype /Widget /Rect [72 700 272 720] /P 3 0 R /F 4 >>");
  pdf.add("<< /FT /Tx /T (qty) /Type /Annot /Subtype /Widget /Rect [72 650 172 670] /P 3 0 R /F 4 >>");
  pdf.add("<< /FT /Tx /T (price) /Type /Annot /Subtype /Widget /Rect [72 600 172 620] /P 3 0 R /F 4 >>");
  pdf.add(
      "<< /FT /Btn /T (agree) /V /Off /AS /Off /F 132 /Type /Annot /Subtype /Widget /Rect [72 550 92 570] /P 3 0 R "
      "/AP << /N << /Yes 8 0 R /Off 8 0 R >> >> >>");
  pdf.add_stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "");
  return pdf.build("/Root 1 0 R");
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The dictionary of the field named `name` as qpdf reads it, with references followed (the page
// and the drawn appearance left out, as their object numbers say nothing of the field).
json field_dictionary(const fs::path& file, const std::string& name) {
  const auto run = testing::run_program(
      {"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline", file.string()});
  const json tree = json::parse(run.output, nullptr, false);
  if (!tree.is_object()) return json(run.output);
  const json& objects = tree["qpdf"][1];
  std::function<json(const json&, int)> resolve = [&](const json& value, int depth) -> json {
    if (depth > 8) return value;
    if (value.is_string() && value.get<std::string>().ends_with(" R")) {
      const json& object = objects.value("obj:" + value.get<std::string>(), json::object());
      return resolve(object.contains("stream") ? object["stream"] : object.value("value", json()), depth + 1);
    }
    json copy = value;
    if (copy.is_object()) {
      for (const char* skipped : {"/P", "/Parent", "/AP"}) copy.erase(skipped);
      for (auto& [key, member] : copy.items()) member = resolve(member, depth + 1);
    } else if (copy.is_array()) {
      for (json& member : copy) member = resolve(member, depth + 1);
    }
    return copy;
  };
  for (const auto& [key, object] : objects.items()) {
    const json& body = object.value("value", json());
    if (body.is_object() && body.value("/T", json()) == "u:" + name) return resolve(body, 0);
  }
  return nullptr;
}

// Checks that our colour is exactly `preset` and the tools' colour, given as the preset's 8-bit
// hex value, the same to the 8-bit step; then gives the tools' side our value, so that the rest
// of the two files can be compared whole.
void expect_preset_colour(const json& ours, json& theirs, const json& preset) {
  EXPECT_EQ(ours, preset);
  ASSERT_TRUE(theirs.is_array() && theirs.size() == 3) << theirs.dump();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(theirs[i].get<double>(), preset[i].get<double>(), 0.5 / 255);
  theirs = ours;
}

// The text of every JavaScript action under a field's /AA, by event key.
std::map<std::string, std::string> field_scripts(const json& field) {
  std::map<std::string, std::string> scripts;
  const json triggers = field.value("/AA", json::object());
  for (const auto& [event, action] : triggers.items()) {
    const json js = action.value("/JS", json());
    if (js.is_string()) scripts[event] = js.get<std::string>().substr(2);  // "u:" prefix
  }
  return scripts;
}

// Two pages; the first has a web link at 72, 500 to 272, 520.
std::string linked_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.add(
      "<< /Type /Annot /Subtype /Link /Rect [72 500 272 520] /Border [0 0 0] "
      "/A << /S /URI /URI (https://old.example/) >> >>");
  return pdf.build("/Root 1 0 R");
}

// The link annotations of the first page as qpdf reads them, their actions followed.
json page_links(const fs::path& file) {
  const auto run =
      testing::run_program({"/usr/bin/qpdf", "--json=2", "--json-key=qpdf", "--json-key=pages", file.string()});
  const json tree = json::parse(run.output, nullptr, false);
  if (!tree.is_object()) return json(run.output);
  const json& objects = tree["qpdf"][1];
  const auto resolve = [&](const json& value) {
    return value.is_string() && value.get<std::string>().ends_with(" R")
               ? objects.value("obj:" + value.get<std::string>(), json::object()).value("value", json())
               : value;
  };
  json links = json::array();
  const json page = objects["obj:" + tree["pages"][0]["object"].get<std::string>()]["value"];
  for (const json& ref : resolve(page.value("/Annots", json::array()))) {
    json link = resolve(ref);
    link.erase("/P");
    if (link.contains("/A")) link["/A"] = resolve(link["/A"]);
    // A destination names its page by object; the files number their pages differently.
    if (link.contains("/Dest") && !link["/Dest"].empty()) {
      for (std::size_t i = 0; i < tree["pages"].size(); ++i) {
        if (tree["pages"][i]["object"] == link["/Dest"][0]) link["/Dest"][0] = i;
      }
    }
    links.push_back(std::move(link));
  }
  return links;
}

class FieldDialogWindow : public WindowSession {
 protected:
  void SetUp() override { start_window({{"QUIRELET_DIALOG_ANSWERS", answers().string()}}); }

  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path file = scratch_.path() / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  void open(const fs::path& file) { EXPECT_EQ(ok({"open", "path=" + file.string()})["opened"], file.string()); }

  void click(const std::string& label) { ok({"click", "label=" + label}); }
  // Opens a drop-down and picks an entry of its list.
  void choose(const std::string& box, const std::string& entry) {
    click(box);
    click(entry);
  }
  // Replaces the text of a box with `text`.
  void type_into(const std::string& box, const std::string& text) {
    click(box);
    ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
    ok({"type", "text=" + text});
  }

  void answer(const std::vector<std::string>& lines) {
    std::ofstream out(answers(), std::ios::app);
    for (const std::string& line : lines) out << line << "\n";
  }

  void save_and_wait() {
    command("file.save");
    state_when([](const json& s) { return s["documents"][0]["dirty"] == false; }, "the document was never saved");
  }

  // Picks `line` of an open list by a click on its middle, confirms the dialog with OK, saves,
  // and gives the scripts of the field "Name" in the saved `file`.
  std::map<std::string, std::string> pick_confirm_and_save(const json& line, const fs::path& file) {
    const json& r = line["rect"];
    ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
        "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
    click("OK");
    save_and_wait();
    return field_scripts(field_dictionary(file, "Name"));
  }

  // `tools` applied to a fresh copy of `bytes` by the command-line program, saved as `name`.
  fs::path with_tools(const std::string& name, const std::string& bytes, const json& tools) {
    write("in-" + name, bytes);
    json script = json::array({{{"tool", "doc_open"}, {"args", {{"path", "in-" + name}}}}});
    for (const json& tool : tools) script.push_back(tool);
    script.push_back({{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", name}}}});
    std::ofstream(scratch_.path() / "script.json") << script.dump();
    const auto run =
        run_cli({"run", "--script", (scratch_.path() / "script.json").string(), "--root", scratch_.path().string()});
    EXPECT_EQ(run.exit_code, 0) << run.error;
    return scratch_.path() / name;
  }

  json form_fields(const fs::path& file) {
    const json script = json::array({{{"tool", "doc_open"}, {"args", {{"path", file.filename().string()}}}},
                                     {{"tool", "form_fields"}, {"args", {{"doc", 1}}}}});
    std::ofstream(scratch_.path() / "fields.json") << script.dump();
    const auto run =
        run_cli({"run", "--script", (scratch_.path() / "fields.json").string(), "--root", scratch_.path().string()});
    EXPECT_EQ(run.exit_code, 0) << run.error;
    // The printed steps are indented JSON values, each ending with a closing brace of its own line.
    std::istringstream lines(run.output);
    std::string line;
    std::string chunk;
    std::vector<json> steps;
    while (std::getline(lines, line)) {
      chunk += line + "\n";
      if (line == "}") {
        steps.push_back(json::parse(chunk, nullptr, false));
        chunk.clear();
      }
    }
    return steps.size() == 2 ? steps[1]["fields"] : json(run.output);
  }

  struct CliRun {
    int exit_code = -1;
    std::string output;
    std::string error;
  };
  CliRun run_cli(const std::vector<std::string>& words) {
    auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value());
    if (!run) return {};
    return {run->exit_code, run->standard_output, run->standard_error};
  }

  // Kept for a person to look at when QUIRELET_TEST_SHOTS names a folder; the screenshot is
  // taken either way, so a failing capture fails the test.
  void screenshot(const std::string& name) {
    const char* folder = std::getenv("QUIRELET_TEST_SHOTS");
    const fs::path target = folder != nullptr ? fs::path(folder) / name : scratch_.path() / name;
    fs::create_directories(target.parent_path());
    ok({"screenshot", "--out", target.string()});
  }

  json notice_when(const std::string& text) {
    return state_when([&](const json& s) { return s["notice"] == text; }, ("no notice " + text).c_str());
  }

  fs::path answers() const { return scratch_.path() / "answers.txt"; }
};

TEST_F(FieldDialogWindow, EveryTabsSettingsEqualTheAutomationToolsAndWriteTheirScripts) {
  QUIRELET_REQUIRE_QPDF();
  const fs::path file = write("form.pdf", form_pdf());
  open(file);
  state_with_page();
  ok({"set", "key=field-properties", "value=Name"});
  json state = ok({"state"});
  EXPECT_EQ(state["dialog"], "FieldProps");
  EXPECT_EQ(state["field_dialog"]["title"], "Text Field Properties");
  EXPECT_EQ(state["field_dialog"]["changes"], false);
  screenshot("general.png");

  type_into("Tooltip:", "Who you are");
  click("Required");
  click("Appearance");
  click("Auto");
  choose("Line Style:", "Dashed");
  press("Fill Color: Yellow");
  {
    // The preset clicked is ringed beside the text's own black; the fill's second row of five
    // starts under its first, not under the "No color" box before it.
    const json shown = ok({"inspect", "query=Color: "})["widgets"];
    std::vector<std::string> ringed;
    std::map<std::string, json> at;
    for (const json& w : shown) {
      if (w.value("selected", false)) ringed.push_back(w.value("label", ""));
      at[w.value("label", "")] = w.value("rect", json());
    }
    EXPECT_EQ(ringed, (std::vector<std::string>{"Text Color: Black", "Fill Color: Yellow"}));
    ASSERT_TRUE(at["Fill Color: Yellow"].is_array() && at["Fill Color: Blue"].is_array()) << shown.dump();
    EXPECT_NEAR(at["Fill Color: Blue"][0].get<double>(), at["Fill Color: Yellow"][0].get<double>(), 0.5);
    EXPECT_NEAR(at["Fill Color: Blue"][1].get<double>() - at["Fill Color: Yellow"][1].get<double>(), 28, 0.5);
  }
  screenshot("appearance.png");
  click("Position");
  choose("Rotation:", "90\u00B0");
  click("Options");
  {
    // Groups stand 6 points further apart than the boxes inside one group.
    const auto top = [&](const std::string& label) {
      return widget_rect(label).value_or(json::array({0, 0, 0, 0}))[1];
    };
    const auto step = [&](const std::string& from, const std::string& to) {
      return top(to).get<double>() - top(from).get<double>();
    };
    const double inside = step("Scroll long text", "Allow Rich Text Formatting");
    EXPECT_GE(step("Multi-line", "Scroll long text") - inside, 6);
    EXPECT_GE(step("Check spelling", "Comb of") - inside, 6);
    EXPECT_NEAR(step("Password", "Field is used for file selection"), inside, 0.5);
  }
  choose("Alignment:", "Right");
  click("Password");
  click("Check spelling");
  screenshot("options.png");
  click("Format");
  choose("Select format category:", "Number");
  EXPECT_FALSE(ok({"inspect", "query=Example: -1,234.50"})["widgets"].empty());
  screenshot("format.png");
  click("Validate");
  click("Field value is in range:");
  // The bounds have no limit of their own: a maximum past a thousand million million stays.
  type_into("To: value", "\"25000000000000000\"");
  ok({"key", "key=Enter"});
  click("Calculate");
  click("Value is the");
  click("price");
  click("qty");
  screenshot("calculate.png");
  click("Actions");
  choose("Select Action:", "Go to a page view");
  type_into("Action value", "page two");
  click("Add");
  EXPECT_FALSE(ok({"inspect", "query=Enter a page number"})["widgets"].empty());
  choose("Select Action:", "Open a web link");
  type_into("Action value", " https://example.com/help ");
  click("Add");
  EXPECT_FALSE(ok({"inspect", "query=Open a web link: https://example.com/help"})["widgets"].empty());
  const json boxes = ok({"inspect", "query=Action value"})["widgets"];
  for (const json& w : boxes) {
    if (w.value("label", "") == "Action value") {
      EXPECT_EQ(w.value("value", "?"), "") << "an added action empties the box";
    }
  }
  screenshot("actions.png");
  EXPECT_EQ(ok({"state"})["field_dialog"]["changes"], true);
  click("OK");
  state = ok({"state"});
  EXPECT_EQ(state["dialog"], nullptr);
  EXPECT_EQ(state["documents"][0]["dirty"], true);
  save_and_wait();

  // The turn to 90 degrees turns the 200 x 20 widget about its centre: 162, 610 to 182, 810 in
  // page space, which is -18 to 182 from the top of the 792-point page.
  const fs::path cli = with_tools(
      "cli.pdf", form_pdf(),
      json::array({{{"tool", "form_set_props"},
                    {"args",
                     {{"doc", 1},
                      {"field", "Name"},
                      {"tooltip", "Who you are"},
                      {"required", true},
                      {"font_size", 12},
                      {"appearance", {{"style", "dashed"}, {"fill", "#FFF000"}}},
                      {"rect", {162, -18, 182, 182}},
                      {"rotation", 90},
                      {"align", "right"},
                      {"flags", {{"password", true}, {"spell_check", false}}},
                      {"format", {{"type", "number"}, {"decimals", 2}, {"separator", 0}, {"negative", 0}}},
                      {"validate", {{"min", 0}, {"max", 2.5e16}}},
                      {"calculate", {{"op", "sum"}, {"fields", {"price", "qty"}}}}}}},
                   {{"tool", "form_set_actions"},
                    {"args",
                     {{"doc", 1},
                      {"field", "Name"},
                      {"actions", json::array({{{"trigger", "mouse_up"}, {"url", "https://example.com/help"}}})}}}}}));
  EXPECT_EQ(form_fields(file), form_fields(cli));
  json ours = field_dictionary(file, "Name");
  json theirs = field_dictionary(cli, "Name");
  // The tool reads its rectangle in 32-bit display coordinates, so its corners are near, not equal.
  ASSERT_EQ(ours["/Rect"].size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(ours["/Rect"][i].get<double>(), theirs["/Rect"][i].get<double>(), 0.001);
  EXPECT_EQ(ours["/Rect"], json({162, 610, 182, 810}));
  ours.erase("/Rect");
  theirs.erase("/Rect");
  expect_preset_colour(ours["/MK"]["/BG"], theirs["/MK"]["/BG"], {1.0, 0.94, 0.0});
  EXPECT_EQ(ours, theirs);
  const std::map<std::string, std::string> scripts = field_scripts(ours);
  EXPECT_EQ(scripts.at("/F"), "AFNumber_Format(2, 0, 0, 0, \"\", true);");
  EXPECT_EQ(scripts.at("/K"), "AFNumber_Keystroke(2, 0, 0, 0, \"\", true);");
  EXPECT_EQ(scripts.at("/V"), "AFRange_Validate(true, 0, true, 25000000000000000);");
  EXPECT_EQ(scripts.at("/C"), "AFSimple_Calculate(\"SUM\", new Array(\"price\", \"qty\"));");
}

// The Position tab's labels stand whole before their boxes, in English and in German, and a box
// dragged by the pointer moves its number half a point per point.
TEST_F(FieldDialogWindow, PositionLabelsStandWholeAndTheBoxesDragHalfAPointPerPoint) {
  const fs::path file = write("form.pdf", form_pdf());
  open(file);
  state_with_page();
  const auto settled_widgets = [&] {
    json last;
    for (int i = 0; i < 60; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const json now = ok({"inspect", "limit=5000"})["widgets"];
      if (now == last) break;
      last = now;
    }
    return last;
  };
  const auto find = [](const json& all, const std::string& role, const std::string& label) {
    for (const json& w : all) {
      if (w.value("role", "") == role && w.value("label", "") == label && w.contains("rect")) return w;
    }
    return json();
  };
  struct Language {
    const char* code;
    std::vector<std::string> labels;
    const char* tab;
  };
  const Language languages[] = {{"en", {"Left:", "Bottom:", "Width:", "Height:"}, "Position"},
                                {"de", {"Links:", "Unten:", "Breite:", "Höhe:"}, "Position"}};
  for (const Language& language : languages) {
    SCOPED_TRACE(language.code);
    ok({"set", "key=language", std::string("value=") + language.code});
    ok({"set", "key=field-properties", "value=Name"});
    click(language.tab);
    const json all = settled_widgets();
    const json rotation = find(all, "Label", language.code == std::string("en") ? "Rotation:" : "Drehung:");
    ASSERT_TRUE(rotation.is_object()) << "no rotation row";
    const double line = rotation["rect"][3].get<double>() - rotation["rect"][1].get<double>();
    for (const std::string& text : language.labels) {
      SCOPED_TRACE(text);
      const json label = find(all, "Label", text);
      const json box = find(all, "TextInput", text);
      ASSERT_TRUE(label.is_object() && box.is_object());
      EXPECT_NEAR(label["rect"][3].get<double>() - label["rect"][1].get<double>(), line, 1) << "the label breaks";
      EXPECT_LE(label["rect"][2].get<double>(), box["rect"][0].get<double>());
    }
    ok({"key", "key=Escape"});
    state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialog stayed open");
  }
  ok({"set", "key=language", "value=en"});
  ok({"set", "key=field-properties", "value=Name"});
  // A drag of 40 points moves a position box by 20 points and the text size by 10.
  struct Drag {
    const char* tab;
    const char* box;
    double moved;
  };
  for (const Drag& drag : {Drag{"Position", "Left:", 20}, Drag{"Appearance", "Font Size:", 10}}) {
    SCOPED_TRACE(drag.box);
    click(drag.tab);
    // The automatic size takes no drag: unticked, the box starts at 12 pt.
    if (drag.tab == std::string("Appearance")) click("Auto");
    const json box = find(settled_widgets(), "TextInput", drag.box);
    ASSERT_TRUE(box.is_object());
    const double before = std::stod(box.value("value", "0"));
    const double x = (box["rect"][0].get<double>() + box["rect"][2].get<double>()) / 2;
    const double y = (box["rect"][1].get<double>() + box["rect"][3].get<double>()) / 2;
    ok({"drag", "from=" + json::array({x, y}).dump(), "to=" + json::array({x + 40, y}).dump(), "steps=8"});
    const double after = std::stod(find(settled_widgets(), "TextInput", drag.box).value("value", "0"));
    EXPECT_NEAR(after - before, drag.moved, drag.moved / 8) << "dragged from " << before << " to " << after;
  }
}

// The General tab's boxes stand 12 points right of the longer of its two labels, in a short
// language and a long one.
TEST_F(FieldDialogWindow, GeneralBoxesStandTwelvePointsFromTheirLabels) {
  const fs::path file = write("form.pdf", form_pdf());
  open(file);
  state_with_page();
  struct Language {
    const char* code;
    const char* name;
    const char* tooltip;
  };
  for (const Language& language : {Language{"en", "Name:", "Tooltip:"}, Language{"de", "Name:", "QuickInfo:"}}) {
    SCOPED_TRACE(language.code);
    ok({"set", "key=language", std::string("value=") + language.code});
    ok({"set", "key=field-properties", "value=Name"});
    json widgets;
    json last;
    for (int i = 0; i < 60; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      widgets = ok({"inspect", "limit=5000"})["widgets"];
      if (widgets == last) break;
      last = widgets;
    }
    const auto right_of = [&](const std::string& role, const std::string& label, int side) {
      for (const json& w : widgets)
        if (w.value("role", "") == role && w.value("label", "") == label && w.contains("rect"))
          return w["rect"][side].get<double>();
      ADD_FAILURE() << "no " << role << " " << label;
      return 0.0;
    };
    const double labels_end = std::max(right_of("Label", language.name, 2), right_of("Label", language.tooltip, 2));
    for (const char* label : {language.name, language.tooltip}) {
      EXPECT_LT(right_of("Label", label, 3) - right_of("Label", label, 1), 20) << label << " breaks";
      EXPECT_NEAR(right_of("TextInput", label, 0) - labels_end, 12, 1.5) << label;
      EXPECT_NEAR(right_of("TextInput", label, 2) - right_of("TextInput", label, 0), 340, 0.5) << label;
    }
    ok({"key", "key=Escape"});
    state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialog stayed open");
  }
  ok({"set", "key=language", "value=en"});
}

// The frame's spaces are what they say: 6 points under the title and under the tab strip, 6 from
// "Locked" to the buttons; the toolkit's spacing between items is part of them, not added.
TEST_F(FieldDialogWindow, TheFramesPartsStandTheirSpacesApart) {
  const fs::path file = write("form.pdf", form_pdf());
  open(file);
  state_with_page();
  ok({"set", "key=field-properties", "value=agree"});
  ASSERT_EQ(ok({"state"})["field_dialog"]["locked_notice"], true);
  json widgets;
  json last;
  for (int i = 0; i < 60; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    widgets = ok({"inspect", "limit=5000"})["widgets"];
    if (widgets == last) break;
    last = widgets;
  }
  const auto edge = [&](const std::string& role, const std::string& label, int side) {
    for (const json& w : widgets)
      if (w.value("role", "") == role && w.value("label", "") == label && w.contains("rect"))
        return w["rect"][side].get<double>();
    ADD_FAILURE() << "no " << role << " " << label;
    return 0.0;
  };
  EXPECT_NEAR(edge("Button", "General", 1) - edge("Label", "Check Box Properties", 3), 6, 1);
  EXPECT_NEAR(
      edge("Label", "This field is locked. Unlock it to change its properties.", 1) - edge("Button", "General", 3), 6,
      1);
  EXPECT_NEAR(edge("Button", "OK", 1) - edge("CheckBox", "Locked", 3), 6, 1);
}

// The currency list shows each symbol as it is stored: the Swiss franc's line is "CHF " with
// its trailing space, and picking it writes all four characters into the format script.
TEST_F(FieldDialogWindow, CurrencyLinesShowTheStoredSymbolsAndCHFKeepsItsSpace) {
  QUIRELET_REQUIRE_QPDF();
  const fs::path file = write("form.pdf", form_pdf());
  open(file);
  state_with_page();
  ok({"set", "key=field-properties", "value=Name"});
  click("Format");
  choose("Select format category:", "Number");
  click("Currency symbol:");
  json options = json::array();
  for (int i = 0; i < 50 && options.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    options = ok({"inspect", "role=ListBoxOption"})["widgets"];
  }
  std::vector<std::string> lines;
  json franc = nullptr;
  for (const json& w : options) {
    lines.push_back(w.value("label", ""));
    if (w["label"] == "CHF ") franc = w;
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"None", "$", "\u20AC", "\u00A3", "\u00A5", "CHF "}));
  // A new number format has no symbol: its line is the one marked.
  for (const json& w : options) EXPECT_EQ(w.value("selected", false), w["label"] == "None") << w.dump();
  ASSERT_TRUE(franc.is_object());
  const std::map<std::string, std::string> scripts = pick_confirm_and_save(franc, file);
  ASSERT_TRUE(scripts.contains("/F"));
  EXPECT_NE(scripts.at("/F").find("\"CHF \""), std::string::npos) << scripts.at("/F");
}

// A symbol read from the document that is none of the six marks no line of the list, and picking
// the first line ("None") writes an empty symbol into the format script.
TEST_F(FieldDialogWindow, AForeignCurrencySymbolMarksNoLineAndNoneStoresAnEmptySymbol) {
  QUIRELET_REQUIRE_QPDF();
  const fs::path file =
      write("form.pdf",
            form_pdf("", " /AA << /F << /S /JavaScript /JS (AFNumber_Format\\(2, 0, 0, 0, \"kr\", true\\);) >> >>"));
  open(file);
  state_with_page();
  ok({"set", "key=field-properties", "value=Name"});
  click("Format");
  click("Currency symbol:");
  json options = json::array();
  for (int i = 0; i < 50 && options.size() < 6; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    options = ok({"inspect", "role=ListBoxOption"})["widgets"];
  }
  ASSERT_EQ(options.size(), 6U) << options.dump();
  json none = nullptr;
  for (const json& w : options) {
    EXPECT_FALSE(w.value("selected", false)) << w.value("label", "") << " is marked for the symbol \"kr\"";
    if (w["label"] == "None") none = w;
  }
  ASSERT_TRUE(none.is_object());
  const std::map<std::string, std::string> scripts = pick_confirm_and_save(none, file);
  ASSERT_TRUE(scripts.contains("/F"));
  EXPECT_EQ(scripts.at("/F"), "AFNumber_Format(2, 0, 0, 0, \"\", true);");
}

// The notation box is two lines high, and the expression typed there is the field's calculation.
// A range with both bounds unticked is written as the range it is, checking nothing, rather than
// being dropped as no change.
// The dialog opened on a field keeps the page its widget is on, the second page's as well.
TEST_F(FieldDialogWindow, TheDialogKeepsThePageOfTheWidgetItOpensOn) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R] >>");
  pdf.add("<< /FT /Tx /T (first) /Type /Annot /Subtype /Widget /Rect [72 700 272 720] /P 3 0 R /F 4 >>");
  pdf.add("<< /FT /Tx /T (second) /Type /Annot /Subtype /Widget /Rect [72 700 272 720] /P 4 0 R /F 4 >>");
  open(write("pages.pdf", pdf.build("/Root 1 0 R")));
  state_with_page();
  for (const auto& [name, page] : {std::pair{"first", 1}, std::pair{"second", 2}}) {
    SCOPED_TRACE(name);
    ok({"set", "key=field-properties", std::string("value=") + name});
    const json dialog = ok({"state"})["field_dialog"];
    EXPECT_EQ(dialog["field"], name);
    EXPECT_EQ(dialog["page"], page);
    click("Cancel");
    state_when([](const json& s) { return s["field_dialog"].is_null(); }, "the dialog stayed open");
  }
}

TEST_F(FieldDialogWindow, ARangeWithoutBoundsIsWrittenAsEdited) {
  QUIRELET_REQUIRE_QPDF();
  const fs::path file = write("form.pdf", form_pdf());
  open(file);
  state_with_page();
  ok({"set", "key=field-properties", "value=Name"});
  click("Validate");
  click("Field value is in range:");
  click("From:");
  click("To:");
  EXPECT_EQ(ok({"state"})["field_dialog"]["changes"], true);
  click("OK");
  state_when([](const json& s) { return s["documents"][0]["dirty"] == true; }, "the change was never applied");
  save_and_wait();
  const std::map<std::string, std::string> scripts = field_scripts(field_dictionary(file, "Name"));
  ASSERT_TRUE(scripts.contains("/V"));
  EXPECT_EQ(scripts.at("/V"), "AFRange_Validate(false, 0, false, 0);");
}

TEST_F(FieldDialogWindow, TheNotationBoxHoldsTwoLinesAndItsExpressionCalculatesTheField) {
  QUIRELET_REQUIRE_QPDF();
  const fs::path file = write("form.pdf", form_pdf());
  open(file);
  state_with_page();
  ok({"set", "key=field-properties", "value=Name"});
  click("Calculate");
  click("Simplified field notation:");
  json box;
  const json boxes = ok({"inspect", "query=Simplified field notation"})["widgets"];
  for (const json& w : boxes) {
    if (w.value("role", "") == "MultilineTextInput") box = w;
  }
  ASSERT_TRUE(box.is_object()) << "no notation box";
  json label;
  const json labels = ok({"inspect", "query=Value is not calculated"})["widgets"];
  for (const json& w : labels) label = w;
  ASSERT_TRUE(label.is_object());
  const double line = label["rect"][3].get<double>() - label["rect"][1].get<double>();
  const double height = box["rect"][3].get<double>() - box["rect"][1].get<double>();
  EXPECT_GT(height, 1.5 * line);
  EXPECT_LT(height, 3.2 * line) << "the box is " << height << " points high";
  type_into("Simplified field notation", "price * qty");
  click("OK");
  save_and_wait();
  const std::map<std::string, std::string> scripts = field_scripts(field_dictionary(file, "Name"));
  ASSERT_TRUE(scripts.contains("/C"));
  EXPECT_NE(scripts.at("/C").find("price * qty"), std::string::npos) << scripts.at("/C");
}

TEST_F(FieldDialogWindow, LockedFieldsUnlockInTheDialogAndUnchangedOnesApplyNothing) {
  QUIRELET_REQUIRE_QPDF();
  const fs::path file = write("form.pdf", form_pdf());
  open(file);
  state_with_page();
  // An emptied name is refused by the engine after the dialog closed.
  ok({"set", "key=field-properties", "value=qty"});
  type_into("Name:", "  ");
  click("OK");
  json state = ok({"state"});
  EXPECT_EQ(state["dialog"], nullptr);
  EXPECT_EQ(state["notice"], "Change field properties failed: field names can't be empty or contain a period");
  EXPECT_EQ(state["documents"][0]["dirty"], false);
  // Spaces around the same name are no change: OK closes without an edit.
  ok({"set", "key=field-properties", "value=qty"});
  type_into("Name:", "  qty  ");
  EXPECT_EQ(ok({"state"})["field_dialog"]["changes"], false);
  click("OK");
  state = ok({"state"});
  EXPECT_EQ(state["dialog"], nullptr);
  EXPECT_EQ(state["documents"][0]["dirty"], false);

  ok({"set", "key=field-properties", "value=agree"});
  state = ok({"state"});
  EXPECT_EQ(state["field_dialog"]["title"], "Check Box Properties");
  EXPECT_EQ(state["field_dialog"]["locked_notice"], true);
  const json tabs = ok({"inspect", "query=Format"})["widgets"];
  for (const json& w : tabs) EXPECT_NE(w.value("label", ""), "Format") << "check boxes have no Format tab";
  click("Options");
  screenshot("locked.png");
  EXPECT_NE(ui({"click", "label=Check Box Style:"}).exit_code, 0) << "locked controls take no clicks";
  click("Locked");
  EXPECT_EQ(ok({"state"})["field_dialog"]["locked_notice"], false);
  choose("Check Box Style:", "Star");
  click("Check box is checked by default");
  // Enter in the name box confirms the dialog as OK does.
  click("General");
  type_into("Name:", "consent");
  ok({"key", "key=Enter"});
  state = state_when([](const json& s) { return s["dialog"].is_null(); }, "Enter never confirmed the dialog");
  EXPECT_EQ(state["documents"][0]["dirty"], true);
  save_and_wait();

  const fs::path cli = with_tools("cli.pdf", form_pdf(),
                                  json::array({{{"tool", "form_set_props"},
                                                {"args",
                                                 {{"doc", 1},
                                                  {"field", "agree"},
                                                  {"name", "consent"},
                                                  {"locked", false},
                                                  {"check_style", "star"},
                                                  {"default", "Yes"}}}}}));
  EXPECT_EQ(form_fields(file), form_fields(cli));
  EXPECT_EQ(field_dictionary(file, "consent"), field_dictionary(cli, "consent"));
}

TEST_F(FieldDialogWindow, FormDataGoesOutToAFileComesBackInAndMergesIntoASpreadsheet) {
  QUIRELET_REQUIRE_QPDF();
  const fs::path filled = write("Filled.pdf", form_pdf("Ada"));
  open(filled);
  state_with_page();
  const fs::path exported = scratch_.path() / "out" / "data.xfdf";
  fs::create_directories(exported.parent_path());
  answer({exported.string()});
  command("form.export_data");
  notice_when("Exported to " + exported.string());
  EXPECT_NE(read_file(exported).find("Ada"), std::string::npos);
  const std::string asked = read_file(answers().string() + ".asked");
  EXPECT_EQ(asked, "save_file\tExport form data\tXFDF: xfdf; FDF: fdf; XML: xml; CSV: csv; Text: txt\tFilled.xfdf\n");

  // A name ending in .csv writes the values as CSV whatever the filter was.
  const fs::path csv = scratch_.path() / "out" / "data.csv";
  answer({csv.string()});
  command("form.export_data");
  notice_when("Exported to " + csv.string());
  EXPECT_NE(read_file(csv).find("Ada"), std::string::npos);
  EXPECT_EQ(read_file(csv).find("<?xml"), std::string::npos);

  const fs::path empty = write("Empty.pdf", form_pdf());
  open(empty);
  documents_when(2);
  answer({exported.string()});
  command("form.import_data");
  state_when([](const json& s) { return s["documents"][1]["dirty"] == true; }, "the import changed nothing");
  command("file.save");
  state_when([](const json& s) { return s["documents"][1]["dirty"] == false; }, "the document was never saved");
  EXPECT_EQ(form_fields(empty)[0]["value"], "Ada");
  // One undo takes the whole import back.
  command("edit.undo");
  EXPECT_EQ(ok({"state"})["notice"], "Undid Import data.xfdf");

  // A file that is no form data is refused by the engine and changes nothing.
  const fs::path junk = write("junk.xfdf", "not form data");
  answer({junk.string()});
  command("form.import_data");
  state_when(
      [](const json& s) {
        return s["notice"].is_string() && s["notice"].get<std::string>().starts_with("Import junk.xfdf failed: ");
      },
      "the import was not refused");

  // Two data files merge into one spreadsheet, one row each.
  const fs::path second = write("second.xfdf",
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfdf xmlns=\"http://ns.adobe.com/xfdf/\">"
                                "<fields><field name=\"Name\"><value>Bob, Jr.</value></field>"
                                "<field name=\"City\"><value>Oslo</value></field></fields></xfdf>\n");
  const fs::path sheet = scratch_.path() / "out" / "merged.csv";
  answer({exported.string() + "\t" + second.string(), sheet.string()});
  command("form.merge_data");
  notice_when("Merged 2 files into " + sheet.string());
  const std::string merged = read_file(sheet);
  const std::string header = merged.substr(0, merged.find('\n') + 1);
  EXPECT_TRUE(header.starts_with("Name,")) << merged;
  EXPECT_TRUE(header.ends_with(",City\n")) << merged;
  EXPECT_NE(merged.find("\"Bob, Jr.\""), std::string::npos) << merged;
  // A save path set beforehand takes the spreadsheet without a save dialog.
  const fs::path preset_sheet = scratch_.path() / "preset.csv";
  ok({"set", "key=preset-path", "value=" + json(preset_sheet.string()).dump()});
  answer({exported.string() + "\t" + second.string()});
  command("form.merge_data");
  notice_when("Merged 2 files into " + preset_sheet.string());
  EXPECT_EQ(read_file(preset_sheet), merged);
  ok({"set", "key=no-preset-path", "value=\"\""});
  // A file that cannot be read stops the merge before any save dialog.
  answer({(scratch_.path() / "missing.fdf").string()});
  command("form.merge_data");
  const json unread = state_when(
      [](const json& s) {
        return s["notice"].is_string() && s["notice"].get<std::string>().starts_with("Couldn't read missing.fdf: ");
      },
      "the unreadable file was not reported");
  EXPECT_EQ(unread["file_dialog_open"], false);
}

TEST_F(FieldDialogWindow, LinksDrawnAndEditedThroughTheDialogEqualTheLinkTools) {
  QUIRELET_REQUIRE_QPDF();
  const fs::path file = write("links.pdf", linked_pdf());
  open(file);
  state_with_page();
  ok({"set", "key=link-properties", "value=new:1:72,600,272,640"});
  EXPECT_EQ(ok({"state"})["dialog"], "LinkProps");
  EXPECT_FALSE(ok({"inspect", "query=Create Link"})["widgets"].empty());
  EXPECT_FALSE(ok({"inspect", "query=Type the web address."})["widgets"].empty());
  // 460 points of content and the frame's margin of 8 on each side, every control inside.
  {
    const json shown = ok({"inspect", "limit=5000"});
    json frame;
    for (const json& w : shown["widgets"]) {
      if (w.value("role", "") == "Dialog") frame = w["rect"];
      if (frame.is_null() || !w.contains("rect") || w.value("role", "") == "Dialog") continue;
      EXPECT_LE(w["rect"][2].get<double>(), frame[2].get<double>()) << w.value("label", "") << " sticks out";
    }
    ASSERT_TRUE(frame.is_array());
    EXPECT_NEAR(frame[2].get<double>() - frame[0].get<double>(), 476, 1);
  }
  EXPECT_NE(ui({"click", "label=OK"}).exit_code, 0) << "OK waits for an address";
  type_into("Web address", "https://example.org/a");
  choose("Link Type:", "Visible Rectangle");
  choose("Highlight Style:", "Outline");
  choose("Line Thickness:", "Thick");
  press("Color: Red");
  const json swatches = ok({"inspect", "query=Color: "})["widgets"];
  for (const json& w : swatches) {
    EXPECT_EQ(w.value("selected", false), w.value("label", "") == "Color: Red") << w.dump();
  }
  screenshot("link.png");
  click("OK");
  EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  // The existing link leads to the second page instead.
  ok({"set", "key=link-properties", "value=edit:1:0"});
  EXPECT_FALSE(ok({"inspect", "query=Link Properties"})["widgets"].empty());
  bool shown = false;
  const json boxes = ok({"inspect", "query=Web address"})["widgets"];
  for (const json& w : boxes) shown = shown || w.value("value", "") == "https://old.example/";
  EXPECT_TRUE(shown) << "the link's own address is shown";
  click("Go to a page view");
  click("Target page");
  ok({"type", "text=\"2\""});
  ok({"key", "key=Enter"});
  click("OK");
  save_and_wait();

  // The tools read rectangles from the top of the 792-point page.
  const fs::path cli = with_tools(
      "cli.pdf", linked_pdf(),
      json::array({{{"tool", "link_add"},
                    {"args",
                     {{"doc", 1},
                      {"page", 1},
                      {"rect", {72, 152, 272, 192}},
                      {"url", "https://example.org/a"},
                      {"visible", true},
                      {"highlight", "outline"},
                      {"width", 3},
                      {"color", "#E32121"}}}},
                   {{"tool", "link_edit"}, {"args", {{"doc", 1}, {"page", 1}, {"index", 1}, {"to_page", 2}}}}}));
  const json ours = page_links(file);
  json theirs = page_links(cli);
  ASSERT_EQ(ours.size(), 2u) << ours.dump();
  ASSERT_EQ(theirs.size(), 2u) << theirs.dump();
  expect_preset_colour(ours[1].value("/C", json()), theirs[1]["/C"], {0.89, 0.13, 0.13});
  EXPECT_EQ(ours[1], theirs[1]) << "the new link";
  EXPECT_EQ(ours[0].value("/Dest", json()).size(), 2u) << ours[0].dump();
  EXPECT_EQ(ours[0].value("/Dest", json()), theirs[0].value("/Dest", json()));
  EXPECT_EQ(ours[0].value("/Dest", json())[0], 1) << "the second page";
  EXPECT_EQ(ours[0].value("/A", json()), theirs[0].value("/A", json()));
}

// The Item List of a drop-down: "Up" stands left of "Delete" on every entry but the first, the
// buttons end at the list's right edge, "Up" swaps an entry with the one above and "Delete"
// removes it.
// A long web address wraps before its row's "Delete" instead of running under it, every "Delete"
// stands at the box's right edge, and a pointer click on one removes its own row only.
TEST_F(FieldDialogWindow, ActionRowsKeepLongDescriptionsClearOfTheirDeleteButtons) {
  open(write("form.pdf", form_pdf()));
  state_with_page();
  ok({"set", "key=field-properties", "value=Name"});
  click("Actions");
  const std::string address = "https://example.com/a/rather/long/address/that/runs/on";
  choose("Select Action:", "Open a web link");
  type_into("Action value", address);
  click("Add");
  choose("Select Trigger:", "Mouse Down");
  choose("Select Action:", "Reset a form");
  click("Add");
  const std::string link = "Open a web link: " + address;
  std::vector<json> rows;
  std::vector<json> deletes;
  const json shown = ok({"inspect"})["widgets"];
  for (const json& w : shown) {
    const std::string label = w.value("label", "");
    if (label == link || label == "Reset a form") rows.push_back(w["rect"]);
    if (label == "Delete") deletes.push_back(w["rect"]);
  }
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(deletes.size(), 2u);
  SCOPED_TRACE(json({rows, deletes}).dump());
  const auto at = [](const json& r, int i) { return r[i].get<double>(); };
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_LT(at(rows[i], 2), at(deletes[i], 0)) << "row " << i << " runs under its Delete button";
  }
  EXPECT_NEAR(at(deletes[0], 2), at(deletes[1], 2), 0.5);
  // The box spans the dialog, its inner margin of 8 points short of the edge "OK" ends on.
  const auto ok_button = widget_rect("OK");
  ASSERT_TRUE(ok_button.has_value());
  EXPECT_NEAR(at(deletes[0], 2), at(*ok_button, 2) - 8, 1);
  ok({"click", "x=" + std::to_string((at(deletes[0], 0) + at(deletes[0], 2)) / 2),
      "y=" + std::to_string((at(deletes[0], 1) + at(deletes[0], 3)) / 2)});
  EXPECT_TRUE(ok({"inspect", "query=" + link})["widgets"].empty());
  std::size_t left = 0;
  const json remaining = ok({"inspect", "query=Delete"})["widgets"];
  for (const json& w : remaining) left += w.value("label", "") == "Delete" ? 1 : 0;
  EXPECT_EQ(left, 1u);
}

TEST_F(FieldDialogWindow, ItemListRowsMoveUpAndDeleteTheirEntry) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 0 Tf 0 g) >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
  pdf.add(
      "<< /FT /Ch /Ff 131072 /T (Size) /Opt [(A) (B) (C)] /DA (/Helv 0 Tf 0 g) /Type /Annot /Subtype /Widget "
      "/Rect [72 700 272 720] /P 3 0 R /F 4 >>");
  open(write("choice.pdf", pdf.build("/Root 1 0 R")));
  state_with_page();
  ok({"set", "key=field-properties", "value=Size"});
  ASSERT_EQ(ok({"state"})["dialog"], "FieldProps");
  click("Options");
  const auto rows = [&](const std::string& label) {
    std::vector<json> found;
    const json shown = ok({"inspect", "query=" + label});
    for (const json& w : shown["widgets"]) {
      if (w.value("label", "") == label && w.value("clickable", false)) found.push_back(w["rect"]);
    }
    std::ranges::sort(found, {}, [](const json& r) { return r[1].get<double>(); });
    return found;
  };
  const std::vector<json> deletes = rows("Delete");
  const std::vector<json> ups = rows("Up");
  ASSERT_EQ(deletes.size(), 3u);
  ASSERT_EQ(ups.size(), 2u) << "the first entry has no Up";
  const auto list = widget_rect("field-items");
  for (std::size_t i = 0; i < ups.size(); ++i) {
    EXPECT_LT(ups[i][2].get<double>(), deletes[i + 1][0].get<double>());
    EXPECT_NEAR(deletes[i + 1][2].get<double>(), deletes[0][2].get<double>(), 0.5);
  }
  if (list) {
    EXPECT_NEAR(deletes[0][2].get<double>(), (*list)[2].get<double>(), 16) << "ends at the list's edge";
  }
  const auto press_at = [&](const json& r) {
    const double x = (r[0].get<double>() + r[2].get<double>()) / 2;
    const double y = (r[1].get<double>() + r[3].get<double>()) / 2;
    ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y)});
  };
  const auto entries = [&] {
    std::vector<std::pair<double, std::string>> shown;
    for (const std::string text : {"A", "B", "C", "D"}) {
      const json found = ok({"inspect", "query=" + text});
      for (const json& w : found["widgets"]) {
        if (w.value("label", "") == text && !w.value("clickable", false) && w.contains("rect")) {
          shown.emplace_back(w["rect"][1].get<double>(), text);
        }
      }
    }
    std::ranges::sort(shown);
    std::string order;
    for (const auto& [y, text] : shown) order += text;
    return order;
  };
  EXPECT_EQ(entries(), "ABC");
  press_at(ups[0]);
  EXPECT_EQ(entries(), "BAC");
  press_at(rows("Delete")[2]);
  EXPECT_EQ(entries(), "BA");
  // Enter in the item box adds the trimmed item and empties the box; the dialog stays open.
  type_into("Item:", "  D ");
  ok({"key", "key=Enter"});
  EXPECT_EQ(entries(), "BAD");
  EXPECT_EQ(ok({"state"})["dialog"], "FieldProps");
  const json boxes = ok({"inspect", "role=TextInput"})["widgets"];
  const auto box = std::ranges::find_if(boxes, [](const json& w) { return w.value("label", "") == "Item:"; });
  ASSERT_NE(box, boxes.end());
  EXPECT_EQ(box->value("value", "?"), "");
  // Blank text entered adds nothing.
  type_into("Item:", "   ");
  ok({"key", "key=Enter"});
  EXPECT_EQ(entries(), "BAD");
}

TEST_F(FieldDialogWindow, APickedPictureBecomesAButtonsIcon) {
  QUIRELET_REQUIRE_QPDF();
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
  pdf.add("<< /FT /Btn /Ff 65536 /T (Logo) /Type /Annot /Subtype /Widget /Rect [72 600 172 700] /P 3 0 R >>");
  const fs::path file = write("button.pdf", pdf.build("/Root 1 0 R"));
  open(file);
  state_with_page();
  auto png = ui::shell::encode_png(ui::shell::Image{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}});
  ASSERT_TRUE(png.has_value());
  const fs::path picture = write("logo.png", std::string(png->begin(), png->end()));
  // A file that cannot be read says so and changes nothing.
  answer({(scratch_.path() / "missing.png").string()});
  ok({"set", "key=button-icon", "value=Logo"});
  const json unread = state_when(
      [](const json& s) {
        return s["notice"].is_string() && s["notice"].get<std::string>().starts_with("Couldn't read ");
      },
      "the unreadable picture was not reported");
  EXPECT_EQ(unread["documents"][0]["dirty"], false);
  answer({picture.string()});
  ok({"set", "key=button-icon", "value=Logo"});
  state_when([](const json& s) { return s["documents"][0]["dirty"] == true; }, "the icon was never set");
  save_and_wait();
  const json button = field_dictionary(file, "Logo");
  const json icon = button["/MK"]["/I"];
  EXPECT_EQ(icon.value("dict", json::object()).value("/Subtype", json()), "/Form") << button.dump();
  EXPECT_NE(read_file(answers().string() + ".asked")
                .find("open_file\tSelect Icon\tImages: png jpg jpeg tif tiff gif bmp jp2 j2k jpx"),
            std::string::npos);
}

}  // namespace
}  // namespace quirelet::gui
