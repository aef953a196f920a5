// Dialogs and menus as a desktop user meets them in the real window, driven by pointer
// clicks at the places its accessibility tree gives and read back from screenshots: a dialog's
// drop-down lists and the menus over the tool rail take the clicks meant for them, every dialog
// dims the window behind it, prompts show their default button and text fields have an edge in
// the light theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "export_fixtures.hpp"
#include "real_input.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

double centre_x(const json& w) {
  return (w["rect"][0].get<double>() + w["rect"][2].get<double>()) / 2;
}
double centre_y(const json& w) {
  return (w["rect"][1].get<double>() + w["rect"][3].get<double>()) / 2;
}
double luminance(const ui::testing::Picture& p, double x, double y) {
  const auto c = p.at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

class DialogFramesWindow : public WindowSession {
 protected:
  void SetUp() override { start_window(); }

  void open_words(int pages) {
    const fs::path path = scratch_.path() / "Words.pdf";
    std::ofstream(path, std::ios::binary) << fixtures::words_pdf(pages);
    EXPECT_EQ(ok({"open", "path=" + path.string()})["opened"], path.string());
    (void)state_with_page();
  }

  // Every widget of that role, as the tree lists them now.
  json widgets(const std::string& role) { return ok({"inspect", "role=" + role, "limit=2000"})["widgets"]; }

  // The widget once it is on screen, asked again for up to ten seconds.
  json wait_for(const std::string& role, const std::string& label) {
    json w = once_drawn(role, label);
    if (w.is_null()) ADD_FAILURE() << "no " << role << " labelled " << label;
    return w;
  }

  void point_and_click(const json& w) {
    ok({"click", "x=" + std::to_string(centre_x(w)), "y=" + std::to_string(centre_y(w))});
  }
  void point_at(const json& w) { ok({"move", "x=" + std::to_string(centre_x(w)), "y=" + std::to_string(centre_y(w))}); }

  // A screenshot of the settled window: the first one draws the frames in which windows that
  // size themselves settle, the second is read.
  ui::testing::Picture settled_shot(const std::string& name) {
    const fs::path shot = scratch_.path() / (name + ".png");
    ok({"screenshot", "--out", shot.string()});
    ok({"screenshot", "--out", shot.string()});
    auto picture = ui::testing::read_png(shot);
    EXPECT_TRUE(picture.has_value()) << picture.error();
    return picture ? std::move(*picture) : ui::testing::Picture{};
  }

  // Fifty notches of the wheel at (x, y), towards the end, read by the window when this returns:
  // they reached it before the first state call, and each call is answered in a frame of its own.
  void wheel_at(double x, double y) {
    auto person = RealInput::open(server_->display());
    ASSERT_TRUE(person.has_value()) << person.error();
    ASSERT_TRUE(person->wheel(x, y, 50).has_value());
    for (int i = 0; i < 4; ++i) ok({"state"});
  }

  // Waits until no dialog is shown.
  void dialog_gone() {
    for (int i = 0; i < 100 && !widgets("Dialog").empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(widgets("Dialog").empty()) << "the dialog never closed";
  }

  // Every widget inside the dialog of that title, as the tree lists them now.
  json dialog_contents(const std::string& title) {
    json inside = json::array();
    std::optional<int> depth;
    const json widgets = ok({"inspect", "limit=2000"})["widgets"];
    for (const json& w : widgets) {
      const int d = w.value("depth", 0);
      if (depth && d <= *depth) break;
      if (depth) inside.push_back(w);
      if (!depth && w.value("role", "") == "Dialog" && w.value("label", "") == title) depth = d;
    }
    return inside;
  }

  // The Preferences dialog titled `title` stands whole inside the window, every widget inside
  // it and no more room below them than the frame's margin, and the wheel over its combo box
  // `language` moves nothing. Gives what the dialog holds.
  json preferences_fit_the_window(const std::string& title, const std::string& language) {
    const ui::testing::Picture picture = settled_shot("preferences");
    const json dialog = last_drawn("Dialog", title);
    EXPECT_TRUE(dialog.is_object());
    if (!dialog.is_object()) return json::array();
    const json before = dialog_contents(title);
    double lowest = 0;
    for (const json& w : before) {
      if (!w.contains("rect")) continue;
      SCOPED_TRACE(w.value("label", ""));
      for (int edge = 0; edge < 2; ++edge) {
        EXPECT_GE(w["rect"][edge].get<double>(), dialog["rect"][edge].get<double>());
        EXPECT_LE(w["rect"][edge + 2].get<double>(), dialog["rect"][edge + 2].get<double>());
      }
      lowest = std::max(lowest, w["rect"][3].get<double>());
    }
    EXPECT_LE(dialog["rect"][3].get<double>(), picture.height);
    // As tall as its content: below the lowest widget there is only the frame's margin.
    EXPECT_LT(dialog["rect"][3].get<double>() - lowest, 30);
    const json combo = last_drawn("ComboBox", language);
    wheel_at(centre_x(combo), centre_y(combo));
    (void)settled_shot("wheeled");
    const json after = dialog_contents(title);
    EXPECT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < std::min(after.size(), before.size()); ++i) {
      EXPECT_EQ(after[i].value("rect", json()), before[i].value("rect", json()));
    }
    return before;
  }

  // The options of the open drop-down list, once it shows some.
  json open_options() {
    json options;
    for (int i = 0; i < 200 && options.empty(); ++i) {
      options = widgets("ListBoxOption");
      if (options.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return options;
  }

  // Whether the radio button of that label shows its choice as made.
  bool chosen(const std::string& label) { return last_drawn("CheckBox", label).value("toggled", "") == "true"; }
  // The selectable label of that text is shown selected.
  bool picked(const std::string& label) { return last_drawn("Button", label).value("selected", false); }

  // The width of the dialog of that title once it has settled.
  double settled_width(const std::string& title) {
    (void)wait_for("Dialog", title);
    (void)settled_shot("settled");
    const json dialog = last_drawn("Dialog", title);
    return dialog.is_object() ? dialog["rect"][2].get<double>() - dialog["rect"][0].get<double>() : 0;
  }

  // The value of a drop-down box once it differs from `before`, or `before` after ten seconds.
  std::string value_after(const std::string& box, const std::string& before) {
    std::string value = before;
    for (int i = 0; i < 200 && value == before; ++i) {
      const json w = last_drawn("ComboBox", box);
      if (w.is_object()) value = w.value("value", "");
      if (value == before) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return value;
  }
};

TEST_F(DialogFramesWindow, ADialogsDropDownListsTakeThePointersClicks) {
  open_words(2);
  struct Case {
    std::string command;
    std::string dialog;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"export.image", "Export(Image)", {"Format", "Resolution"}},
      {"optimize.advanced", "Optimize", {"gray-compression"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    command(c.command);
    state_when([&](const json& s) { return s["dialog"] == c.dialog; }, "the dialog never opened");
    for (const std::string& box : c.boxes) {
      SCOPED_TRACE(box);
      const json combo = wait_for("ComboBox", box);
      ASSERT_TRUE(combo.is_object());
      const std::string before = combo.value("value", "");
      // Escape in the open list closes the list and leaves the dialog and the value as they were.
      point_and_click(combo);
      ASSERT_FALSE(open_options().empty()) << "the list never opened";
      ok({"key", "key=Escape"});
      for (int i = 0; i < 100 && !widgets("ListBoxOption").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      EXPECT_TRUE(widgets("ListBoxOption").empty()) << "Escape left the list open";
      EXPECT_EQ(ok({"state"})["dialog"], c.dialog) << "Escape closed the dialog";
      EXPECT_EQ(last_drawn("ComboBox", box).value("value", ""), before);
      point_and_click(combo);
      const json options = open_options();
      ASSERT_FALSE(options.empty()) << "the list never opened";
      const auto other = std::ranges::find_if(options, [&](const json& o) { return o.value("label", "") != before; });
      ASSERT_NE(other, options.end());
      const std::string wanted = (*other)["label"].get<std::string>();
      // The option is where the tree says it is, and the list there is what the pointer hits.
      point_and_click(*other);
      EXPECT_EQ(value_after(box, before), wanted);
      EXPECT_TRUE(widgets("ListBoxOption").empty()) << "the list stayed open";
    }
    ok({"key", "key=Escape"});
    for (int i = 0; i < 100 && !widgets("Dialog").empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(widgets("Dialog").empty()) << "the dialog never closed";
  }
}

TEST_F(DialogFramesWindow, EveryEntryOfALongListTakesAClickWhereTheTreeShowsIt) {
  open_words(3);
  auto pointer = RealInput::open(server_->display());
  ASSERT_TRUE(pointer.has_value()) << pointer.error();
  const auto press = [&](const json& w) {
    ASSERT_TRUE(w.is_object());
    ASSERT_TRUE(pointer->click(centre_x(w), centre_y(w)).has_value());
  };
  command("file.properties");
  (void)wait_for("Dialog", "Document Properties");
  (void)settled_shot("properties");
  press(wait_for("Button", "Initial View"));
  // The "Show:" choices stand inside the dialog's body, beside its 8-point margin.
  const json dialog = wait_for("Dialog", "Document Properties");
  ASSERT_TRUE(dialog.is_object());
  for (const std::string choice : {"File Name", "Document Title"}) {
    const json radio = wait_for("Button", choice);
    ASSERT_TRUE(radio.is_object()) << choice;
    EXPECT_LE(radio["rect"][2].get<double>(), dialog["rect"][2].get<double>() - 8) << choice;
  }
  // Eleven magnifications: the last ones lay below the toolkit's eight-entry list, so a click
  // where the tree put them closed the list and chose nothing.
  for (const std::string wanted : {"200%", "Fit Visible", "50%"}) {
    SCOPED_TRACE(wanted);
    const json box = wait_for("ComboBox", "Magnification");
    ASSERT_TRUE(box.is_object());
    const std::string before = box.value("value", "");
    press(box);
    const json options = open_options();
    ASSERT_EQ(options.size(), 11u);
    const auto entry = std::ranges::find_if(options, [&](const json& o) { return o.value("label", "") == wanted; });
    ASSERT_NE(entry, options.end());
    press(*entry);
    EXPECT_EQ(value_after("Magnification", before), wanted);
  }
}

// The command palette opened over a dialog takes Escape for itself: one press closes the palette
// alone, and the dialog behind it keeps what was typed into it.
TEST_F(DialogFramesWindow, EscapeOverADialogClosesOnlyThePaletteInFront) {
  open_words(1);
  auto keys = RealInput::open(server_->display());
  ASSERT_TRUE(keys.has_value()) << keys.error();
  ASSERT_TRUE(keys->tap_holding("d", "Control_L").has_value());
  (void)wait_for("Dialog", "Document Properties");
  const json title = wait_for("TextInput", "Title");
  ASSERT_TRUE(title.is_object());
  ASSERT_TRUE(keys->click(centre_x(title), centre_y(title)).has_value());
  ASSERT_TRUE(keys->type("XYZ").has_value());
  const auto typed = [&] {
    const json field = last_drawn("TextInput", "Title");
    return field.is_object() && field.value("value", "") == "XYZ";
  };
  for (int i = 0; i < 100 && !typed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(typed()) << "the Title never showed what was typed";
  ASSERT_TRUE(keys->tap_holding("k", "Control_L").has_value());
  for (int i = 0; i < 100 && !ok({"state"})["palette_open"].get<bool>(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(ok({"state"})["palette_open"].get<bool>()) << "Ctrl+K opened no palette over the dialog";
  ASSERT_TRUE(keys->tap("Escape").has_value());
  for (int i = 0; i < 100 && ok({"state"})["palette_open"].get<bool>(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const json st = ok({"state"});
  EXPECT_FALSE(st["palette_open"].get<bool>()) << "Escape left the palette open";
  EXPECT_FALSE(st["dialog"].is_null()) << "the same Escape closed the dialog behind the palette";
  EXPECT_TRUE(typed()) << "the dialog lost what was typed into it";
  // The next Escape is the dialog's.
  ASSERT_TRUE(keys->tap("Escape").has_value());
  dialog_gone();
}

TEST_F(DialogFramesWindow, DialogsOfTheUsualWidthKeepItAndStartTheirBodyUnderTheTitle) {
  open_words(3);
  // An edit makes Revert available.
  command("page.rotate");
  state_when([](const json& s) { return s["documents"][0]["dirty"] == true; }, "the rotation never applied");
  // From the foot of the nearest item above the one labelled `below` (the first item under the
  // title when `below` is empty) to its top, in the dialog `title`.
  const auto gap_above = [&](const std::string& title, const std::string& below) {
    const json inside = dialog_contents(title);
    EXPECT_GE(inside.size(), 2u);
    if (inside.size() < 2) return 0.0;
    EXPECT_EQ(inside[0].value("label", ""), title);
    if (below.empty()) return inside[1]["rect"][1].get<double>() - inside[0]["rect"][3].get<double>();
    // The title itself may bear the same word as a button.
    const auto item = std::find_if(std::next(inside.begin()), inside.end(),
                                   [&](const json& w) { return w.value("label", "") == below; });
    EXPECT_NE(item, inside.end()) << below << " in " << inside.dump();
    if (item == inside.end()) return 0.0;
    const double top = (*item)["rect"][1].get<double>();
    double foot = -1e9;
    for (const json& w : inside) {
      const double bottom = w["rect"][3].get<double>();
      if (bottom <= top + 0.5) foot = std::max(foot, bottom);
    }
    return top - foot;
  };
  command("page.split");
  const double usual_width = settled_width("Split document");
  ok({"key", "key=Escape"});
  dialog_gone();
  struct Gap {
    const char* below;
    double points;
  };
  struct Case {
    const char* id;
    const char* title;
    bool usual_width;
    std::vector<Gap> gaps;
  };
  const Case dialogs[] = {
      // The title's space, the space above the preview line and the host's footer.
      {"page.split", "Split document", true, {{"", 8}, {"Creates 3 files from 3 pages.", 8}, {"Split", 12}}},
      {"page.boxes", "Set Page Boxes", true, {}},
      {"file.revert", "Revert", true, {{"", 8}, {"Revert", 12}}},
      {"page.extract", "Extract pages", true, {{"", 8}, {"Extract", 12}}},
      {"redact.sanitize", "Sanitize document", false, {{"", 8}, {"Sanitize", 12}}},
      {"redact.search", "Find text and redact", false, {{"", 8}, {"Patterns", 6}, {"Mark all", 12}}},
      {"tools.js_console", "JavaScript Console", false, {{"", 6}, {"Console input", 6}, {"Run", 8}}},
  };
  for (const Case& c : dialogs) {
    SCOPED_TRACE(c.id);
    command(c.id);
    const double width = settled_width(c.title);
    if (c.usual_width) {
      EXPECT_EQ(width, usual_width);
    }
    for (const Gap& gap : c.gaps) {
      EXPECT_NEAR(gap_above(c.title, gap.below), gap.points, 0.5) << "above \"" << gap.below << "\"";
    }
    ok({"key", "key=Escape"});
    dialog_gone();
  }
}

TEST_F(DialogFramesWindow, MenuEntriesOverTheToolRailTakeThePointersClicks) {
  open_words(3);
  ok({"set", "key=zoom", "value=50"});
  state_when([](const json& s) { return s["active"]["zoom_percent"] == 50; }, "the zoom never settled");
  const json rail = wait_for("GenericContainer", "tool_rail");
  ASSERT_TRUE(rail.is_object());
  point_and_click(wait_for("Button", "Menu"));
  point_at(wait_for("Button", "View"));
  // A zoom entry of the View menu that lies partly over the rail, clicked where the two overlap.
  const json& r = rail["rect"];
  std::optional<std::pair<double, double>> spot;
  std::string label;
  for (int i = 0; i < 20 && !spot; ++i) {
    for (const json& w : widgets("Button")) {
      const std::string name = w.value("label", "");
      if (name != "Zoom in" && name != "Actual size") continue;
      const json& e = w["rect"];
      const double left = std::max(e[0].get<double>(), r[0].get<double>());
      const double right = std::min(e[2].get<double>(), r[2].get<double>());
      const double y = centre_y(w);
      if (left + 4 < right && y > r[1].get<double>() && y < r[3].get<double>()) {
        spot = {(left + right) / 2, y};
        label = name;
      }
    }
    if (!spot) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(spot.has_value()) << "no zoom entry of the View menu lies over the tool rail";
  SCOPED_TRACE(label);
  ok({"click", "x=" + std::to_string(spot->first), "y=" + std::to_string(spot->second)});
  const json state = state_when([](const json& s) { return s["active"]["zoom_percent"] != 50; },
                                "the entry over the rail did nothing");
  if (label == "Actual size") {
    EXPECT_EQ(state["active"]["zoom_percent"], 100);
  }
  // The rail's own tool under that spot was not chosen instead.
  EXPECT_EQ(state["active"]["tool"], "select");
}

TEST_F(DialogFramesWindow, TextFieldsHaveAVisibleEdgeInTheLightTheme) {
  ok({"set", "key=theme", "value=light"});
  state_when([](const json& s) { return s["chrome"]["theme"] == "Light"; }, "the theme never changed");
  struct Case {
    std::string name;
    std::function<void()> show;
    std::string field;
  };
  const Case cases[] = {
      {"Preferences", [&] { command("app.preferences"); }, "Name on new comments"},
      {"page number", [&] { open_words(2); }, "Current page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.show();
    const json field = wait_for("TextInput", c.field);
    ASSERT_TRUE(field.is_object());
    // A window that sizes itself settles over its first frames, which the screenshot draws: the
    // field's place is read after one and checked on the next.
    const fs::path shot = scratch_.path() / (c.name + ".png");
    ok({"screenshot", "--out", shot.string()});
    const json settled = last_drawn("TextInput", c.field);
    ok({"screenshot", "--out", shot.string()});
    const auto picture = ui::testing::read_png(shot);
    ASSERT_TRUE(picture.has_value()) << picture.error();
    const double left = settled["rect"][0].get<double>();
    const double y = centre_y(settled);
    // The darkest pixel on the field's left edge against what lies just outside and inside it.
    double edge = 255;
    for (double x = left - 1; x <= left + 1; x += 1) edge = std::min(edge, luminance(*picture, x, y));
    const double outside = luminance(*picture, left - 5, y);
    // Inside, the field's fill is its brightest pixel near the edge: a glyph may start there.
    double inside = 0;
    for (double x = left + 3; x <= left + 7; x += 1) inside = std::max(inside, luminance(*picture, x, y));
    EXPECT_GE(outside - edge, 40) << "edge " << edge << ", outside " << outside;
    EXPECT_GE(inside - edge, 40) << "edge " << edge << ", inside " << inside;
    ok({"key", "key=Escape"});
  }
}

TEST_F(DialogFramesWindow, EveryDialogDimsTheWindowBehindIt) {
  ok({"set", "key=theme", "value=light"});
  open_words(2);
  const auto shade = [&](const std::string& name) {
    const fs::path shot = scratch_.path() / (name + ".png");
    ok({"screenshot", "--out", shot.string()});
    const auto picture = ui::testing::read_png(shot);
    EXPECT_TRUE(picture.has_value());
    // The tools panel's white at its lower left, which no dialog covers.
    return picture ? picture->at(20, picture->height - 60)[0] : 0;
  };
  const int undimmed = shade("none");
  ASSERT_GE(undimmed, 240);
  for (const std::string id :
       {"app.preferences", "help.about", "export.image", "print.dialog", "optimize.advanced", "page.split"}) {
    SCOPED_TRACE(id);
    command(id);
    for (int i = 0; i < 100 && widgets("Dialog").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(widgets("Dialog").empty()) << "no dialog opened";
    // Black at alpha 100 over white leaves 155.
    EXPECT_NEAR(shade(id), 155, 3);
    ok({"key", "key=Escape"});
    for (int i = 0; i < 100 && !widgets("Dialog").empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(widgets("Dialog").empty()) << "the dialog never closed";
  }
}

// A dialog is drawn with the theme's window corner and a one-point outline in the border
// colour: its corners show the dimmed window behind, its edges the light grey outline.
TEST_F(DialogFramesWindow, ADialogHasRoundCornersAndAnOutlineInTheBorderColour) {
  ok({"set", "key=theme", "value=light"});
  command("help.about");
  ASSERT_TRUE(wait_for("Dialog", "About Vellumor").is_object());
  const auto picture = settled_shot("about-frame");
  const json r = last_drawn("Dialog", "About Vellumor")["rect"];
  const double x0 = r[0].get<double>(), y0 = r[1].get<double>(), x1 = r[2].get<double>(), y1 = r[3].get<double>();
  const double middle_y = (y0 + y1) / 2;
  const double fill = luminance(picture, x0 + 14, middle_y);
  EXPECT_GE(fill, 245) << "the dialog's own fill";
  for (const auto& [x, y] : {std::pair{x0 + 1, y0 + 1}, {x1 - 2, y0 + 1}, {x0 + 1, y1 - 2}, {x1 - 2, y1 - 2}}) {
    EXPECT_LT(luminance(picture, x, y), fill - 40) << "a square corner at " << x << ", " << y;
  }
  for (const double x : {x0, x1 - 1}) {
    const auto c = picture.at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(middle_y)));
    EXPECT_NEAR(c[0], 0xDA, 8) << "the outline at x " << x;
    EXPECT_NEAR(c[2], 0xDE, 8) << "the outline at x " << x;
  }
  ok({"key", "key=Escape"});
  dialog_gone();
}

// The About dialog stands its lines under the logo, 8 points below it, each in the middle of the
// dialog: the name, the version, the two web addresses and the licence, and nothing between them.
TEST_F(DialogFramesWindow, TheAboutDialogCentresEveryLine) {
  command("help.about");
  ASSERT_TRUE(wait_for("Dialog", "About Vellumor").is_object());
  // The dialog sizes itself to its body over its first frames.
  (void)settled_shot("about");
  const json dialog = last_drawn("Dialog", "About Vellumor");
  const double middle = centre_x(dialog);
  std::vector<std::string> lines = {"Vellumor", "Version 0.1.0", "MIT License"};
  for (const json& w : widgets("Button")) {
    if (w.value("label", "").starts_with("https://")) lines.push_back(w["label"].get<std::string>());
  }
  ASSERT_EQ(lines.size(), 5u) << "the two web addresses are missing";
  EXPECT_EQ(ok({"inspect", "query=Made by"})["count"], 0u) << "the dialog carries no credit line";
  for (const std::string& text : lines) {
    json found = nullptr;
    const json named = ok({"inspect", "query=" + text})["widgets"];
    for (const json& w : named) {
      const bool inside = w.contains("rect") && w["rect"][0].get<double>() >= dialog["rect"][0].get<double>() &&
                          w["rect"][2].get<double>() <= dialog["rect"][2].get<double>();
      if (w.value("label", "") == text && inside) found = w;
    }
    ASSERT_TRUE(found.is_object()) << "no line " << text;
    EXPECT_NEAR(centre_x(found), middle, 3) << text;
    if (text == "Vellumor") {
      const json logo = last_drawn("Image", "Vellumor logo");
      ASSERT_TRUE(logo.is_object()) << "no logo";
      EXPECT_NEAR(found["rect"][1].get<double>() - logo["rect"][3].get<double>(), 8, 0.5)
          << "the space between the logo and the name";
    }
  }
  point_and_click(last_drawn("Button", "Close"));
  dialog_gone();
}

TEST_F(DialogFramesWindow, TheUnsavedChangesPromptPutsItsAccentedDefaultFirst) {
  ok({"set", "key=theme", "value=light"});
  open_words(2);
  command("page.rotate");
  state_when([](const json& s) { return s["documents"][0]["dirty"] == true; }, "the page never turned");
  command("file.close");
  state_when([](const json& s) { return s["close_prompt"] == true; }, "the prompt never came");
  (void)wait_for("Button", "Don't save");
  const ui::testing::Picture picture = settled_shot("prompt");
  const json save = last_drawn("Button", "Save");
  const json cancel = last_drawn("Button", "Cancel");
  const json dont = last_drawn("Button", "Don't save");
  ASSERT_TRUE(save.is_object() && cancel.is_object() && dont.is_object());
  // In reading order: Save, Cancel, then 24 points apart the choice that loses the changes.
  EXPECT_LT(save["rect"][2].get<double>(), cancel["rect"][0].get<double>());
  EXPECT_NEAR(dont["rect"][0].get<double>() - cancel["rect"][2].get<double>(), 24, 1);
  EXPECT_NEAR(centre_y(save), centre_y(dont), 0.5);
  // The default is filled with the accent; Cancel is not.
  const auto fill = [&](const json& w) {
    return picture.at(static_cast<int>(w["rect"][0].get<double>()) + 8, static_cast<int>(centre_y(w)));
  };
  EXPECT_GE(int(fill(save)[2]) - int(fill(save)[0]), 80);
  EXPECT_LT(std::abs(int(fill(cancel)[2]) - int(fill(cancel)[0])), 20);
  point_and_click(cancel);
  const json state = state_when([](const json& s) { return s["close_prompt"] == false; }, "Cancel left the prompt");
  EXPECT_EQ(state["documents"].size(), 1u);
}

TEST_F(DialogFramesWindow, AClosePromptAskedOverADialogComesInFrontAndTakesTheKeys) {
  ok({"set", "key=theme", "value=light"});
  open_words(2);
  command("page.rotate");
  state_when([](const json& s) { return s["documents"][0]["dirty"] == true; }, "the page never turned");
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  ASSERT_TRUE(person->tap_holding("d", "Control_L").has_value());
  (void)wait_for("Dialog", "Document Properties");
  const auto ask_to_close = [&] {
    ASSERT_TRUE(person->tap_holding("w", "Control_L").has_value());
    state_when([](const json& s) { return s["close_prompt"] == true; }, "Ctrl+W brought no prompt");
    (void)wait_for("Button", "Don't save");
  };
  ask_to_close();
  // In front: its accented Save is painted, not the dialog it was asked over.
  const ui::testing::Picture picture = settled_shot("prompt-over-dialog");
  const json save = last_drawn("Button", "Save");
  ASSERT_TRUE(save.is_object());
  const auto fill = picture.at(static_cast<int>(save["rect"][0].get<double>()) + 8, static_cast<int>(centre_y(save)));
  EXPECT_GE(int(fill[2]) - int(fill[0]), 80) << "the prompt's Save is hidden under the dialog";
  // Its buttons take the pointer where the tree shows them.
  const json cancel = last_drawn("Button", "Cancel");
  ASSERT_TRUE(cancel.is_object());
  ASSERT_TRUE(person->click(centre_x(cancel), centre_y(cancel)).has_value());
  json state = state_when([](const json& s) { return s["close_prompt"] == false; }, "the click missed the prompt");
  EXPECT_FALSE(state["dialog"].is_null()) << "answering the prompt closed the dialog under it";
  // And the keys: Escape is the prompt's while it is in front, then the dialog's again.
  ask_to_close();
  ASSERT_TRUE(person->tap("Escape").has_value());
  state = state_when([](const json& s) { return s["close_prompt"] == false; }, "Escape left the prompt open");
  EXPECT_FALSE(state["dialog"].is_null()) << "Escape went to the dialog under the prompt";
  EXPECT_EQ(state["documents"].size(), 1u);
  ASSERT_TRUE(person->tap("Escape").has_value());
  dialog_gone();
}

TEST_F(DialogFramesWindow, ASlidersValueStandsBesideItsTrackWhereTheKnobCannotCoverIt) {
  ok({"set", "key=theme", "value=light"});
  open_words(1);
  command("edit.watermark");
  const json slider = wait_for("TextInput", "Opacity");
  ASSERT_TRUE(slider.is_object());
  EXPECT_EQ(slider.value("value", ""), "50%");
  const ui::testing::Picture picture = settled_shot("slider");
  const json settled = last_drawn("TextInput", "Opacity");
  // Ink just right of the track, in the track's line: the value written there.
  const int right = static_cast<int>(settled["rect"][2].get<double>());
  const int top = static_cast<int>(settled["rect"][1].get<double>());
  const int bottom = static_cast<int>(settled["rect"][3].get<double>());
  int ink = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = right + 2; x < right + 50; ++x) ink += luminance(picture, x, y) < 120 ? 1 : 0;
  }
  EXPECT_GT(ink, 15) << "no value beside the track";
  ok({"key", "key=Escape"});
}

TEST_F(DialogFramesWindow, PageMarkPreviewsShowThePageWithItsMark) {
  ok({"set", "key=theme", "value=light"});
  open_words(1);
  struct Case {
    std::string command;
    std::string field;  // a text box typed into first, or none
  };
  const Case cases[] = {{"edit.watermark", ""}, {"edit.header_footer", "Center Header Text"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    command(c.command);
    const json caption = wait_for("Label", "Preview: page 1 of 1");
    ASSERT_TRUE(caption.is_object());
    if (!c.field.empty()) {
      point_and_click(wait_for("TextInput", c.field));
      ok({"type", "text=Quarterly"});
    }
    const ui::testing::Picture picture = settled_shot("preview");
    const json settled = last_drawn("Label", "Preview: page 1 of 1");
    // The 210-point area above the caption holds the page, 190 points high and centred: inside
    // its outline, a white page with ink on it.
    const int left = static_cast<int>(settled["rect"][0].get<double>());
    const int bottom = static_cast<int>(settled["rect"][1].get<double>());
    int white = 0;
    int ink = 0;
    for (int y = bottom - 198; y < bottom - 25; ++y) {
      for (int x = left + 45; x < left + 165; ++x) {
        const double l = luminance(picture, x, y);
        white += l > 250 ? 1 : 0;
        ink += l < 225 ? 1 : 0;
      }
    }
    EXPECT_GT(white, 5000) << "no page in the preview";
    EXPECT_GT(ink, 20) << "the preview shows no mark";
    ok({"key", "key=Escape"});
    dialog_gone();
  }
}

TEST_F(DialogFramesWindow, PreferencesPutsLabelsBeforeTheirControlsAndEndsInTheAccentedOk) {
  ok({"set", "key=theme", "value=light"});
  command("app.preferences");
  (void)wait_for("Button", "OK");
  const ui::testing::Picture picture = settled_shot("preferences");
  struct Row {
    std::string role;
    std::string label;
  };
  const Row rows[] = {{"ComboBox", "Interface language"},
                      {"TextInput", "Name on new comments"},
                      {"ComboBox", "Fill & Sign dates"},
                      {"TextInput", "Pattern"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const json control = last_drawn(row.role, row.label);
    const json label = last_drawn("Label", row.label);
    ASSERT_TRUE(control.is_object() && label.is_object());
    EXPECT_LT(label["rect"][2].get<double>(), control["rect"][0].get<double>());
    EXPECT_NEAR(centre_y(label), centre_y(control), 4);
  }
  // The controls of the rows line up in one column.
  EXPECT_NEAR(last_drawn("ComboBox", "Interface language")["rect"][0].get<double>(),
              last_drawn("TextInput", "Pattern")["rect"][0].get<double>(), 0.5);
  // Every choice takes effect as it is made: the one button keeps them, accented, and no Cancel
  // offers to take them back.
  const json ok_button = last_drawn("Button", "OK");
  ASSERT_TRUE(ok_button.is_object());
  EXPECT_FALSE(last_drawn("Button", "Cancel").is_object());
  const auto fill = [&](const json& w) {
    return picture.at(static_cast<int>(w["rect"][0].get<double>()) + 8, static_cast<int>(centre_y(w)));
  };
  EXPECT_GE(int(fill(ok_button)[2]) - int(fill(ok_button)[0]), 80);
  // The whole dialog, its buttons too, lies inside the window, the last hint above the button.
  const json dialog = last_drawn("Dialog", "Preferences");
  ASSERT_TRUE(dialog.is_object());
  EXPECT_GE(dialog["rect"][1].get<double>(), 0);
  EXPECT_LE(dialog["rect"][3].get<double>(), picture.height);
  EXPECT_LE(ok_button["rect"][3].get<double>(), dialog["rect"][3].get<double>());
  const std::string last_hint =
      "Scripts run in a sandbox without file or network access. A script that asks to open a web page needs your "
      "permission first. With JavaScript off, Acrobat's standard format, validate and calculate functions still "
      "work.";
  const json hint = last_drawn("Label", last_hint);
  ASSERT_TRUE(hint.is_object());
  EXPECT_LE(hint["rect"][3].get<double>(), ok_button["rect"][1].get<double>());
}

// The body has no scroll area: the dialog is as tall as what it holds, the wheel over it moves
// nothing, and every control takes a click at the place the tree gives for it.
TEST_F(DialogFramesWindow, PreferencesHasNoScrollAreaAndEveryControlTakesAClickWhereTheTreeShowsIt) {
  command("app.preferences");
  (void)wait_for("Button", "OK");
  const json before = preferences_fit_the_window("Preferences", "Interface language");
  ASSERT_FALSE(before.empty());

  const std::set<std::string> check_boxes = {"Reopen the files that were open when Vellumor last closed",
                                             "Flatten Fill & Sign when saving", "Enable Acrobat JavaScript"};
  for (const json& w : before) {
    const std::string role = w.value("role", "");
    const std::string label = w.value("label", "");
    SCOPED_TRACE(role + " " + label);
    if (role == "CheckBox") {
      // Check boxes turn over; a radio button, or a selectable label, becomes the choice.
      const std::string was = last_drawn(role, label).value("toggled", "");
      const std::string wanted = check_boxes.contains(label) && was == "true" ? "false" : "true";
      point_and_click(last_drawn(role, label));
      for (int i = 0; i < 100 && last_drawn(role, label).value("toggled", "") != wanted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      EXPECT_EQ(last_drawn(role, label).value("toggled", ""), wanted);
    } else if ((role == "TextInput" || role == "PasswordInput") && label != "Custom zoom") {
      // The number field is dragged or typed after a double click; its own test drags it.
      point_and_click(last_drawn(role, label));
      for (int i = 0; i < 100 && !last_drawn(role, label).value("focused", false); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      EXPECT_TRUE(last_drawn(role, label).value("focused", false));
    } else if (role == "ComboBox") {
      // The list opens under the click; its first row, the default, closes it again.
      point_and_click(last_drawn(role, label));
      const json options = open_options();
      ASSERT_FALSE(options.empty());
      point_and_click(options[0]);
      for (int i = 0; i < 100 && !widgets("ListBoxOption").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      EXPECT_TRUE(widgets("ListBoxOption").empty());
    }
  }
  point_and_click(last_drawn("Button", "OK"));
  dialog_gone();
}

TEST_F(DialogFramesWindow, PreferencesKeepsItsChoicesHoweverItCloses) {
  for (const std::string button : {"OK", "Escape"}) {
    SCOPED_TRACE(button);
    command("app.preferences");
    (void)wait_for("Button", "OK");
    (void)settled_shot("before");
    const bool single_before = picked("Single page");
    point_and_click(last_drawn("Button", single_before ? "Continuous scrolling" : "Single page"));
    // The last choice of the dialog, right above its button.
    const json scripts = last_drawn("CheckBox", "Enable Acrobat JavaScript");
    ASSERT_TRUE(scripts.is_object());
    const std::string scripts_before = scripts.value("toggled", "");
    point_and_click(scripts);
    for (int i = 0;
         i < 100 && last_drawn("CheckBox", "Enable Acrobat JavaScript").value("toggled", "") == scripts_before; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(last_drawn("CheckBox", "Enable Acrobat JavaScript").value("toggled", ""), scripts_before);
    if (button == "Escape") {
      ok({"key", "key=Escape"});
    } else {
      point_and_click(last_drawn("Button", button));
    }
    dialog_gone();
    command("app.preferences");
    (void)wait_for("Button", "OK");
    EXPECT_NE(picked("Single page"), single_before);
    EXPECT_NE(last_drawn("CheckBox", "Enable Acrobat JavaScript").value("toggled", ""), scripts_before);
    ok({"key", "key=Escape"});
    dialog_gone();
  }
}

// The default workspace mode and page display are rows of selectable labels: a click on one
// shows it alone selected in its row, and in the longer languages every label stays inside the
// dialog.
TEST_F(DialogFramesWindow, TheDefaultModeAndPageDisplayAreRowsOfLabelsToPickInsideTheDialog) {
  const std::vector<std::vector<std::string>> rows = {
      {"All tools", "Read", "Edit", "Convert", "E-Sign"},
      {"Continuous scrolling", "Single page", "Two-page view"},
  };
  command("app.preferences");
  (void)wait_for("Button", "OK");
  for (const auto& row : rows) {
    // Last to first, so that each click moves the choice.
    for (auto label = row.rbegin(); label != row.rend(); ++label) {
      SCOPED_TRACE(*label);
      point_and_click(last_drawn("Button", *label));
      for (int i = 0; i < 100 && !picked(*label); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (const std::string& other : row) EXPECT_EQ(picked(other), other == *label) << other;
    }
  }
  ok({"key", "key=Escape"});
  dialog_gone();
  for (const std::string language : {"de", "ja"}) {
    SCOPED_TRACE(language);
    ok({"set", "key=language", "value=" + language});
    command("app.preferences");
    json dialog;
    for (int i = 0; i < 200 && dialog.is_null(); ++i) {
      const json shown = widgets("Dialog");
      if (!shown.empty()) dialog = shown.back();
      if (dialog.is_null()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(dialog.is_object());
    (void)settled_shot(language);
    const std::string title = dialog.value("label", "");
    // The mode and display rows pick with labels, one of each row selected; the zoom row and
    // the check boxes below keep their boxes.
    int selected = 0;
    int boxes = 0;
    for (const json& w : dialog_contents(title)) {
      if (!w.contains("rect")) continue;
      const std::string role = w.value("role", "");
      if (role == "Button" && w.value("selected", false)) ++selected;
      if (role != "CheckBox" && !(role == "Button" && w.contains("selected"))) continue;
      boxes += role == "CheckBox" ? 1 : 0;
      EXPECT_GE(w["rect"][0].get<double>(), dialog["rect"][0].get<double>()) << w.dump();
      EXPECT_LE(w["rect"][2].get<double>(), dialog["rect"][2].get<double>()) << w.dump();
    }
    // One of each row at least (the dialog may show other selected labels).
    EXPECT_GE(selected, 2);
    EXPECT_GE(boxes, 3);
    ok({"key", "key=Escape"});
    dialog_gone();
  }
  ok({"set", "key=language", "value=en"});
}

// In German, whose choices and hints take more lines, the dialog still stands whole in the
// window, opened with its shortcut, and its last choice and OK button are there to click.
TEST_F(DialogFramesWindow, PreferencesFitTheWindowInGerman) {
  ok({"set", "key=language", "value=de"});
  ok({"key", "key=Comma", R"(modifiers=["command"])"});
  (void)wait_for("Button", "OK");
  const json shown = preferences_fit_the_window("Einstellungen", "Sprache der Benutzeroberfläche");
  ASSERT_FALSE(shown.empty());
  const json scripts = last_drawn("CheckBox", "Acrobat JavaScript aktivieren");
  ASSERT_TRUE(scripts.is_object());
  const std::string was = scripts.value("toggled", "");
  point_and_click(scripts);
  for (int i = 0; i < 100 && last_drawn("CheckBox", "Acrobat JavaScript aktivieren").value("toggled", "") == was; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(last_drawn("CheckBox", "Acrobat JavaScript aktivieren").value("toggled", ""), was);
  point_and_click(last_drawn("Button", "OK"));
  dialog_gone();
  ok({"set", "key=language", "value=en"});
}

// Preferences and About stand in the frame every dialog has: the window reports their kind, the
// frame is the kind's width (About narrower by 140 points) and Escape closes them.
TEST_F(DialogFramesWindow, PreferencesAndAboutStandInTheFrameOfEveryDialog) {
  command("help.shortcuts");
  const double common = settled_width("Keyboard shortcuts");
  ASSERT_GT(common, 520);
  ok({"key", "key=Escape"});
  dialog_gone();
  struct Case {
    std::function<void()> open;
    std::string kind;
    std::string title;
    double narrower;
  };
  const Case cases[] = {
      {[&] { ok({"key", "key=Comma", R"(modifiers=["command"])"}); }, "Preferences", "Preferences", 0},
      {[&] {
         press("Menu");
         ok({"move", "x=" + std::to_string(centre_x(last_drawn("Button", "Help"))),
             "y=" + std::to_string(centre_y(last_drawn("Button", "Help")))});
         point_and_click(wait_for("Button", "About Vellumor"));
       },
       "About", "About Vellumor", 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    c.open();
    EXPECT_NEAR(settled_width(c.title), common - c.narrower, 1);
    EXPECT_EQ(ok({"state"})["dialog"], c.kind);
    ok({"key", "key=Escape"});
    dialog_gone();
    EXPECT_EQ(ok({"state"})["dialog"], nullptr);
  }
}

// The default zoom is one of three radio buttons: a circle each, the chosen one filled, and a
// dragged percentage chooses Custom while the fit choices keep the number for later.
TEST_F(DialogFramesWindow, PreferencesChoosesTheDefaultZoomWithRadioButtons) {
  ok({"set", "key=theme", "value=light"});
  command("app.preferences");
  (void)wait_for("Button", "OK");
  point_and_click(last_drawn("CheckBox", "Zoom to page level"));
  for (int i = 0; i < 100 && !chosen("Zoom to page level"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const ui::testing::Picture picture = settled_shot("zoom");
  const std::string zoom[] = {"Fit to width", "Zoom to page level", "Custom"};
  for (const std::string& label : zoom) EXPECT_EQ(chosen(label), label == "Zoom to page level") << label;
  // The middle of a circle is inked only for the chosen button; its ring is inked for all.
  const auto ink = [&](const std::string& label, double inset) {
    const json w = last_drawn("CheckBox", label);
    const double side = w["rect"][3].get<double>() - w["rect"][1].get<double>();
    return luminance(picture, w["rect"][0].get<double>() + side * inset, centre_y(w));
  };
  EXPECT_LT(ink("Zoom to page level", 0.5), ink("Fit to width", 0.5) - 60);
  // Dragging the number far to the left stops at 8 percent and chooses Custom.
  const json field = last_drawn("TextInput", "Custom zoom");
  const json from = json::array({centre_x(field), centre_y(field)});
  const json to = json::array({centre_x(field) - 300, centre_y(field)});
  ok({"drag", "from=" + from.dump(), "to=" + to.dump(), "steps=10"});
  for (int i = 0; i < 100 && !chosen("Custom"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(chosen("Custom"));
  EXPECT_EQ(last_drawn("TextInput", "Custom zoom").value("value", ""), "8%");
  point_and_click(last_drawn("CheckBox", "Fit to width"));
  EXPECT_TRUE(chosen("Fit to width"));
  EXPECT_EQ(last_drawn("TextInput", "Custom zoom").value("value", ""), "8%");
}

// Set Page Boxes shows its page preview and caption whole, inside the dialog and the window; with
// room for all of it, its scroll area has nothing to move: the wheel over the preview leaves
// every widget in place.
TEST_F(DialogFramesWindow, SetPageBoxesShowsItsWholePreviewWithoutScrolling) {
  open_words(2);
  command("page.boxes");
  (void)wait_for("Button", "OK");
  const ui::testing::Picture picture = settled_shot("boxes");
  const json dialog = last_drawn("Dialog", "Set Page Boxes");
  ASSERT_TRUE(dialog.is_object());
  const json before = dialog_contents("Set Page Boxes");
  const json caption = last_drawn("Label", "Page 1");
  ASSERT_TRUE(caption.is_object()) << "no caption under the preview";
  for (const json& w : before) {
    if (!w.contains("rect")) continue;
    SCOPED_TRACE(w.value("label", ""));
    for (int edge = 0; edge < 2; ++edge) {
      EXPECT_GE(w["rect"][edge].get<double>(), dialog["rect"][edge].get<double>());
      EXPECT_LE(w["rect"][edge + 2].get<double>(), dialog["rect"][edge + 2].get<double>());
    }
  }
  EXPECT_LE(dialog["rect"][3].get<double>(), picture.height);
  // The page stands in the 200-point square that ends 6 points above its caption: white paper
  // there on the screenshot.
  const int x = static_cast<int>(centre_x(caption));
  const int page_bottom = static_cast<int>(caption["rect"][1].get<double>()) - 8;
  int white = 0;
  for (int y = page_bottom - 100; y < page_bottom; ++y) white += luminance(picture, x, y) > 250 ? 1 : 0;
  EXPECT_GT(white, 80) << "no page drawn above the caption";
  wheel_at(centre_x(caption), page_bottom - 50);
  (void)settled_shot("wheeled");
  const json after = dialog_contents("Set Page Boxes");
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].value("rect", json()), before[i].value("rect", json()));
  }
}

// On a screen too short for Set Page Boxes its form and preview scroll under the wheel in an area
// of their own, while the heading above it and OK under it stay where they were.
class ShortScreenDialogs : public DialogFramesWindow {
 protected:
  void SetUp() override {
    start_window({}, {}, Screen{.width = 1600, .height = 560, .dpi = std::nullopt, .window_manager = false});
  }
};

TEST_F(ShortScreenDialogs, SetPageBoxesScrollsItsBodyUnderAStillHeadingAndButtons) {
  open_words(1);
  command("page.boxes");
  (void)wait_for("Button", "OK");
  (void)settled_shot("short");
  const json title = last_drawn("Label", "Set Page Boxes");
  const json ok_button = last_drawn("Button", "OK");
  const json units = last_drawn("Label", "Units");
  ASSERT_TRUE(title.is_object() && ok_button.is_object() && units.is_object());
  const ui::testing::Picture picture = settled_shot("before");
  EXPECT_LE(ok_button["rect"][3].get<double>(), picture.height);
  wheel_at(centre_x(units), centre_y(units));
  (void)settled_shot("wheeled");
  EXPECT_LT(last_drawn("Label", "Units")["rect"][1].get<double>(), units["rect"][1].get<double>() - 20)
      << "the body did not scroll";
  EXPECT_EQ(last_drawn("Label", "Set Page Boxes")["rect"], title["rect"]);
  EXPECT_EQ(last_drawn("Button", "OK")["rect"], ok_button["rect"]);
}

// A range typed backwards, From 5 then To 2, reads 2 to 5 once the typing ends, and OK sets
// the box on pages 2 to 5 only.
TEST_F(DialogFramesWindow, SetPageBoxesPutsABackwardsRangeInOrder) {
  open_words(6);
  command("page.boxes");
  (void)wait_for("Button", "OK");
  const auto type_into = [&](const std::string& label, const std::string& text) {
    const json field = last_drawn("TextInput", label);
    ASSERT_TRUE(field.is_object()) << label;
    // A double click opens the field for typing.
    ok({"click", "x=" + std::to_string(centre_x(field)), "y=" + std::to_string(centre_y(field)), "count=2"});
    ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
    ok({"type", "text=\"" + text + "\""});
    ok({"key", "key=Enter"});
  };
  type_into("Top", "1");
  type_into("From page", "5");
  type_into("To page", "2");
  // The fields settle over a few frames; they must stay at 2 and 5.
  for (int frame = 0; frame < 3; ++frame) (void)settled_shot("range");
  EXPECT_EQ(last_drawn("TextInput", "From page").value("value", ""), "2");
  EXPECT_EQ(last_drawn("TextInput", "To page").value("value", ""), "5");
  point_and_click(last_drawn("Button", "OK"));
  dialog_gone();
  command("file.save");
  const fs::path saved = scratch_.path() / "Words.pdf";
  const auto run =
      ui::testing::run_program("/usr/bin/qpdf", {"--json", saved.string()}, {}, {}, std::chrono::seconds(60));
  ASSERT_TRUE(run.has_value());
  const json doc = json::parse(run->standard_output, nullptr, false);
  const json& objects = doc["qpdf"][1];
  std::vector<int> cropped;
  int number = 0;
  for (const json& page : doc["pages"]) {
    ++number;
    if (objects["obj:" + page["object"].get<std::string>()]["value"].contains("/CropBox")) cropped.push_back(number);
  }
  EXPECT_EQ(cropped, (std::vector<int>{2, 3, 4, 5}));
}

// A screen reader names the range fields in the interface's language, and typing into them by
// that name chooses the range.
TEST_F(DialogFramesWindow, SetPageBoxesNamesItsRangeFieldsInTheInterfaceLanguage) {
  open_words(6);
  ok({"set", "key=language", "value=de"});
  command("page.boxes");
  (void)wait_for("Button", "OK");
  for (const auto& [label, text] : {std::pair<std::string, std::string>{"Von Seite", "3"}, {"Bis Seite", "4"}}) {
    const json field = last_drawn("TextInput", label);
    ASSERT_TRUE(field.is_object()) << "no field named " << label;
    ok({"click", "x=" + std::to_string(centre_x(field)), "y=" + std::to_string(centre_y(field)), "count=2"});
    ok({"key", "key=A", "modifiers=[\"ctrl\"]"});
    ok({"type", "text=\"" + text + "\""});
    ok({"key", "key=Enter"});
  }
  for (int frame = 0; frame < 3; ++frame) (void)settled_shot("range");
  EXPECT_EQ(last_drawn("TextInput", "Von Seite").value("value", ""), "3");
  EXPECT_EQ(last_drawn("TextInput", "Bis Seite").value("value", ""), "4");
  EXPECT_FALSE(last_drawn("TextInput", "From page").is_object());
}

}  // namespace
}  // namespace quirelet::gui
