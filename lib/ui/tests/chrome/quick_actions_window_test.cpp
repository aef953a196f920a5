// The print, save and properties buttons of the workspace bar, clicked with the pointer where
// the accessibility tree places them: greyed out and deaf without a document, and once one is
// open each does what its menu command does.
#include <gtest/gtest.h>

#include <fstream>

#include "blank_pages.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Each label carries its shortcut and serves twice: widget() compares it whole, and the hover text
// is expected to equal it, so a changed shortcut has to be changed here too.
const std::string kPrint = "Print (\u2318P)";
const std::string kSave = "Save (M4)";
const std::string kProperties = "Document properties (\u2318D)";

class QuickActionsWindow : public WindowSession {
 protected:
  // The last widget labelled exactly `text`.
  json widget(const std::string& text) {
    // There is no early return, so a later match replaces an earlier one. Without a match the
    // result stays null, and calling value() on that null throws, which ends the test.
    json found = nullptr;
    const json answer = ok({"inspect"});
    for (const json& w : answer["widgets"]) {
      if (w.value("label", "") == text) found = w;
    }
    EXPECT_FALSE(found.is_null()) << "no widget " << text << ok({"inspect"}).dump();
    return found;
  }
  // Taking json rather than a string lets nullptr stand for "no dialog", since a closed dialog is
  // null in the state.
  json dialog_is(const json& name) {
    return state_when([&](const json& s) { return s["dialog"] == name; }, "the dialog never became the expected one");
  }
  void close_dialog() { ok({"key", "key=Escape"}); }
};

TEST_F(QuickActionsWindow, WithoutADocumentTheButtonsAreGreyedOutAndDoNothing) {
  start_window();
  for (const std::string& label : {kPrint, kSave, kProperties}) {
    // The fallback is the answer that fails: a widget that reports no "enabled" counts as enabled
    // here, and as disabled in the test with a document.
    EXPECT_FALSE(widget(label).value("enabled", true)) << label;
    press(label);
    const json state = ok({"state"});
    EXPECT_TRUE(state["dialog"].is_null()) << label << ": " << state["dialog"];
    EXPECT_TRUE(state["documents"].empty());
  }
}

TEST_F(QuickActionsWindow, EachButtonDoesWhatItsCommandDoes) {
  start_window();
  const fs::path file = scratch_.path() / "Three.pdf";
  std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(3, 300, 400);
  ASSERT_EQ(ok({"open", "path=" + file.string()})["opened"], file.string());
  for (const std::string& label : {kPrint, kSave, kProperties}) {
    EXPECT_TRUE(widget(label).value("enabled", false));
    EXPECT_EQ(hover_text_of(label), label);
  }

  press(kPrint);
  dialog_is("Print");
  close_dialog();
  // The next press waits until the state shows no dialog, so it does not meet the one just closed.
  dialog_is(nullptr);

  press(kProperties);
  dialog_is("Properties(Description)");
  // Its tabs are the shared choice buttons, 48 points high; the pointer chooses one.
  {
    const auto fonts = widget_rect("Fonts");
    ASSERT_TRUE(fonts.has_value());
    // A rect is left, top, right, bottom, so [3] - [1] is the height: a top of 100 and a bottom of
    // 148 give 48.
    EXPECT_NEAR((*fonts)[3].get<double>() - (*fonts)[1].get<double>(), 48, 0.5);
    press("Fonts");
    dialog_is("Properties(Fonts)");
  }
  close_dialog();
  dialog_is(nullptr);

  command("page.rotate");
  // Waiting for dirty first matters: otherwise the later wait for a clean document could be met by
  // the state before the rotation, with nothing saved.
  state_when([](const json& s) { return s["documents"][0]["dirty"] == true; }, "the rotation never took");
  const auto before = fs::last_write_time(file);
  press(kSave);
  state_when([](const json& s) { return s["documents"][0]["dirty"] == false; }, "the save button never saved");
  EXPECT_NE(fs::last_write_time(file), before);
}

// The title bar's Support button (Home has a link of that name too) names on hover the very
// address its click opens.
TEST_F(QuickActionsWindow, SupportNamesTheAddressItOpens) {
  const fs::path opened = scratch_.path() / "web-pages.txt";
  start_window({{"QUIRELET_WEB_PAGE_LOG", opened.string()}});
  const fs::path file = scratch_.path() / "One.pdf";
  std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(1, 300, 400);
  ASSERT_EQ(ok({"open", "path=" + file.string()})["opened"], file.string());
  json button = nullptr;
  const json all = ok({"inspect"});
  for (const json& w : all["widgets"]) {
    if (w.value("label", "") != "Support" || !w.contains("rect")) continue;
    // The smallest top edge wins: of two Support widgets with tops at 8 and 300, the one at 8 is
    // kept.
    if (button.is_null() || w["rect"][1].get<double>() < button["rect"][1].get<double>()) button = w;
  }
  ASSERT_FALSE(button.is_null());
  const json& r = button["rect"];
  const double x = (r[0].get<double>() + r[2].get<double>()) / 2;
  const double y = (r[1].get<double>() + r[3].get<double>()) / 2;
  ok({"move", "x=" + std::to_string(x), "y=" + std::to_string(y)});
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // After the rest the pointer moves by one point, still on the button, and the loop below then
  // polls about three seconds for the tooltip.
  ok({"move", "x=" + std::to_string(x + 1), "y=" + std::to_string(y)});
  std::string named;
  for (int i = 0; i < 60 && named.empty(); ++i) {
    const json shown = ok({"inspect"});
    for (const json& w : shown["widgets"]) {
      if (w.value("role", "") == "Tooltip") named = w.value("label", "");
    }
    if (named.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(named.starts_with("https://")) << named;
  ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y)});
  std::string logged;
  for (int i = 0; i < 100 && logged.empty(); ++i) {
    // Opened afresh on each turn, as the log may not exist yet; a failed read leaves the string
    // empty and the loop tries again, for about five seconds.
    std::ifstream in(opened);
    std::getline(in, logged);
    if (logged.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(logged, named);
}

}  // namespace
}  // namespace quirelet::gui
