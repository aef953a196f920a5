// The tool rail over the pages in the real window, driven by Vellumor-cli ui: where it floats,
// the group buttons that stand for the tool last chosen in their group and open their menus,
// the Fill & Sign button and menu, the hand that moves the pages, the V and H keys and the
// quick properties that come and go with a comment tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <thread>

#include "page_view_window.hpp"
#include "quirelet/testing/testing.hpp"
#include "real_input.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

std::string five_pages() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 >>");
  for (int i = 0; i < 5; ++i) pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  return pdf.build("/Root 1 0 R");
}

class ToolRailWindow : public view_testing::PageViewWindow {
 protected:
  void SetUp() override {
    start(five_pages());
    if (IsSkipped()) return;
    ok({"set", "key=zoom", "value=100"});
    (void)settled([](const json& s) { return s["zoom_percent"] == 100; });
  }

  std::string tool() { return view()["tool"].get<std::string>(); }

  // The last clickable widget of that label: the rail and its menus are drawn over the rest.
  json widget(const std::string& label) {
    const json found = ok({"inspect", "query=" + label, "limit=500"})["widgets"];
    json last = nullptr;
    for (const json& w : found) {
      // A hover text bears its widget's name too.
      if (w.value("label", "") == label && w.value("clickable", false)) last = w;
    }
    return last;
  }
  // Menus close as the toolkit's menus do: a click outside them, here on empty title bar.
  void dismiss_menu() {
    const json open = widget("Open");
    ASSERT_TRUE(open.is_object());
    const double x = open["rect"][2].get<double>() + 40;
    const double y = (open["rect"][1].get<double>() + open["rect"][3].get<double>()) / 2;
    ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y)});
    ASSERT_TRUE(menu_rows().empty()) << "the menu stayed open";
  }
  bool shown(const std::string& label) { return !widget(label).is_null(); }
  bool selected(const std::string& label) {
    const json w = widget(label);
    return w.is_object() && w.value("selected", false);
  }
  // The rows of the open rail menu, top to bottom: the 180-wide buttons right of the rail.
  std::vector<std::pair<std::string, bool>> menu_rows() {
    const json all = ok({"inspect", "role=Button", "limit=2000"})["widgets"];
    std::vector<std::pair<double, std::pair<std::string, bool>>> rows;
    for (const json& w : all) {
      if (!w.contains("rect") || !w.contains("label")) continue;
      const double width = w["rect"][2].get<double>() - w["rect"][0].get<double>();
      const double height = w["rect"][3].get<double>() - w["rect"][1].get<double>();
      if (std::abs(width - 180) > 0.5 || std::abs(height - 28) > 0.5) continue;
      rows.push_back({w["rect"][1].get<double>(), {w["label"].get<std::string>(), w.value("selected", false)}});
    }
    std::ranges::sort(rows, {}, &decltype(rows)::value_type::first);
    std::vector<std::pair<std::string, bool>> out;
    for (auto& r : rows) out.push_back(std::move(r.second));
    return out;
  }
  static std::vector<std::string> labels(const std::vector<std::pair<std::string, bool>>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.first);
    return out;
  }
  // A pointer click at the widget's centre; the secondary button opens menus.
  void click_id(const json& w, const std::string& button = "primary") {
    ASSERT_TRUE(w.is_object() && w.contains("rect")) << w.dump();
    const json& r = w["rect"];
    const double x = (r[0].get<double>() + r[2].get<double>()) / 2;
    const double y = (r[1].get<double>() + r[3].get<double>()) / 2;
    ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "button=" + button});
  }
  // The rail's button for a group, by its place under Select and Hand.
  json group_button(int group) {
    const json select = widget("Select (V)");
    const json all = ok({"inspect", "role=Button", "limit=2000"})["widgets"];
    std::vector<json> column;
    for (const json& w : all) {
      if (w.contains("rect") && std::abs(w["rect"][0].get<double>() - select["rect"][0].get<double>()) < 0.5 &&
          std::abs(w["rect"][2].get<double>() - select["rect"][2].get<double>()) < 0.5) {
        column.push_back(w);
      }
    }
    std::ranges::sort(column, {}, [](const json& w) { return w["rect"][1].get<double>(); });
    const auto index = static_cast<std::size_t>(group) + 2;
    return column.size() > index ? column[index] : json(nullptr);
  }
  static void not_a_double_click() { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }
};

TEST_F(ToolRailWindow, FloatsInTheCornerAndStartsWithTheFirstToolOfEachGroup) {
  const json state = view();
  const json select = widget("Select (V)");
  ASSERT_TRUE(select.is_object());
  // 14 points in from the page view's corner, plus the frame's margin of 4.
  EXPECT_NEAR(select["rect"][0].get<double>(), state["viewport"][0].get<double>() + 18, 1.0) << select.dump();
  EXPECT_NEAR(select["rect"][1].get<double>(), state["viewport"][1].get<double>() + 18, 1.0) << select.dump();
  EXPECT_TRUE(selected("Select (V)"));
  EXPECT_FALSE(selected("Hand (H)"));
  std::vector<std::string> groups;
  for (int g = 0; g < 3; ++g) groups.push_back(group_button(g).value("label", ""));
  EXPECT_EQ(groups, (std::vector<std::string>{"Add a sticky note", "Highlight", "Draw"}));
  EXPECT_TRUE(shown("Fill & Sign"));
  EXPECT_FALSE(shown("Keep tool selected"));
  EXPECT_EQ(tool(), "select");
  // The frame's margin beside the buttons is what lies under the rail seen through black at the
  // theme's alpha: the canvas just left of the frame, darkened by that much.
  const int x = static_cast<int>(select["rect"][0].get<double>()) - 2;
  const int y = static_cast<int>((select["rect"][1].get<double>() + select["rect"][3].get<double>()) / 2);
  const int outside_x = static_cast<int>(state["viewport"][0].get<double>()) + 7;
  struct Case {
    const char* theme;
    int alpha;
  };
  for (const Case c : {Case{"light", 0x16}, Case{"dark", 0x50}}) {
    SCOPED_TRACE(c.theme);
    ok({"set", "key=theme", "value=" + std::string(c.theme)});
    std::array<int, 3> expected{};
    std::array<int, 3> margin{};
    const auto near = [&] {
      return std::ranges::all_of(std::array{0, 1, 2}, [&](int i) { return std::abs(margin[i] - expected[i]) <= 3; });
    };
    for (int i = 0; i < 40 && (i == 0 || !near()); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const ui::testing::Picture shot = screenshot("rail.png");
      const auto under = shot.at(outside_x, y);
      const auto seen = shot.at(x, y);
      for (int k = 0; k < 3; ++k) {
        expected[k] = static_cast<int>(std::lround(under[k] * (255.0 - c.alpha) / 255.0));
        margin[k] = seen[k];
      }
    }
    EXPECT_TRUE(near()) << "margin " << margin[0] << "," << margin[1] << "," << margin[2] << " expected " << expected[0]
                        << "," << expected[1] << "," << expected[2];
  }
}

TEST_F(ToolRailWindow, GroupButtonsRunTheirToolThenOpenTheirMenu) {
  click_id(group_button(2));
  EXPECT_EQ(tool(), "comment.ink");
  // The quick properties came with the comment tool.
  EXPECT_TRUE(shown("Keep tool selected"));
  EXPECT_TRUE(group_button(2).value("selected", false));
  not_a_double_click();
  click_id(group_button(2));
  EXPECT_EQ(tool(), "comment.ink") << "a click on the active group opens its menu instead";
  const auto rows = menu_rows();
  EXPECT_EQ(labels(rows), (std::vector<std::string>{"Draw", "Line", "Arrow", "Rectangle", "Oval", "Connected lines",
                                                    "Polygon", "Cloud", "Eraser"}));
  for (const auto& [label, on] : rows) EXPECT_EQ(on, label == "Draw") << label;
  // A row under the pointer shows the pointing hand.
  const json line = widget("Line");
  ASSERT_TRUE(line.is_object());
  ok({"move", "x=" + std::to_string((line["rect"][0].get<double>() + line["rect"][2].get<double>()) / 2),
      "y=" + std::to_string((line["rect"][1].get<double>() + line["rect"][3].get<double>()) / 2)});
  EXPECT_EQ(view()["cursor"], "pointing_hand");
  click_id(widget("Cloud"));
  EXPECT_EQ(tool(), "comment.cloud");
  EXPECT_TRUE(menu_rows().empty()) << "choosing an entry closes the menu";
  EXPECT_EQ(group_button(2).value("label", ""), "Cloud");
  EXPECT_EQ(ok({"state"})["comment_tools"]["group_tools"],
            json::array({"comment.note", "comment.highlight", "comment.cloud"}));

  // Another group's remembered tool, then the text group's menu from its active button.
  click_id(group_button(1));
  EXPECT_EQ(tool(), "comment.highlight");
  EXPECT_EQ(group_button(2).value("label", ""), "Cloud") << "the drawing group keeps its tool";
  not_a_double_click();
  click_id(group_button(1));
  EXPECT_EQ(tool(), "comment.highlight");
  EXPECT_EQ(labels(menu_rows()), (std::vector<std::string>{"Highlight", "Underline", "Strikethrough",
                                                           "Squiggly underline", "Insert text", "Replace text"}));
  dismiss_menu();
  click_id(group_button(0));
  EXPECT_EQ(tool(), "comment.note");

  // A secondary click toggles a menu of an inactive group and leaves the tool alone.
  click_id(group_button(2), "secondary");
  EXPECT_EQ(labels(menu_rows()).size(), 9u);
  EXPECT_EQ(tool(), "comment.note");
  not_a_double_click();
  click_id(group_button(2), "secondary");
  EXPECT_TRUE(menu_rows().empty());
  EXPECT_EQ(tool(), "comment.note");

  // Select takes the properties away.
  click_id(widget("Select (V)"));
  EXPECT_EQ(tool(), "select");
  EXPECT_FALSE(shown("Keep tool selected"));
  EXPECT_EQ(labels(menu_rows()).size(), 0u);
}

TEST_F(ToolRailWindow, TheSliderPopUpsOpenRightOfTheirButtonsLevelWithTheirTops) {
  click_id(group_button(2));
  ASSERT_EQ(tool(), "comment.ink");
  // The pointer rests in the middle of the button, so a pop-up placed at the pointer covers its right half.
  for (const std::string name : {"Opacity", "Line thickness"}) {
    SCOPED_TRACE(name);
    const json button = widget(name);
    ASSERT_TRUE(button.is_object());
    click_id(button);
    json slider = nullptr;
    const json inputs = ok({"inspect", "query=" + name, "role=TextInput"})["widgets"];
    for (const json& w : inputs) {
      if (w.value("label", "") == name) slider = w;
    }
    ASSERT_TRUE(slider.is_object()) << "the pop-up did not open";
    EXPECT_GE(slider["rect"][0].get<double>(), button["rect"][2].get<double>()) << slider.dump();
    // Below the heading, within the pop-up's first rows.
    const double below = slider["rect"][1].get<double>() - button["rect"][1].get<double>();
    EXPECT_GT(below, 0);
    EXPECT_LT(below, 40);
    ok({"key", "key=Escape"});
  }
}

// The quick properties' pop-ups are menus beside the rail: whatever the rail's own tight packing,
// their contents keep the menu margin from the pop-up's edge, which starts at the button's right
// edge and top.
TEST_F(ToolRailWindow, TheQuickPropertyPopUpsKeepTheMenuMarginInsideTheirFrame) {
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto press = [&](const json& w) {
    ASSERT_TRUE(w.is_object() && w.contains("rect")) << w.dump();
    const json& r = w["rect"];
    ASSERT_TRUE(
        person->click((r[0].get<double>() + r[2].get<double>()) / 2, (r[1].get<double>() + r[3].get<double>()) / 2)
            .has_value());
  };
  press(group_button(2));
  (void)state_when([](const json& s) { return s["active"].value("tool", "") == "comment.ink"; }, "Draw not chosen");
  // The first widget of that role and label right of `button`, or null.
  const auto beside = [&](const json& button, const std::string& role, const std::string& label) {
    const json found = ok({"inspect", "query=" + label, "role=" + role, "limit=500"});
    for (const json& w : found["widgets"]) {
      if (w.value("label", "") == label && w.contains("rect") &&
          w["rect"][0].get<double>() >= button["rect"][2].get<double>())
        return w;
    }
    return json(nullptr);
  };
  // Asked again until the pop-up is open (`open`) or closed.
  const auto once = [&](bool open, const json& button, const std::string& role, const std::string& label) {
    json w;
    for (int i = 0; i < 200; ++i) {
      w = beside(button, role, label);
      if (w.is_object() == open) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return w;
  };
  const json open = widget("Open");
  ASSERT_TRUE(open.is_object());
  const double away_x = open["rect"][2].get<double>() + 40;
  const double away_y = (open["rect"][1].get<double>() + open["rect"][3].get<double>()) / 2;
  struct Case {
    std::string button, role, first;
  };
  for (const Case& c : {Case{"Opacity", "Label", "Opacity"}, Case{"Line thickness", "Label", "Line thickness"},
                        Case{"Colour", "Button", "Yellow"}}) {
    SCOPED_TRACE(c.button);
    const json button = widget(c.button);
    press(button);
    const json first = once(true, button, c.role, c.first);
    ASSERT_TRUE(first.is_object()) << "the pop-up did not open";
    EXPECT_GE(first["rect"][0].get<double>() - button["rect"][2].get<double>(), 7.5) << first.dump();
    EXPECT_GE(first["rect"][1].get<double>() - button["rect"][1].get<double>(), 7.5) << first.dump();
    if (c.role == "Label") {
      // The slider's track stands out from the pop-up: its top edge is drawn, in the middle where
      // no knob is, in another colour than the pop-up just above it.
      const json slider = once(true, button, "TextInput", c.button);
      ASSERT_TRUE(slider.is_object());
      const json& r = slider["rect"];
      const int x = static_cast<int>((r[0].get<double>() + r[2].get<double>()) / 2);
      const int top = static_cast<int>(std::lround(r[1].get<double>()));
      const ui::testing::Picture shot = screenshot("tool-popup.png");
      EXPECT_NE(shot.at(x, top), shot.at(x, top - 2)) << slider.dump();
    }
    ASSERT_TRUE(person->click(away_x, away_y).has_value());
    ASSERT_TRUE(once(false, button, c.role, c.first).is_null()) << "the pop-up stayed open";
  }
}

// The state report's short words follow what the user chose: the tool in the words the quick
// option takes, the panels shown on either side, and the modes.
TEST_F(ToolRailWindow, TheStateReportNamesTheChosenToolPanelsAndModes) {
  const auto summary = [this] {
    const json s = ok({"state"});
    return json{{"quick_tool", s["quick_tool"]},
                {"left_panel", s["left_panel"]},
                {"right_panel", s["right_panel"]},
                {"mode", s["mode"]},
                {"default_mode", s["default_mode"]}};
  };
  EXPECT_EQ(summary(), (json{{"quick_tool", "select"},
                             {"left_panel", "AllTools"},
                             {"right_panel", nullptr},
                             {"mode", "AllTools"},
                             {"default_mode", "all"}}));
  click_id(group_button(2));
  EXPECT_EQ(summary()["quick_tool"], "ink");
  EXPECT_EQ(summary()["right_panel"], "Comments");
  click_id(widget("Redact a PDF"));
  EXPECT_EQ(summary()["left_panel"], "Tool(\"redact\")");
  ok({"key", "key=H"});
  EXPECT_EQ(summary()["quick_tool"], "hand");
  // The active view says whether the find bar and a new comment's composer are open.
  EXPECT_EQ(view()["find_open"], false);
  ok({"key", "key=F", R"(modifiers=["command"])"});
  EXPECT_EQ(view()["find_open"], true);
  ok({"key", "key=Escape"});
  EXPECT_EQ(view()["find_open"], false);
  EXPECT_EQ(view()["comment_composer_open"], false);
  click_id(group_button(0));
  const json page = view()["pages_on_screen"][0]["rect"];
  ok({"click", "x=" + std::to_string((page[0].get<double>() + page[2].get<double>()) / 2),
      "y=" + std::to_string((page[1].get<double>() + page[3].get<double>()) / 2)});
  EXPECT_EQ(view()["comment_composer_open"], true);
  click_id(widget("Read"));
  EXPECT_EQ(summary()["mode"], "Read");
  EXPECT_EQ(summary()["default_mode"], "all");
}

TEST_F(ToolRailWindow, FillAndSignStartsWithTextAndItsMenuMarksTheActiveTool) {
  click_id(widget("Hand (H)"));
  EXPECT_EQ(tool(), "hand");
  click_id(widget("Fill & Sign"));
  EXPECT_EQ(tool(), "sign.fill.text");
  not_a_double_click();
  click_id(widget("Fill & Sign"));
  EXPECT_EQ(tool(), "sign.fill.text");
  const auto rows = menu_rows();
  EXPECT_EQ(labels(rows), (std::vector<std::string>{"Add text", "Cross", "Checkmark", "Dot", "Line", "Date"}));
  for (const auto& [label, on] : rows) EXPECT_EQ(on, label == "Add text") << label;
  EXPECT_TRUE(shown("Add signature"));
  EXPECT_FALSE(shown("Sign yourself")) << "the tool panel's heading stands in the toolbar's menu";
  click_id(widget("Cross"));
  EXPECT_EQ(tool(), "sign.fill.cross");
  EXPECT_TRUE(selected("Fill & Sign"));
  click_id(widget("Fill & Sign"), "secondary");
  for (const auto& [label, on] : menu_rows()) EXPECT_EQ(on, label == "Cross") << label;
  dismiss_menu();

  // From another tool the button starts Add text again, whatever was used before.
  click_id(widget("Select (V)"));
  click_id(widget("Fill & Sign"), "secondary");
  EXPECT_EQ(tool(), "select");
  for (const auto& [label, on] : menu_rows()) EXPECT_FALSE(on) << label;
  dismiss_menu();
  not_a_double_click();
  click_id(widget("Fill & Sign"));
  EXPECT_EQ(tool(), "sign.fill.text");
}

TEST_F(ToolRailWindow, TheHandMovesThePagesAndTheKeysChooseSelectAndHand) {
  ok({"key", "key=H"});
  EXPECT_EQ(tool(), "hand");
  EXPECT_TRUE(selected("Hand (H)"));
  const json before = view();
  const json page = view_testing::rect_of(before, 2);
  ASSERT_TRUE(page.is_array()) << before.dump();
  const double x = (page[0].get<double>() + page[2].get<double>()) / 2;
  const double y = page[1].get<double>() + 40;
  ok({"drag", "from=[" + std::to_string(x) + "," + std::to_string(y) + "]",
      "to=[" + std::to_string(x) + "," + std::to_string(y - 120) + "]", "steps=10"});
  const json after = settled();
  const json moved = view_testing::rect_of(after, 2);
  ASSERT_TRUE(moved.is_array()) << after.dump();
  EXPECT_NEAR(moved[1].get<double>(), page[1].get<double>() - 120, 2.0) << "the pages follow the hand";
  ok({"key", "key=V"});
  EXPECT_EQ(tool(), "select");
  EXPECT_TRUE(selected("Select (V)"));
}

}  // namespace
}  // namespace quirelet::gui
