// The list actions of the combine screen, reached with the pointer where the accessibility tree
// places them: each tells on hover what it does, or why it is off, and an off one takes no click.
#include <gtest/gtest.h>

#include <fstream>

#include "blank_pages.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

class CombineToolbarWindow : public WindowSession {
 protected:
  void add(const std::string& name) {
    const std::filesystem::path file = scratch_.path() / name;
    std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(1, 200, 300);
    ok({"set", "key=combine-add", "value=" + file.string()});
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    const json answer = ok({"state"});
    for (const json& row : answer["combine"]["rows"]) out.push_back(row["name"]);
    return out;
  }
};

TEST_F(CombineToolbarWindow, EachActionTellsWhatItDoesOrWhyItIsOff) {
  start_window();
  command("page.combine");
  add("first.pdf");
  add("second.pdf");
  state_when([](const json& s) { return s["combine"]["rows"].size() == 2; }, "the files never joined the list");
  ASSERT_EQ(names(), (std::vector<std::string>{"first.pdf", "second.pdf"}));
  struct Case {
    std::string button;
    std::string hover;
  };
  // Two additions to undo, none to redo, no row selected and no locked file.
  const Case before[] = {{"Move up", "Select a file first"},
                         {"Move down", "Select a file first"},
                         {"Remove", "Select a file first"},
                         {"Unlock\u2026", "Select a password-protected file first"},
                         {"Undo", "Undo"},
                         {"Redo", "Nothing to redo"}};
  for (const Case& c : before) EXPECT_EQ(hover_text_of(c.button), c.hover) << c.button;
  // An off button takes no click.
  press("Redo");
  press("Remove");
  EXPECT_EQ(names(), (std::vector<std::string>{"first.pdf", "second.pdf"}));

  // One row selected: the remove button names it; two name their number.
  press("second.pdf");
  EXPECT_EQ(hover_text_of("Remove second.pdf"), "Remove second.pdf");
  EXPECT_EQ(hover_text_of("Move up"), "Move up");
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  EXPECT_EQ(hover_text_of("Remove 2 files"), "Remove 2 files");
  press("Remove 2 files");
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(hover_text_of("Redo"), "Nothing to redo");
  press("Undo");
  EXPECT_EQ(names(), (std::vector<std::string>{"first.pdf", "second.pdf"}));
  EXPECT_EQ(hover_text_of("Redo"), "Redo");
  press("Redo");
  EXPECT_TRUE(names().empty());
}

// The pills with their icons: an off pill still says under the pointer why it is off and takes
// no click; the folder entries of the add menu tell which files they take.
TEST_F(CombineToolbarWindow, OffPillsSayWhyTheyAreOffAndTheAddMenuTellsWhatItTakes) {
  start_window();
  command("page.combine");
  EXPECT_EQ(hover_text_of("Combine"), "Add at least two files");
  EXPECT_EQ(hover_text_of("Add open documents"), "No documents are open");
  press("Add open documents");
  EXPECT_FALSE(widget_rect("All open documents").has_value());
  add("first.pdf");
  EXPECT_EQ(hover_text_of("Combine"), "Add at least two files");
  press("Combine");
  EXPECT_EQ(ok({"state"})["documents"].size(), 0u);
  EXPECT_EQ(hover_text_of("Add files\u2026"), "Add files\u2026");
  press("More ways to add files");
  EXPECT_EQ(hover_text_of("Add folder\u2026"), "Every PDF in the folder");
  EXPECT_EQ(hover_text_of("Add folder and subfolders\u2026"), "Every PDF in the folder and the folders inside it");
}

}  // namespace
}  // namespace quirelet::gui
