// The side panels on real documents of the corpus: the attachments and top-level bookmarks that
// qpdf finds are listed in the Attachments and Bookmarks panels, and signed documents list the
// signature fields qpdf finds. Skips without the corpus.
#include <gtest/gtest.h>

#include <sstream>

#include "quirelet/testing/testing.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const std::map<std::string, std::string> kChildSanitizers = {{"ASAN_OPTIONS", "detect_leaks=0"}};

class SidePanelsCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    QUIRELET_REQUIRE_CORPUS();
    auto server = ui::testing::XServer::start();
    if (!server) GTEST_SKIP() << server.error();
    server_.emplace(std::move(*server));
    std::map<std::string, std::string> env = kChildSanitizers;
    env["DISPLAY"] = server_->display();
    env["XDG_DATA_HOME"] = (scratch_.path() / "xdg").string();
    auto running = ui::testing::RunningProgram::start(QUIRELET_GUI_PATH, {"--control", control().string()}, env,
                                                      scratch_.path() / "window.err");
    ASSERT_TRUE(running.has_value()) << running.error();
    window_.emplace(std::move(*running));
    ASSERT_TRUE(ui::testing::wait_for_file(control()));
  }

  json ok(std::vector<std::string> words) {
    words.insert(words.begin(), {"ui", "--control", control().string()});
    auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value());
    if (!run) return {};
    EXPECT_EQ(run->exit_code, 0) << run->standard_error;
    return json::parse(run->standard_output, nullptr, false);
  }

  // Whether some widget's label starts with `text`.
  // A label starting with `text`, or with `anywhere` one holding it.
  bool shown(const std::string& text, bool anywhere = false) {
    const json found = ok({"inspect", "query=" + text});
    for (const json& w : found["widgets"]) {
      const std::string label = w.value("label", "");
      if (anywhere ? label.find(text) != std::string::npos : label.starts_with(text)) return true;
    }
    return false;
  }

  fs::path control() const { return scratch_.path() / "control.json"; }

  std::optional<ui::testing::XServer> server_;
  ui::testing::ScratchFolder scratch_;
  std::optional<ui::testing::RunningProgram> window_;
};

std::vector<std::string> qpdf_lines(const std::vector<std::string>& args) {
  std::vector<std::string> command = {"/usr/bin/qpdf"};
  command.insert(command.end(), args.begin(), args.end());
  const auto run = testing::run_program(command);
  std::vector<std::string> lines;
  std::istringstream in(run.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(SidePanelsCorpus, AttachmentsAndBookmarksAreThoseQpdfFinds) {
  const fs::path corpus = *testing::corpus_dir();
  auto files = testing::corpus_files_with_theme("attachments");
  files.resize(std::min<std::size_t>(files.size(), 4));
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const fs::path file = corpus / name;
    ok({"open", "path=" + file.string()});
    ok({"click", "label=Attachments"});
    for (const std::string& line : qpdf_lines({"--list-attachments", file.string()})) {
      const auto arrow = line.find(" -> ");
      if (arrow == std::string::npos) continue;
      // qpdf names an attachment by its key, which the row shows as its name or in its detail line.
      EXPECT_TRUE(shown(line.substr(0, arrow), true)) << line;
    }
    const auto listed = testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=outlines", file.string()});
    const json outline = json::parse(listed.output, nullptr, false);
    ok({"click", "label=Bookmarks"});
    if (!outline.is_object() || outline["outlines"].empty()) {
      EXPECT_TRUE(shown("This document has no bookmarks."));
      continue;
    }
    for (const json& item : outline["outlines"]) {
      const std::string title = item.value("title", "");
      if (title.empty()) continue;
      EXPECT_TRUE(shown(title)) << title;
    }
    ok({"command", "id=file.close"});
  }
}

// The signature fields as qpdf reads them: a field with a value is signed, one without is empty.
TEST_F(SidePanelsCorpus, SignedDocumentsListTheSignatureFieldsQpdfFinds) {
  const fs::path corpus = *testing::corpus_dir();
  auto files = testing::corpus_files_with_theme("signed");
  files.resize(std::min<std::size_t>(files.size(), 4));
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const fs::path file = corpus / name;
    const auto listed = testing::run_program({"/usr/bin/qpdf", "--json", "--json-key=acroform", file.string()});
    const json form = json::parse(listed.output, nullptr, false);
    std::size_t signed_fields = 0;
    std::vector<std::string> empty_fields;
    if (form.is_object()) {
      for (const json& field : form["acroform"]["fields"]) {
        if (field.value("fieldtype", "") != "/Sig") continue;
        const bool has_value = field.contains("value") && !field["value"].is_null() && field["value"] != "";
        if (has_value) {
          ++signed_fields;
        } else {
          empty_fields.push_back(field.value("fullname", ""));
        }
      }
    }
    ok({"open", "path=" + file.string()});
    // The command opens the panel; the rail's button would close it when it is open already.
    ok({"command", "id=sign.panel"});
    EXPECT_EQ(shown("Rev. "), signed_fields > 0);
    for (const std::string& field : empty_fields) EXPECT_TRUE(shown("Unsigned signature field: " + field));
    EXPECT_EQ(shown("This document has no signatures."), signed_fields == 0 && empty_fields.empty());
    ok({"command", "id=file.close"});
  }
}

}  // namespace
}  // namespace quirelet::gui
