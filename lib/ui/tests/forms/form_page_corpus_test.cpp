// Real forms of the corpus filled in the window with clicks and typing: the saved file's fields
// hold what form_fill writes for the same values, keystroke and format scripts included.
#include <gtest/gtest.h>

#include "page_view_window.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
using view_testing::PageViewWindow;
using view_testing::rect_of;

// One user action: a click into a field's first widget, typed text, a key, a click on a label,
// or waiting until the editor of a field (any field for "") has the keyboard focus.
struct Action {
  enum Kind { ClickField, Type, Key, ClickLabel, Editing } kind;
  std::string text;
};

struct FillCase {
  const char* file;
  std::vector<Action> actions;
  json values;  // what form_fill is given
};

class FormFillCorpus : public PageViewWindow, public ::testing::WithParamInterface<FillCase> {
 protected:
  // The JSON objects of one script run, the last one being the fields' list.
  json fields_of(const std::string& path) {
    const auto out = run_script(json::array(
        {{{"tool", "doc_open"}, {"args", {{"path", path}}}}, {{"tool", "form_fields"}, {"args", {{"doc", 1}}}}}));
    return out.size() == 2 ? out[1]["fields"] : json();
  }
};

TEST_P(FormFillCorpus, FillingThroughTheWindowWritesWhatFormFillWrites) {
  QUIRELET_REQUIRE_CORPUS();
  const FillCase& c = GetParam();
  const auto path = *testing::corpus_dir() / c.file;
  if (!std::filesystem::exists(path)) GTEST_SKIP() << c.file << " is not in the corpus";
  const std::string bytes = testing::text_of(testing::read_file(path));
  std::ofstream(scratch_.path() / "cli.pdf", std::ios::binary) << bytes;
  start(bytes);
  if (HasFatalFailure() || IsSkipped()) return;

  const view_testing::CliAnswer info = cli({"info", file().string()});
  const double page_width = info.result["first_page_pt"][0].get<double>();
  const json before = fields_of(file().string());
  // Small enough for the whole page to show below the form banner, so every field is there to
  // click without scrolling.
  ok({"set", "key=zoom", "value=60"});
  const json state = settled([](const json& s) { return s["zoom_percent"] == 60 && rect_of(s, 1).is_array(); });
  const json page = rect_of(state, 1);
  ASSERT_TRUE(page.is_array()) << state.dump();
  const double scale = (page[2].get<double>() - page[0].get<double>()) / page_width;

  for (const Action& a : c.actions) {
    SCOPED_TRACE(a.text);
    switch (a.kind) {
      case Action::ClickField: {
        const auto field = std::ranges::find_if(before, [&](const json& f) { return f["name"] == a.text; });
        ASSERT_NE(field, before.end());
        const json& r = (*field)["rect"];  // top-left origin points
        const double x = page[0].get<double>() + (r[0].get<double>() + r[2].get<double>()) / 2 * scale;
        const double y = page[1].get<double>() + (r[1].get<double>() + r[3].get<double>()) / 2 * scale;
        ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y)});
        break;
      }
      case Action::Type: {
        ok({"type", "text=" + json(a.text).dump()});
        // What was typed is in the editor.
        const json editing = view()["form"]["editing"];
        ASSERT_TRUE(editing.is_object());
        EXPECT_NE(editing["text"].get<std::string>().find(a.text), std::string::npos) << editing.dump();
        break;
      }
      case Action::Key: ok({"key", "key=" + a.text}); break;
      case Action::ClickLabel: {
        // A list the last click opened shows on a later frame, as a person sees it before choosing.
        for (int i = 0; i < 40; ++i) {
          const json shown = ok({"inspect", "query=" + a.text})["widgets"];
          if (std::ranges::any_of(
                  shown, [&](const json& w) { return w.value("label", "") == a.text && w.value("clickable", false); }))
            break;
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ok({"click", "label=" + a.text});
        break;
      }
      case Action::Editing: {
        json editing;
        for (int i = 0; i < 100; ++i) {
          editing = view()["form"]["editing"];
          if (editing.is_object() && editing["focused"] == true && (a.text.empty() || editing["field"] == a.text))
            break;
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(editing.is_object() && editing["focused"] == true) << editing.dump();
        break;
      }
    }
  }
  EXPECT_TRUE(view()["form"]["editing"].is_null()) << "the last entry was not committed";
  const json notice = ok({"state"})["notice"];
  EXPECT_TRUE(notice.is_null()) << notice.dump();
  screenshot("filled.png");
  ok({"command", "id=file.save"});

  const auto filled = run_script(json::array({{{"tool", "doc_open"}, {"args", {{"path", "cli.pdf"}}}},
                                              {{"tool", "form_fill"}, {"args", {{"doc", 1}, {"values", c.values}}}},
                                              {{"tool", "doc_save"}, {"args", {{"doc", 1}, {"path", "cli.pdf"}}}}}));
  ASSERT_EQ(filled.size(), 3u);
  const json by_window = fields_of(file().string());
  const json by_tool = fields_of((scratch_.path() / "cli.pdf").string());
  ASSERT_FALSE(by_window.empty());
  EXPECT_EQ(by_window, by_tool);
  EXPECT_NE(by_window, before) << "nothing was filled";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormFillCorpus,
    ::testing::Values(
        // A check box, a single-line and a multi-line text field reached by Tab, a radio button
        // and a drop-down choice.
        FillCase{"forms/pypdf_FormTestFromOo.pdf",
                 {{Action::ClickField, "CheckBox1"},
                  {Action::ClickField, "Text1"},
                  {Action::Editing, "Text1"},
                  {Action::Type, "Hello form"},
                  {Action::Key, "Tab"},
                  {Action::Editing, ""},
                  {Action::Type, "Two words"},
                  {Action::Key, "Escape"},
                  {Action::ClickField, "Text1"},
                  {Action::Editing, "Text1"},
                  {Action::Key, "End"},
                  {Action::Type, "!"},
                  {Action::Key, "Enter"},
                  {Action::ClickField, "RadioGroup1"},
                  {Action::ClickField, "DropList1"},
                  {Action::ClickLabel, "DropList2"}},
                 {{"CheckBox1", true}, {"Text1", "Hello form!"}, {"RadioGroup1", "1"}, {"DropList1", "DropList2"}}},
        // Zip code and phone number formats: their keystroke and format scripts run on commit.
        FillCase{"forms/pdfjs_issue14307.pdf",
                 {{Action::ClickField, "Text1"},
                  {Action::Editing, "Text1"},
                  {Action::Type, "12345"},
                  {Action::Key, "Tab"},
                  {Action::Editing, "Text2"},
                  {Action::Type, "5551234567"},
                  {Action::Key, "Enter"}},
                 {{"Text1", "12345"}, {"Text2", "5551234567"}}}),
    [](const auto& info) { return std::string(info.index == 0 ? "ChoicesAndText" : "FormattedText"); });

}  // namespace
}  // namespace quirelet::gui
