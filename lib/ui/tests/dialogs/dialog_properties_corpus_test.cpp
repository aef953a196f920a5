// Document Properties on real files: every row shows what doc_info reports for the same file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "quirelet/testing/testing.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Checks the dialog against the command-line program, which plays two parts: its `run` words print
// doc_info's JSON for a file, and its `ui` words drive the one window program through a shared
// control file. For each corpus file the test takes the reference first, opens the same file and
// its properties in the window, then reads the widgets tab by tab and compares them with the
// reference. Widgets are a snapshot, so they are read again after a tab is clicked.
const std::map<std::string, std::string> kChildSanitizers = {{"ASAN_OPTIONS", "detect_leaks=0"}};

// The JSON values the program printed, one after another; the last one alone when asked.
std::vector<json> run_cli_values(const std::vector<std::string>& words) {
  // A program that gives no result within these terms yields an empty list, while a non-zero exit
  // code is recorded as a failure and its output is still parsed.
  auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(120));
  EXPECT_TRUE(run.has_value());
  if (!run) return {};
  EXPECT_EQ(run->exit_code, 0) << run->standard_error;
  std::vector<json> values;
  std::istringstream in(run->standard_output);
  // Skipping white space before the end test matters: the newline after the last value would
  // otherwise lead to one more parse of empty input, which throws in nlohmann::json.
  json value;
  while (in >> std::ws && !in.eof() && (in >> value)) values.push_back(std::move(value));
  return values;
}

json run_cli(const std::vector<std::string>& words) {
  auto values = run_cli_values(words);
  // With no output the result is a null value, so a later `contains` is false and a lookup of
  // "widgets" gives an empty value instead of throwing.
  return values.empty() ? json() : values.back();
}

// The text beside the row label `key`: the next widget's value (a field) or label.
std::string row_value(const json& widgets, std::string_view key) {
  // Stopping one short of the end keeps `i + 1` valid and also copes with an empty list. The role
  // is compared too because a field can carry the same label as the text beside it.
  for (std::size_t i = 0; i + 1 < widgets.size(); ++i) {
    if (widgets[i].value("label", "") != key || widgets[i]["role"] != "Label") continue;
    const json& next = widgets[i + 1];
    return next["role"] == "TextInput" ? next.value("value", "") : next.value("label", "");
  }
  // A missing row fails the test without ending it, so the remaining rows are still compared.
  ADD_FAILURE() << "no row " << key;
  return {};
}

std::string text_or_dash(const json& value, bool editable) {
  // A string is taken as it is, even an empty one; only an absent value depends on `editable`,
  // being blank in a field and a dash in plain text.
  if (value.is_string()) return value.get<std::string>();
  return editable ? "" : "\u2014";
}

TEST(DialogPropertiesCorpus, RowsShowWhatDocInfoReports) {
  QUIRELET_REQUIRE_CORPUS();
  auto server = ui::testing::XServer::start(1280, 900);
  if (!server) GTEST_SKIP() << server.error();
  ui::testing::ScratchFolder scratch;
  const fs::path control = scratch.path() / "control.json";
  // The window gets its own display and a data folder inside the scratch folder, so it does not
  // depend on the desktop or the user's own data.
  std::map<std::string, std::string> env = kChildSanitizers;
  env["DISPLAY"] = server->display();
  env["XDG_DATA_HOME"] = (scratch.path() / "xdg").string();
  auto window = ui::testing::RunningProgram::start(QUIRELET_GUI_PATH, {"--control", control.string()}, env,
                                                   scratch.path() / "err");
  ASSERT_TRUE(window.has_value()) << window.error();
  // Every `ui` call names this file, so none may run before it exists.
  ASSERT_TRUE(ui::testing::wait_for_file(control));
  const auto ui = [&](std::vector<std::string> words) {
    words.insert(words.begin(), {"ui", "--control", control.string()});
    return run_cli(words);
  };
  const std::vector<std::string> files = {"annots/deb-tl-latex-extra_example_xelatex.pdf",
                                          "annots/deb-tl-latex-extra_overlay-example.pdf",
                                          "annots/pdfjs_annotation-caret-ink.pdf", "annots/pdfium_annots.pdf"};
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const fs::path file = *testing::corpus_dir() / name;
    ASSERT_TRUE(fs::exists(file));
    // The outer json::array keeps the two steps a list, while the inner braces of name and value
    // pairs become objects. The last value printed belongs to doc_info, which is the one run_cli
    // returns.
    const json script = json::array(
        {{{"tool", "doc_open"}, {"args", {{"path", file.string()}}}}, {{"tool", "doc_info"}, {"args", {{"doc", 1}}}}});
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program reads it.
    std::ofstream(scratch.path() / "script.json") << script.dump();
    const json info = run_cli({"run", "--script", (scratch.path() / "script.json").string(), "--root", "/"});
    ASSERT_TRUE(info.contains("pdf_version")) << info.dump();
    const bool editable = info["document"].value("editable", false);

    ui({"open", "path=" + file.string()});
    ui({"command", "id=file.properties"});
    // The dialog draws its rows from its next frame on.
    json widgets;
    // Up to 100 tries with 50 ms between them, about five seconds plus the time of the calls.
    // Running out is not a failure here; row_value then reports the missing rows.
    for (int i = 0; i < 100; ++i) {
      widgets = ui({"inspect", "query=PDF producer"})["widgets"];
      if (!widgets.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The list is read again without a query, because row_value needs the widget that follows each
    // label and a filtered list need not hold it.
    widgets = ui({"inspect"})["widgets"];
    const std::array<std::pair<const char*, const char*>, 6> texts = {{{"Title", "title"},
                                                                       {"Author", "author"},
                                                                       {"Subject", "subject"},
                                                                       {"Keywords", "keywords"},
                                                                       {"Application", "creator"},
                                                                       {"PDF producer", "producer"}}};
    for (const auto& [key, field] : texts) {
      // These two rows expect a dash for a missing value even when the document is editable, where
      // a missing title expects an empty field.
      const bool field_editable =
          editable && std::string_view(field) != "creator" && std::string_view(field) != "producer";
      EXPECT_EQ(row_value(widgets, key), text_or_dash(info[field], field_editable)) << key;
    }
    ui({"click", "label=Advanced"});
    widgets = ui({"inspect"})["widgets"];
    EXPECT_EQ(row_value(widgets, "PDF version"), info["pdf_version"]);
    EXPECT_EQ(row_value(widgets, "Number of pages"), std::to_string(info["pages"].size()));
    // Only the exact count in brackets is compared, as in "2.0 KB (2048 bytes)", not the rounded
    // size before it.
    EXPECT_TRUE(
        row_value(widgets, "File size").ends_with("(" + std::to_string(info["file_size"].get<long>()) + " bytes)"));
    EXPECT_EQ(row_value(widgets, "Tagged PDF"), info["tagged"].get<bool>() ? "Yes" : "No");
    EXPECT_EQ(row_value(widgets, "JavaScript"), info["has_javascript"].get<bool>() ? "Yes" : "No");
    EXPECT_EQ(row_value(widgets, "Form fields"), std::to_string(info["fields"].size()));
    EXPECT_EQ(row_value(widgets, "Comments"), std::to_string(info["annotations"].size()));
    EXPECT_EQ(row_value(widgets, "Layers"), std::to_string(info["layers"].size()));
    EXPECT_EQ(row_value(widgets, "Attachments"), std::to_string(info["attachments"].size()));
    // An empty list reads "None" here, unlike the counts above, which show 0.
    EXPECT_EQ(row_value(widgets, "Repairs"),
              info["repairs"].empty() ? std::string("None") : std::to_string(info["repairs"].size()));
    ui({"click", "label=Fonts"});
    widgets = ui({"inspect"})["widgets"];
    for (const json& font : info["fonts"]) {
      EXPECT_FALSE(row_value(widgets, font["name"].get<std::string>()).empty()) << font.dump();
    }
    // The dialog has to go before the next file: its old "PDF producer" row would satisfy the wait
    // at once and the old rows would be compared with the new reference.
    ui({"key", "key=Escape"});
    ui({"command", "id=file.close"});
  }
}

}  // namespace
}  // namespace quirelet::gui
