// The action wizard in the real window: the command opens it with its actions listed, an own
// action is made in the editor, and a run of it over two files ends with the summary on the
// status line and the results in the chosen folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "quirelet/testing/testing.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const std::map<std::string, std::string> kChildSanitizers = {{"ASAN_OPTIONS", "detect_leaks=0"}};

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

TEST(WizardWindow, TheChosenActionRunsOverFilesIntoTheFolder) {
  auto server = ui::testing::XServer::start();
  if (!server) GTEST_SKIP() << server.error();
  ui::testing::ScratchFolder scratch;
  auto path = [&](const std::string& name) { return scratch.path() / name; };
  fs::create_directories(path("in"));
  fs::create_directories(path("out"));
  std::ofstream(path("in/a.pdf"), std::ios::binary) << one_page("Apple");
  std::ofstream(path("in/b.pdf"), std::ios::binary) << one_page("Banana");
  std::map<std::string, std::string> env = kChildSanitizers;
  env["DISPLAY"] = server->display();
  env["QUIRELET_TEST_HOOKS"] = "1";
  env["XDG_DATA_HOME"] = path("xdg").string();
  auto window = ui::testing::RunningProgram::start(QUIRELET_GUI_PATH, {"--control", path("control.json").string()}, env,
                                                   path("window.err"));
  ASSERT_TRUE(window.has_value()) << window.error();
  ASSERT_TRUE(ui::testing::wait_for_file(path("control.json")));
  auto ui = [&](std::vector<std::string> words) {
    words.insert(words.begin(), {"ui", "--control", path("control.json").string()});
    auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value() && run->exit_code == 0) << (run ? run->standard_error : "");
    return run ? json::parse(run->standard_output, nullptr, false) : json();
  };

  ui({"command", "id=actions.distribution"});
  EXPECT_EQ(ui({"state"})["action_wizard"]["selected"], "Prepare for Distribution");
  EXPECT_FALSE(ui({"inspect", "query=Flatten form fields"})["widgets"].empty());
  // A new own action: a trimmed name, one step with its text; a built-in name is refused.
  ui({"click", "label=New Action\u2026"});
  ui({"click", "label=Action name"});
  ui({"type", "text=Add Page Numbers"});
  EXPECT_FALSE(ui({"inspect", "query=An action with this name already exists."})["widgets"].empty());
  ui({"key", "key=A", "modifiers=[\"ctrl\"]"});
  ui({"type", "text=  Draft copies  "});
  const auto rect_of = [&](const std::string& label, const std::string& role = "") {
    const json shown = ui({"inspect", "query=" + label, "limit=5000"});
    for (const json& w : shown["widgets"]) {
      if (w.value("label", "") == label && (role.empty() || w.value("role", "") == role)) return w["rect"];
    }
    return json::array({0, 0, 0, 0});
  };
  // The two fields stand 8 points apart.
  EXPECT_NEAR(
      rect_of("Description", "TextInput")[1].get<double>() - rect_of("Action name", "TextInput")[3].get<double>(), 8,
      1);
  // The step box is followed straight by its button: no text of its own stands between them.
  {
    const json box = rect_of("Step to add");
    const json add = rect_of("Add Step");
    EXPECT_NEAR(box[2].get<double>() - box[0].get<double>(), 240, 1) << box;
    EXPECT_GT(add[0].get<double>(), box[2].get<double>());
    EXPECT_LT(add[0].get<double>() - box[2].get<double>(), 12) << box << add;
  }
  ui({"click", "label=Step to add"});
  ui({"click", "label=Add watermark"});
  const auto dialog_width = [&] {
    const json shown = ui({"inspect", "limit=5000"});
    for (const json& w : shown["widgets"]) {
      if (w.value("role", "") == "Dialog") return w["rect"][2].get<double>() - w["rect"][0].get<double>();
    }
    return 0.0;
  };
  const double width_before = dialog_width();
  ui({"click", "label=Add Step"});
  // A step row keeps to its framed list: its Remove button ends at the frame's 8-point inner
  // margin, short of where Save ends, and the dialog keeps its width.
  {
    const json remove = rect_of("Remove", "Button");
    const json save = rect_of("Save", "Button");
    EXPECT_NEAR(remove[2].get<double>(), save[2].get<double>() - 8, 1.5) << remove << save;
    EXPECT_GT(width_before, 600);
    EXPECT_NEAR(dialog_width(), width_before, 0.5);
  }
  ui({"click", "label=Text of step 1"});
  ui({"type", "text=DRAFT"});
  ui({"screenshot", "--out", "/tmp/action_editor.png"});
  ui({"click", "label=Save"});
  const json wizard = ui({"state"})["action_wizard"];
  EXPECT_EQ(wizard["editor_open"], false);
  EXPECT_EQ(wizard["selected"], "Draft copies");
  EXPECT_EQ(wizard["own_actions"],
            json::parse(R"([{"name": "Draft copies", "description": "", "steps": [["add_watermark", "DRAFT"]]}])"));
  ui({"screenshot", "--out", "/tmp/action_wizard.png"});
  const json run = {{"files", {path("in/a.pdf").string(), path("in/b.pdf").string()}},
                    {"folder", path("out").string()}};
  ui({"set", "key=action-run", "value=" + run.dump()});
  json state;
  for (int i = 0; i < 400; ++i) {
    state = ui({"state"});
    if (!state["action_wizard"]["running"].get<bool>()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(state["notice"], "Draft copies: 2 files done");
  for (const char* name : {"a.pdf", "b.pdf"}) {
    const auto text = testing::run_program({"/usr/bin/mutool", "draw", "-F", "txt", path("out").string() + "/" + name});
    EXPECT_NE(text.output.find("DRAFT"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace quirelet::gui
