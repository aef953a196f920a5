// The list actions of the combine screen, reached with the pointer where the accessibility tree
// places them: each tells on hover what it does, or why it is off, and an off one takes no click.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "blank_pages.hpp"
#include "glyph_ink.hpp"
#include "quirelet/testing/testing.hpp"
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
  const auto header_before = widget_rect("File name");
  const auto row_before = widget_rect("first.pdf");
  ASSERT_TRUE(header_before && row_before);
  ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
  EXPECT_EQ(hover_text_of("Remove 2 files"), "Remove 2 files");
  // The count appearing leaves the table where it was: a row a person aims at stays under the
  // pointer.
  (void)state_when([this](const json&) { return widget_rect("2 selected").has_value(); }, "no count shown");
  EXPECT_NEAR((*widget_rect("File name"))[1].get<double>(), (*header_before)[1].get<double>(), 0.5);
  EXPECT_NEAR((*widget_rect("first.pdf"))[1].get<double>(), (*row_before)[1].get<double>(), 0.5);
  // The count of selected rows stands level with the buttons it follows.
  const auto count = widget_rect("2 selected");
  const auto remove = widget_rect("Remove 2 files");
  ASSERT_TRUE(count && remove);
  const auto middle = [](const json& r) { return (r[1].get<double>() + r[3].get<double>()) / 2; };
  EXPECT_NEAR(middle(*count), middle(*remove), 2.0);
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
  // "Add folder…", on the empty screen's pill and in the add menu, leads with the folder icon:
  // an outline wider than a capital is high, hollow inside. The open folder beside "Add folder
  // and subfolders…" has its flap across the middle.
  struct Icon {
    int inside_ink = 0;
    // The darkest pixel of the icon, its three channels summed.
    int darkest = 3 * 255;
    bool folder_like = false;
    std::string shape;
  };
  const auto leading_icon = [this](const std::string& label, int inset) {
    const auto r = widget_rect(label);
    EXPECT_TRUE(r.has_value()) << label;
    if (!r) return Icon{};
    const ui::testing::Picture shot = take_screenshot("icon.png");
    const auto at = [&](std::size_t i) { return static_cast<int>((*r)[i].get<double>()); };
    const auto glyphs = ui::testing::glyph_inks(shot, at(0) + inset, at(1) + inset, at(2) - inset, at(3) - inset);
    EXPECT_FALSE(glyphs.empty()) << label;
    if (glyphs.empty()) return Icon{};
    // The first mark bigger than a speck of the frame's rounded end.
    const auto first = std::ranges::find_if(glyphs, [](const auto& g) { return g.width() > 2 && g.height() > 2; });
    EXPECT_NE(first, glyphs.end()) << label;
    if (first == glyphs.end()) return Icon{};
    const ui::testing::GlyphInk& icon = *first;
    Icon found{.folder_like = icon.width() >= 12 && icon.height() >= 10 && icon.width() >= icon.height(),
               .shape = std::to_string(icon.x0) + "," + std::to_string(icon.y0) + " " + std::to_string(icon.width()) +
                        "x" + std::to_string(icon.height())};
    for (int y = icon.y0; y < icon.y1; ++y) {
      for (int x = icon.x0; x < icon.x1; ++x) {
        const auto p = shot.at(x, y);
        found.darkest = std::min(found.darkest, int(p[0]) + int(p[1]) + int(p[2]));
      }
    }
    for (const auto& part : ui::testing::glyph_inks(
             shot, icon.x0 + 3, icon.y0 + 5, icon.x1 - 3, icon.y1 - 3, 120,
             ui::testing::most_common_colour(shot, at(0) + inset, at(1) + inset, at(2) - inset, at(3) - inset))) {
      found.inside_ink += static_cast<int>(part.ink);
    }
    return found;
  };
  const Icon pill = leading_icon("Add folder\u2026", 6);
  EXPECT_TRUE(pill.folder_like) << pill.shape;
  EXPECT_EQ(pill.inside_ink, 0);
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
  ok({"move", "x=5", "y=900"});
  const Icon entry = leading_icon("Add folder\u2026", 2);
  EXPECT_TRUE(entry.folder_like);
  EXPECT_EQ(entry.inside_ink, 0);
  // A menu entry's icon is drawn in the entry's text colour (#222226 in the light theme), not in
  // the lighter colour of the icons elsewhere.
  EXPECT_LT(entry.darkest, 3 * 0x22 + 40) << entry.shape;
  const Icon open_folder = leading_icon("Add folder and subfolders\u2026", 2);
  EXPECT_TRUE(open_folder.folder_like);
  EXPECT_GT(open_folder.inside_ink, 0);
}

// The open documents' menu hangs from its pill, lists each document by the title its window
// shows, and offers all of them at once only when there is more than one.
TEST_F(CombineToolbarWindow, TheOpenDocumentsMenuListsTitlesAndOffersAllOnlyForTwoOrMore) {
  start_window();
  const std::filesystem::path plain = scratch_.path() / "plain.pdf";
  std::ofstream(plain, std::ios::binary) << testing_pages::blank_pages_pdf(1, 200, 300);
  testing::PdfBuilder titled;
  titled.add("<< /Type /Catalog /Pages 2 0 R /ViewerPreferences << /DisplayDocTitle true >> >>");
  titled.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  titled.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  titled.add("<< /Title (Quarterly figures) >>");
  const std::filesystem::path figures = scratch_.path() / "figures.pdf";
  std::ofstream(figures, std::ios::binary) << titled.build("/Root 1 0 R /Info 4 0 R");
  const auto menu_labels = [this] {
    std::vector<std::string> labels;
    std::optional<int> inside;
    const json shown = ok({"inspect"});
    for (const json& w : shown["widgets"]) {
      const int depth = w.value("depth", 0);
      if (inside && depth <= *inside) inside.reset();
      if (inside) labels.push_back(w.value("label", ""));
      if (w.value("label", "") == "Add open documents" && w.value("role", "") == "GenericContainer") inside = depth;
    }
    return labels;
  };
  ok({"open", "path=" + figures.string()});
  command("page.combine");
  const auto pill = widget_rect("Add open documents");
  ASSERT_TRUE(pill.has_value());
  // Opened with the pointer at the pill's middle, the menu still stands just under its left end.
  press("Add open documents");
  EXPECT_EQ(menu_labels(), (std::vector<std::string>{"Quarterly figures"}));
  const json menu = rect_of_role("Add open documents", "GenericContainer");
  ASSERT_TRUE(menu.is_array());
  EXPECT_NEAR(menu[0].get<double>(), (*pill)[0].get<double>(), 1);
  EXPECT_NEAR(menu[1].get<double>(), (*pill)[3].get<double>(), 6);
  ok({"key", "key=Escape"});

  ok({"open", "path=" + plain.string()});
  command("page.combine");
  press("Add open documents");
  EXPECT_EQ(menu_labels(), (std::vector<std::string>{"All open documents", "Quarterly figures", "plain.pdf"}));
  press("All open documents");
  // Each comes in under its own name, in tab order.
  EXPECT_EQ(names(), (std::vector<std::string>{"figures.pdf", "plain.pdf"}));
}

// "Add files…" and its menu are the two halves of one pill: the label's half and a 28-point
// chevron half side by side, each lit alone under the pointer.
TEST_F(CombineToolbarWindow, TheSplitPillLightsOnlyTheHalfUnderThePointer) {
  start_window();
  command("page.combine");
  const auto left = widget_rect("Add files\u2026");
  const auto right = widget_rect("More ways to add files");
  ASSERT_TRUE(left.has_value() && right.has_value());
  const auto at = [](const json& r, std::size_t i) { return r[i].get<double>(); };
  EXPECT_NEAR(at(*right, 2) - at(*right, 0), 28, 0.5);
  EXPECT_NEAR(at(*right, 0), at(*left, 2), 0.5);
  EXPECT_NEAR(at(*left, 1), at(*right, 1), 0.5);
  EXPECT_NEAR(at(*left, 3) - at(*left, 1), 30, 0.5);
  // A spot of each half away from its icon and text, and from the hover text below the pointer:
  // just inside its upper edge.
  const auto spot = [&](const json& r, const ui::testing::Picture& shot) {
    return shot.at(static_cast<int>((at(r, 0) + at(r, 2)) / 2) + 2, static_cast<int>(at(r, 1)) + 4);
  };
  const auto move_to = [&](const json& r) {
    ok({"move", "x=" + std::to_string((at(r, 0) + at(r, 2)) / 2), "y=" + std::to_string((at(r, 1) + at(r, 3)) / 2)});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  ok({"move", "x=5", "y=500"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const ui::testing::Picture idle = take_screenshot("idle.png");
  move_to(*right);
  const ui::testing::Picture on_right = take_screenshot("right.png");
  EXPECT_EQ(spot(*left, on_right), spot(*left, idle));
  EXPECT_NE(spot(*right, on_right), spot(*right, idle));
  move_to(*left);
  const ui::testing::Picture on_left = take_screenshot("left.png");
  EXPECT_NE(spot(*left, on_left), spot(*left, idle));
  EXPECT_EQ(spot(*right, on_left), spot(*right, idle));
}

}  // namespace
}  // namespace quirelet::gui
