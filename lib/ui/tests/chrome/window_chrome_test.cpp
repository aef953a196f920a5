// The window's chrome driven through the control channel by Vellumor-cli ui as a real process
// under the test's own X server: every command of the table is reached through the Menu
// dropdown and through the command palette, and the title bar, workspace modes, theme and
// status notice behave as a person sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "quirelet/testing/testing.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "real_input.hpp"
#include "window_harness.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const std::map<std::string, std::string> kChildSanitizers = {{"ASAN_OPTIONS", "detect_leaks=0"}};
constexpr std::string_view kGroups[] = {"File", "Edit", "Pages", "View", "Help"};

std::string page_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R >>");
  pdf.add_stream("", "0 0 1 rg 20 20 100 80 re f\n");
  return pdf.build("/Root 1 0 R");
}

class WindowChrome : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = ui::testing::XServer::start();
    if (!server) GTEST_SKIP() << server.error();
    server_.emplace(std::move(*server));
    std::ofstream(file(), std::ios::binary) << page_pdf();
    std::map<std::string, std::string> env = kChildSanitizers;
    env["DISPLAY"] = server_->display();
    env["QUIRELET_TEST_HOOKS"] = "1";
    env["XDG_DATA_HOME"] = (scratch_.path() / "xdg").string();
    auto running = ui::testing::RunningProgram::start(QUIRELET_GUI_PATH, {"--control", control().string()}, env,
                                                      scratch_.path() / "window.err");
    ASSERT_TRUE(running.has_value()) << running.error();
    window_.emplace(std::move(*running));
    ASSERT_TRUE(ui::testing::wait_for_file(control()));
    ok({"inspect"});
  }

  json ok(std::vector<std::string> words) {
    words.insert(words.begin(), {"ui", "--control", control().string()});
    auto run = ui::testing::run_program(QUIRELET_CLI_PATH, words, kChildSanitizers, {}, std::chrono::seconds(60));
    EXPECT_TRUE(run.has_value());
    if (!run) return {};
    EXPECT_EQ(run->exit_code, 0) << words[3] << ": " << run->standard_error;
    return json::parse(run->standard_output, nullptr, false);
  }

  json state() { return ok({"state"}); }
  json widgets() { return ok({"inspect"})["widgets"]; }
  void click(const std::string& label) { ok({"click", "label=" + label}); }
  void click_id(const std::string& id) { ok({"click", "id=" + id}); }
  json rect_of(std::string_view label) {
    for (const json& w : widgets()) {
      if (w.value("label", "") == label && w.contains("rect")) return w["rect"];
    }
    ADD_FAILURE() << "no widget " << label;
    return json::array({0, 0, 0, 0});
  }
  // The tools panel's row of a tool, 34 points high (a workspace mode may bear the same name).
  void click_row(std::string_view label) {
    for (const json& w : widgets()) {
      if (w.value("label", "") != label || !w.contains("rect")) continue;
      const json& r = w["rect"];
      if (std::abs(r[3].get<double>() - r[1].get<double>() - 34) > 0.5) continue;
      ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
          "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
      return;
    }
    ADD_FAILURE() << "no row " << label;
  }

  // Clicks Menu with the real pointer and gives the dropdown's rectangle once it is drawn, or
  // null when it never opens.
  json open_main_menu() {
    auto pointer = RealInput::open(server_->display());
    EXPECT_TRUE(pointer.has_value()) << pointer.error();
    if (!pointer) return nullptr;
    const json menu = rect_of("Menu");
    EXPECT_TRUE(pointer
                    ->click((menu[0].get<double>() + menu[2].get<double>()) / 2,
                            (menu[1].get<double>() + menu[3].get<double>()) / 2)
                    .has_value());
    for (int i = 0; i < 100; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (const json& w : widgets()) {
        if (w.value("label", "") == "main_menu" && w.contains("rect")) return w["rect"];
      }
    }
    return nullptr;
  }

  // The widgets drawn inside the container or submenu labelled `parent`, one level down.
  static std::vector<json> children(const json& all, std::string_view parent) {
    std::vector<json> out;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].value("label", "") != parent) continue;
      const int depth = all[i]["depth"].get<int>();
      for (std::size_t k = i + 1; k < all.size() && all[k]["depth"].get<int>() > depth; ++k) {
        if (all[k]["depth"].get<int>() == depth + 1) out.push_back(all[k]);
      }
      break;
    }
    return out;
  }

  static std::optional<json> child(const json& all, std::string_view parent, std::string_view label) {
    for (const json& w : children(all, parent)) {
      if (w.value("label", "") == label) return w;
    }
    return std::nullopt;
  }

  // Opens the Menu dropdown and the submenu of `group`; the widgets then on screen.
  json open_group(std::string_view group) {
    click("Menu");
    const auto entry = child(widgets(), "main_menu", group);
    EXPECT_TRUE(entry.has_value()) << group;
    if (!entry) return json::array();
    click_id((*entry)["id"].get<std::string>());
    return widgets();
  }

  // Brings the window back to one open document and nothing over it, whatever the last
  // command did.
  void settle(json st) {
    if (st["close_prompt"].get<bool>()) click("Cancel");
    // Escape also leaves full screen, which shows no menus.
    if (!st["dialog"].is_null() || st["palette_open"].get<bool>() || st["chrome"].value("full_screen", false)) {
      ok({"key", "key=Escape"});
    }
    if (st["documents"].empty()) ok({"open", "path=" + file().string()});
  }

  fs::path control() const { return scratch_.path() / "control.json"; }
  fs::path file() const { return scratch_.path() / "page.pdf"; }

  std::optional<ui::testing::XServer> server_;
  ui::testing::ScratchFolder scratch_;
  std::optional<ui::testing::RunningProgram> window_;

  // The entries of `group` on screen agree with the command table: same titles in table order,
  // greyed out exactly where the dispatcher would refuse.
  void expect_group_listing(std::string_view group, bool recent_files) {
    const json listed = ok({"commands"});
    const json shown = open_group(group);
    const std::vector<json> entries = children(shown, group);
    std::size_t k = 0;
    // With a document open the View menu begins with the tab's own view entries; the table's
    // rows come after them.
    if (group == "View") {
      for (const json& row : listed["commands"]) {
        if (row["menu"] != group) continue;
        while (k < entries.size() && entries[k]["label"] != row["label"]) ++k;
        break;
      }
      ASSERT_LT(k, entries.size()) << "no command row of the View menu is shown";
    }
    for (const json& row : listed["commands"]) {
      if (row["menu"] != group) continue;
      ASSERT_LT(k, entries.size()) << row["id"];
      EXPECT_EQ(entries[k]["label"], row["label"]);
      // Without recent files the recent-files entry is greyed out.
      const bool enabled = row["enabled"].get<bool>() && (recent_files || row["id"] != "file.open_recent");
      EXPECT_EQ(entries[k]["enabled"].get<bool>(), enabled) << row["id"];
      ++k;
    }
    if (group == "View") {
      EXPECT_EQ(entries.at(k)["label"], "Display theme");
      // With a document the zoom entries hold Fit visible as well as the table's row.
      EXPECT_EQ(std::ranges::count_if(entries, [](const json& e) { return e.value("label", "") == "Fit visible"; }),
                recent_files ? 2 : 1);
    }
    click("Menu");
  }
};

class WindowChromeMenu : public WindowChrome, public ::testing::WithParamInterface<std::string_view> {};

TEST_P(WindowChromeMenu, TheMenuDropdownListsTheGroupAndRunsEachEntry) {
  const std::string_view group = GetParam();
  expect_group_listing(group, false);
  ok({"open", "path=" + file().string()});
  expect_group_listing(group, true);

  const json listed = ok({"commands"});
  std::vector<std::pair<std::string, std::string>> rows;
  for (const json& row : listed["commands"]) {
    if (row["menu"] == group) rows.emplace_back(row["id"], row["label"]);
  }
  // The entries that end the document run last.
  std::ranges::stable_partition(rows, [](const auto& row) { return !row.first.starts_with("file.close"); });
  for (const auto& [id, label] : rows) {
    SCOPED_TRACE(id);
    const json shown = open_group(group);
    const auto entry = child(shown, group, label);
    ASSERT_TRUE(entry.has_value()) << label;
    if (!(*entry)["enabled"].get<bool>()) {
      click("Menu");
      continue;
    }
    click_id((*entry)["id"].get<std::string>());
    // The recent-files entry opens its submenu; its first file is the command's choice.
    if (id == "file.open_recent") {
      const auto recent = child(widgets(), "Open Recent", file().filename().string());
      ASSERT_TRUE(recent.has_value());
      click_id((*recent)["id"].get<std::string>());
    }
    const json st = state();
    EXPECT_EQ(st["chrome"]["last_command"], id);
    settle(st);
  }
  // A chosen entry closes the menus.
  EXPECT_FALSE(child(widgets(), "main_menu", group).has_value());
}

INSTANTIATE_TEST_SUITE_P(Groups, WindowChromeMenu, ::testing::ValuesIn(kGroups));

// Escape, pressed on the keyboard, closes the open submenu first and then the Menu dropdown.
TEST_F(WindowChrome, EscapeClosesASubmenuAndThenTheMenu) {
  auto keys = RealInput::open(server_->display());
  ASSERT_TRUE(keys.has_value()) << keys.error();
  const json menu = rect_of("Menu");
  ASSERT_TRUE(keys->click((menu[0].get<double>() + menu[2].get<double>()) / 2,
                          (menu[1].get<double>() + menu[3].get<double>()) / 2)
                  .has_value());
  const auto shown_when = [&](const auto& done, const char* what) {
    for (int i = 0; i < 100 && !done(widgets()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(done(widgets())) << what;
  };
  shown_when([](const json& all) { return child(all, "main_menu", "View").has_value(); }, "the menu never opened");
  click_id((*child(widgets(), "main_menu", "View"))["id"].get<std::string>());
  shown_when([](const json& all) { return child(all, "View", "Display theme").has_value(); },
             "the View submenu never opened");
  ASSERT_TRUE(keys->tap("Escape").has_value());
  shown_when(
      [](const json& all) {
        return !child(all, "View", "Display theme").has_value() && child(all, "main_menu", "View").has_value();
      },
      "the first Escape did not close the submenu alone");
  ASSERT_TRUE(keys->tap("Escape").has_value());
  shown_when([](const json& all) { return !child(all, "main_menu", "View").has_value(); },
             "the second Escape did not close the menu");
}

// Menu entries look like the theme's other widgets: the entry under the pointer and the entry
// whose submenu is open are both filled with the theme's border colour, in either theme.
TEST_F(WindowChrome, HoveredAndOpenMenuEntriesTakeTheWidgetFill) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    ok({"set", "key=theme", std::string("value=") + (dark ? "dark" : "light")});
    ASSERT_FALSE(open_main_menu().is_null()) << "the menu never opened";
    auto pointer = RealInput::open(server_->display());
    ASSERT_TRUE(pointer.has_value()) << pointer.error();
    const json file = *child(widgets(), "main_menu", "File");
    const auto& f = file["rect"];
    const double file_y = (f[1].get<double>() + f[3].get<double>()) / 2;
    ASSERT_TRUE(pointer->hover(f[0].get<double>() + 30, file_y).has_value());
    std::optional<json> open;
    for (int i = 0; i < 100 && !open; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      open = child(widgets(), "File", "Open…");
    }
    ASSERT_TRUE(open.has_value()) << "the File submenu never opened";
    const auto& o = (*open)["rect"];
    const double open_y = (o[1].get<double>() + o[3].get<double>()) / 2;
    const double open_x = o[0].get<double>() + (o[2].get<double>() - o[0].get<double>()) * 0.6;
    // Along the File row to the submenu, as a hand would go.
    ASSERT_TRUE(pointer->hover(f[2].get<double>() - 4, file_y).has_value());
    ASSERT_TRUE(pointer->hover(open_x, open_y).has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const fs::path shot = scratch_.path() / (dark ? "dark.png" : "light.png");
    const double scale = ok({"screenshot", "--out", shot.string()}).value("pixels_per_point", 1.0);
    const auto picture = ui::testing::read_png(shot);
    ASSERT_TRUE(picture.has_value());
    const ui::Rgba border = dark ? ui::dark_palette().border : ui::light_palette().border;
    const auto expect_fill = [&](double x, double y, const char* what) {
      const auto p = picture->at(static_cast<int>(x * scale), static_cast<int>(y * scale));
      EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{border.r, border.g, border.b})) << what;
    };
    expect_fill(f[0].get<double>() + (f[2].get<double>() - f[0].get<double>()) * 0.6, file_y, "the open File entry");
    expect_fill(open_x, open_y, "the hovered Open entry");
    ok({"key", "key=Escape"});
    ok({"key", "key=Escape"});
  }
}

// The Menu dropdown's contents are 230 points wide in English, between its 8-point margins.
TEST_F(WindowChrome, TheMenuDropdownHoldsContentsTwoHundredAndThirtyPointsWide) {
  const json dropdown = open_main_menu();
  ASSERT_FALSE(dropdown.is_null()) << "the menu never opened";
  EXPECT_NEAR(dropdown[2].get<double>() - dropdown[0].get<double>(), 230 + 2 * 8, 0.5);
}

// An open menu casts the theme's pop-up shadow below it, 4 points down and 16 wide: the panel
// under the dropdown's lower edge is darker while the menu is open than once it is closed.
TEST_F(WindowChrome, TheMenuDropdownCastsAShadowBelowItself) {
  const json dropdown = open_main_menu();
  ASSERT_FALSE(dropdown.is_null()) << "the menu never opened";
  const auto brightness_below = [&](const std::string& name) {
    const fs::path shot = scratch_.path() / name;
    const json taken = ok({"screenshot", "--out", shot.string()});
    const double scale = taken.value("pixels_per_point", 1.0);
    const auto picture = ui::testing::read_png(shot);
    EXPECT_TRUE(picture.has_value());
    if (!picture) return 0;
    const int x = static_cast<int>((dropdown[0].get<double>() + dropdown[2].get<double>()) / 2 * scale);
    const int y = static_cast<int>((dropdown[3].get<double>() + 3) * scale);
    const auto pixel = picture->at(x, y);
    return pixel[0] + pixel[1] + pixel[2];
  };
  const int open = brightness_below("open.png");
  ok({"key", "key=Escape"});
  bool closed = false;
  for (int i = 0; i < 100 && !closed; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    closed = std::ranges::none_of(widgets(), [](const json& w) { return w.value("label", "") == "main_menu"; });
  }
  ASSERT_TRUE(closed) << "the menu stayed open";
  const int shut = brightness_below("closed.png");
  EXPECT_LT(open + 30, shut) << "no shadow under the menu: " << open << " against " << shut;
}

// Empty title bar moves the window when dragged; a double click there maximises it and a second
// one restores it where it stood; a drag that starts on a button leaves the window in place.
TEST_F(WindowChrome, EmptyTitleBarMovesMaximisesAndRestoresTheWindow) {
  const auto rect_of = [&](std::string_view label, bool prefix) {
    for (const json& w : widgets()) {
      const std::string l = w.value("label", "");
      if (w.contains("rect") && (prefix ? l.starts_with(label) : l == label)) return w["rect"];
    }
    ADD_FAILURE() << "no widget " << label;
    return json::array({0, 0, 0, 0});
  };
  const auto window = [&] { return state()["chrome"]["window"]; };
  const auto window_when = [&](auto done, const char* what) {
    json w;
    for (int i = 0; i < 200; ++i) {
      w = window();
      if (done(w)) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << what << ": " << w.dump();
    return w;
  };
  const json open_button = rect_of("Open", false);
  // Between Open and the Support button nothing stands without tabs; a whole point, so that the
  // pointer's moves are whole pixels too.
  const json support = rect_of("Support", false);
  const double x = std::floor((open_button[2].get<double>() + support[0].get<double>()) / 2);
  const double y = std::floor((open_button[1].get<double>() + open_button[3].get<double>()) / 2);
  const auto at = [](double px, double py) { return "[" + std::to_string(px) + "," + std::to_string(py) + "]"; };
  const json start = window();
  ASSERT_FALSE(start["maximised"].get<bool>()) << start.dump();
  const int x0 = start["position"][0].get<int>();
  const int y0 = start["position"][1].get<int>();

  ok({"drag", "from=" + at(x, y), "to=" + at(x + 150, y + 70), "steps=15"});
  const json moved = window_when([&](const json& w) { return w["position"] == json::array({x0 + 150, y0 + 70}); },
                                 "the window never moved");
  EXPECT_EQ(moved["size"], start["size"]);

  // The row stands where it stood within the window.
  ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "count=2"});
  const json maximised = window_when([](const json& w) { return w["maximised"].get<bool>(); }, "not maximised");
  EXPECT_EQ(maximised["position"], json::array({0, 0}));
  EXPECT_EQ(maximised["size"], json::array({2600, 1600}));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ok({"click", "x=" + std::to_string(x), "y=" + std::to_string(y), "count=2"});
  const json restored = window_when([](const json& w) { return !w["maximised"].get<bool>(); }, "not restored");
  EXPECT_EQ(restored["position"], moved["position"]);
  EXPECT_EQ(restored["size"], start["size"]);

  // A drag from the Home button is the button's, not the window's.
  const json home = rect_of("Home", false);
  const double hx = (home[0].get<double>() + home[2].get<double>()) / 2;
  const double hy = (home[1].get<double>() + home[3].get<double>()) / 2;
  ok({"drag", "from=" + at(hx, hy), "to=" + at(hx + 150, hy + 70), "steps=15"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(window()["position"], moved["position"]);
}

// The View menu's "Side panels" submenu lists the ten panels in their order, marks the one shown
// and shows the one chosen, Search too while no search is open; it is there without a document too.
TEST_F(WindowChrome, SidePanelsSubmenuShowsThePanelChosen) {
  const auto open_side_panels = [&] {
    const json shown = open_group("View");
    const auto entry = child(shown, "View", "Side panels");
    EXPECT_TRUE(entry.has_value());
    if (!entry) return std::vector<json>{};
    click_id((*entry)["id"].get<std::string>());
    return children(widgets(), "Side panels");
  };
  const std::vector<std::string> titles = {"Comments", "Bookmarks",   "Pages",      "Fields",
                                           "Layers",   "Attachments", "Signatures", "Accessibility Checker",
                                           "Search",   "Compare"};
  const auto labels_of = [](const std::vector<json>& entries) {
    std::vector<std::string> out;
    for (const json& e : entries) out.push_back(e.value("label", ""));
    return out;
  };
  const std::vector<json> home_entries = open_side_panels();
  EXPECT_EQ(labels_of(home_entries), titles);
  // Without a document Search is chosen like any other panel, and nothing is refused.
  const auto search = std::ranges::find(home_entries, "Search", [](const json& e) { return e.value("label", ""); });
  ASSERT_NE(search, home_entries.end());
  click_id((*search)["id"].get<std::string>());
  EXPECT_EQ(state()["panels"]["side_panel"], "Search");
  EXPECT_TRUE(state()["notice"].is_null()) << state()["notice"];

  ok({"open", "path=" + file().string()});
  struct Case {
    std::string title;
    std::string reported;
  };
  const Case cases[] = {{"Pages", "Pages"},           {"Layers", "Layers"},
                        {"Bookmarks", "Bookmarks"},   {"Attachments", "Attachments"},
                        {"Signatures", "Signatures"}, {"Fields", "Fields"},
                        {"Search", "Search"},         {"Accessibility Checker", "AccessibilityChecker"},
                        {"Compare", "Compare"},       {"Comments", "Comments"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const std::vector<json> entries = open_side_panels();
    ASSERT_EQ(labels_of(entries), titles);
    const auto chosen = std::ranges::find(entries, c.title, [](const json& e) { return e.value("label", ""); });
    ASSERT_NE(chosen, entries.end());
    click_id((*chosen)["id"].get<std::string>());
    EXPECT_EQ(state()["panels"]["side_panel"], c.reported);
    if (c.title == "Search") {
      // Choosing the panel only shows it: no search starts, and the empty panel has no search field.
      EXPECT_TRUE(state()["panels"]["find"].is_null()) << state()["panels"]["find"];
      const json shown = widgets();
      EXPECT_EQ(std::ranges::count(shown, std::string("What word or phrase would you like to search for?"),
                                   [](const json& w) { return w.value("label", ""); }),
                0);
    }
    // Showing it again keeps it shown, and only its entry is marked.
    const std::vector<json> again = open_side_panels();
    for (const json& e : again) EXPECT_EQ(e.value("selected", false), e.value("label", "") == c.title) << e.dump();
    const auto same = std::ranges::find(again, c.title, [](const json& e) { return e.value("label", ""); });
    ASSERT_NE(same, again.end());
    click_id((*same)["id"].get<std::string>());
    EXPECT_EQ(state()["panels"]["side_panel"], c.reported);
  }
}

// The View menu's shortcut texts end at one right edge, whatever their width: the ink of "⌘1"
// and of "⇧⌘+" stops at the same column.
TEST_F(WindowChrome, ViewMenuShortcutTextsAreRightAligned) {
  ok({"open", "path=" + file().string()});
  const json shown = open_group("View");
  const fs::path shot = scratch_.path() / "view_menu.png";
  ok({"screenshot", "--out", shot.string()});
  const auto picture = ui::testing::read_png(shot);
  ASSERT_TRUE(picture.has_value()) << picture.error();
  // The last column in the row's right half whose pixels differ from the row's own fill.
  const auto ink_end = [&](std::string_view label) {
    const auto entry = child(shown, "View", label);
    EXPECT_TRUE(entry.has_value()) << label;
    if (!entry) return -1;
    const json& r = (*entry)["rect"];
    const int x0 = static_cast<int>(r[0].get<double>());
    const int x1 = static_cast<int>(r[2].get<double>()) - 1;
    const int y0 = static_cast<int>(r[1].get<double>()) + 1;
    const int y1 = static_cast<int>(r[3].get<double>()) - 1;
    const auto fill = picture->at(x1, y0);
    for (int x = x1; x > (x0 + x1) / 2; --x) {
      for (int y = y0; y < y1; ++y) {
        const auto p = picture->at(x, y);
        if (std::abs(p[0] - fill[0]) + std::abs(p[1] - fill[1]) + std::abs(p[2] - fill[2]) > 90) return x;
      }
    }
    return -1;
  };
  const int reference = ink_end("Actual size");
  ASSERT_GT(reference, 0);
  for (const char* label : {"Zoom to page level", "Zoom in", "Zoom out", "Rotate view clockwise",
                            "Rotate view counterclockwise", "Fit visible"}) {
    EXPECT_NEAR(ink_end(label), reference, 1) << label;
  }
  click("Menu");
}

// The title bar, the workspace modes, the theme, the palette's keys and the status notice as a
// person uses them.
TEST_F(WindowChrome, TitleBarModesThemePaletteAndNotice) {
  auto label_of = [this](std::string_view prefix) {
    for (const json& w : widgets()) {
      if (w.value("label", "").starts_with(prefix)) return w.value("label", "");
    }
    return std::string();
  };
  auto selected = [this](std::string_view label) {
    for (const json& w : widgets()) {
      if (w.value("label", "") == label) return w.value("selected", false);
    }
    return false;
  };
  EXPECT_TRUE(selected("Home"));
  // The right-hand group runs theme, shortcuts, Support from the window's edge inwards; nothing
  // of the bar lies right of the theme button.
  {
    const json theme = rect_of(label_of("Display theme: "));
    const json shortcuts = rect_of("Keyboard shortcuts");
    const json support = rect_of("Support");
    EXPECT_LE(support[2].get<double>(), shortcuts[0].get<double>());
    EXPECT_LE(shortcuts[2].get<double>(), theme[0].get<double>());
    for (const json& w : widgets()) {
      if (!w.contains("rect") || w["rect"][3].get<double>() > 38) continue;
      EXPECT_LE(w["rect"][0].get<double>(), theme[0].get<double>()) << w.value("label", "");
    }
  }
  // The flat label buttons are 30 points high; the mode tabs begin after 6 points, the 1-point
  // divider and 10 points; the quick actions stand 4 points apart.
  {
    const auto height = [this](std::string_view label) {
      const json r = rect_of(label);
      return r[3].get<double>() - r[1].get<double>();
    };
    for (const char* flat : {"Menu", "Open", "Support"}) EXPECT_NEAR(height(flat), 30, 0.01) << flat;
    EXPECT_NEAR(rect_of("All tools")[0].get<double>() - rect_of("Menu")[2].get<double>(), 17, 0.01);
    EXPECT_NEAR(rect_of("Print (\u2318P)")[0].get<double>() - rect_of("Save (M4)")[2].get<double>(), 4, 0.01);
    // From the bar's right end: Print, Save, Properties, then 8 points, then the launcher.
    const json launcher = rect_of("Find tools and commands");
    const json properties = rect_of("Document properties (\u2318D)");
    EXPECT_NEAR(properties[0].get<double>() - launcher[2].get<double>(), 8, 0.01);
    EXPECT_NEAR(rect_of("Save (M4)")[0].get<double>() - properties[2].get<double>(), 4, 0.01);
    EXPECT_NEAR(launcher[2].get<double>() - launcher[0].get<double>(), 260, 0.01);
  }
  ok({"open", "path=" + file().string()});
  EXPECT_FALSE(selected("Home"));
  EXPECT_TRUE(selected("page.pdf"));
  ok({"command", "id=page.rotate"});
  // An edited document's tab says so in its accessible name.
  EXPECT_EQ(label_of("page.pdf"), "page.pdf (edited)");
  click("Home");
  EXPECT_TRUE(state()["home"].get<bool>());
  click("page.pdf (edited)");
  EXPECT_FALSE(state()["home"].get<bool>());
  // The close mark asks about the unsaved change and leaves the tab as it is.
  click("Close page.pdf");
  json st = state();
  EXPECT_TRUE(st["close_prompt"].get<bool>());
  click("Cancel");
  EXPECT_EQ(state()["documents"].size(), 1u);

  struct ModeCase {
    std::string label;
    std::string mode;
    bool panel;
    json tool;
  };
  const ModeCase modes[] = {{"Read", "read", false, nullptr},
                            {"Edit", "edit", true, "edit"},
                            {"Convert", "convert", true, "export"},
                            {"E-Sign", "sign", true, "fill_sign"},
                            {"All tools", "all", true, nullptr}};
  // A mode's tab fills the bar's height; chosen, its label turns semibold and the tab widens
  // with it.
  auto tab_rect = [this](std::string_view label) {
    for (const json& w : widgets()) {
      if (w.value("label", "") == label && w.value("role", "") == "Button") return w["rect"];
    }
    return json();
  };
  std::map<std::string, double> plain_width;
  for (const ModeCase& m : modes) {
    const json rect = tab_rect(m.label);
    ASSERT_TRUE(rect.is_array()) << m.label;
    plain_width[m.label] = rect[2].get<double>() - rect[0].get<double>();
  }
  for (const ModeCase& m : modes) {
    SCOPED_TRACE(m.label);
    click(m.label);
    const json rect = tab_rect(m.label);
    ASSERT_TRUE(rect.is_array());
    EXPECT_NEAR(rect[3].get<double>() - rect[1].get<double>(), 48, 0.01);
    // Short labels may round to the same width in both faces; the longest one does not.
    const double width = rect[2].get<double>() - rect[0].get<double>();
    if (m.mode == "convert") {
      EXPECT_GT(width, plain_width[m.label]);
    } else {
      EXPECT_GE(width, plain_width[m.label]);
    }
    st = state();
    EXPECT_EQ(st["chrome"]["workspace_mode"], m.mode);
    EXPECT_EQ(st["chrome"]["tools_panel_open"], m.panel);
    EXPECT_EQ(st["chrome"]["tools_panel_tool"], m.tool);
    EXPECT_TRUE(selected(m.label));
  }
  ok({"command", "id=view.read_mode"});
  EXPECT_EQ(state()["chrome"]["workspace_mode"], "read");
  ok({"command", "id=view.read_mode"});
  EXPECT_EQ(state()["chrome"]["workspace_mode"], "all");

  // The theme button names the choice; the menu's choice repaints the window in that theme.
  struct ThemeCase {
    std::string entry;
    std::string key;
    std::array<int, 3> title_bar;
    std::array<int, 3> bar_surface;
    std::array<int, 3> bar_divider;
  };
  const ThemeCase themes[] = {
      {"Dark gray", "Dark", {0x1B, 0x1B, 0x1E}, {0x26, 0x26, 0x2A}, {0x33, 0x33, 0x39}},
      {"Light gray", "Light", {0xE9, 0xE9, 0xEB}, {0xFF, 0xFF, 0xFF}, {0xE8, 0xE8, 0xEB}},
  };
  // An empty stretch of the workspace bar, between the last mode tab and the launcher.
  const int bar_x =
      static_cast<int>((rect_of("E-Sign")[2].get<double>() + rect_of("Find tools and commands")[0].get<double>()) / 2);
  for (const ThemeCase& t : themes) {
    SCOPED_TRACE(t.entry);
    click(label_of("Display theme: "));
    click(t.entry);
    EXPECT_EQ(state()["chrome"]["theme"], t.key);
    EXPECT_EQ(label_of("Display theme: "), "Display theme: " + t.entry);
    const fs::path shot = scratch_.path() / (t.key + ".png");
    ok({"screenshot", "--out", shot.string()});
    const auto picture = ui::testing::read_png(shot);
    ASSERT_TRUE(picture.has_value());
    // An empty stretch of the title bar between Open and the theme button.
    const auto pixel = picture->at(700, 20);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], t.title_bar[static_cast<std::size_t>(c)], 2) << c;
    // The workspace bar (38 to 86) is the surface inside, edged by a 1-point divider stroke.
    const auto inside = picture->at(bar_x, 60);
    const auto edge = picture->at(bar_x, 85);
    const auto above_edge = picture->at(bar_x, 84);
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(inside[c], t.bar_surface[c], 2) << c;
      EXPECT_NEAR(above_edge[c], t.bar_surface[c], 2) << c;
      EXPECT_NEAR(edge[c], t.bar_divider[c], 2) << c;
    }
    // The menu's choices are radio entries: only the one in force has the middle of its circle inked.
    click(label_of("Display theme: "));
    const fs::path menu_shot = scratch_.path() / (t.key + "-menu.png");
    ok({"screenshot", "--out", menu_shot.string()});
    ok({"screenshot", "--out", menu_shot.string()});
    const auto menu = ui::testing::read_png(menu_shot);
    ASSERT_TRUE(menu.has_value());
    const json shown = widgets();
    for (const std::string entry : {"Use system setting", "Light gray", "Dark gray"}) {
      SCOPED_TRACE(entry);
      const auto found = std::ranges::find_if(
          shown, [&](const json& w) { return w.value("label", "") == entry && w.value("role", "") == "Button"; });
      ASSERT_NE(found, shown.end());
      const json& r = (*found)["rect"];
      EXPECT_EQ(found->value("toggled", ""), entry == t.entry ? "true" : "false");
      const double top = r[1].get<double>();
      const double height = r[3].get<double>() - top;
      // The circle stands first in the entry, a line high, after half the item spacing.
      const int cx = static_cast<int>(r[0].get<double>() + 4 + (height - 6) / 2);
      const int cy = static_cast<int>(top + height / 2);
      const auto back = menu->at(static_cast<int>(r[2].get<double>()) - 3, cy);
      int contrast = 0;
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          const auto p = menu->at(cx + dx, cy + dy);
          for (int c = 0; c < 3; ++c) contrast = std::max(contrast, std::abs(int(p[c]) - int(back[c])));
        }
      }
      if (entry == t.entry) {
        EXPECT_GT(contrast, 60);
      } else {
        EXPECT_LT(contrast, 30);
      }
    }
    click(label_of("Display theme: "));
  }

  // Ctrl+K opens the palette as the launcher does; a click on the launcher keeps it open.
  ok({"key", "key=K", R"(modifiers=["command"])"});
  EXPECT_TRUE(state()["palette_open"].get<bool>());
  ok({"key", "key=Escape"});
  // Escape closes the palette and keeps the query; Enter chooses the first row and empties it.
  click("Find tools and commands");
  ok({"type", "text=zqxjv"});
  EXPECT_EQ(children(widgets(), "palette").back()["label"], "No matching tools");
  ok({"key", "key=Enter"});
  EXPECT_TRUE(state()["palette_open"].get<bool>());
  ok({"key", "key=Escape"});
  st = state();
  EXPECT_FALSE(st["palette_open"].get<bool>());
  EXPECT_EQ(st["chrome"]["palette_query"], "zqxjv");
  click("Find tools and commands");
  for (int i = 0; i < 5; ++i) ok({"key", "key=Backspace"});
  ok({"type", "text=edit.undo"});
  ok({"key", "key=Enter"});
  st = state();
  EXPECT_FALSE(st["palette_open"].get<bool>());
  EXPECT_EQ(st["chrome"]["palette_query"], "");
  EXPECT_EQ(st["chrome"]["last_command"], "edit.undo");
  EXPECT_EQ(st["notice"], "Undid Rotate page");

  // The notice goes 3.5 seconds after it was first drawn; a new one starts the count again.
  ok({"command", "id=edit.redo"});
  EXPECT_FALSE(state()["notice"].is_null());
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  ok({"command", "id=edit.undo"});
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  EXPECT_EQ(state()["notice"], "Undid Rotate page");
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_TRUE(state()["notice"].is_null());
}

// The tools panel lists the catalogue, opens a tool's page and runs or announces its commands.
TEST_F(WindowChrome, ToolsPanelOpensToolsAndRunsTheirCommands) {
  auto has = [this](std::string_view label) {
    for (const json& w : widgets()) {
      if (w.value("label", "") == label) return true;
    }
    return false;
  };
  // Collapsed, the list ends with the fourteenth tool.
  EXPECT_TRUE(has("Use a certificate"));
  EXPECT_FALSE(has("Measure objects"));
  click("View more");
  EXPECT_TRUE(has("Measure objects"));
  EXPECT_TRUE(has("View less"));
  click("Measure objects");
  json st = state();
  EXPECT_EQ(st["chrome"]["tools_panel_tool"], "measure");
  EXPECT_EQ(st["chrome"]["tools_panel_content"], "Tool(\"measure\")");
  // The measuring page has no command list, and without a document only says so.
  EXPECT_TRUE(has("Open a PDF to measure it."));
  EXPECT_FALSE(has("Geospatial location"));
  click("Back to all tools");
  // Nor has the stamp page: its list of stamps is the tool.
  click("Add a stamp");
  EXPECT_TRUE(has("Choose a stamp, then click on the page to place it."));
  EXPECT_TRUE(has("APPROVED"));
  EXPECT_FALSE(has("Stamp palette"));
  click("Back to all tools");
  click("Scan & OCR");
  click("Enhance scanned file");
  st = state();
  EXPECT_EQ(st["chrome"]["last_command"], "ocr.enhance");
  EXPECT_EQ(st["notice"], "`ocr.enhance` ships in milestone M10");
  // A ready item runs its command through the dispatcher, which refuses it without a document.
  click("In this file");
  st = state();
  EXPECT_EQ(st["chrome"]["last_command"], "ocr.recognize");
  EXPECT_EQ(st["notice"], "Open a document first");
  click("Back to all tools");
  st = state();
  EXPECT_TRUE(st["chrome"]["tools_panel_tool"].is_null());
  EXPECT_EQ(st["chrome"]["tools_panel_content"], "AllTools");
  EXPECT_EQ(st["chrome"]["workspace_mode"], "all");
  click("Edit");
  // The planned tool's note wraps inside the panel's card rather than running past it.
  constexpr std::string_view kFootnote = "Coming in milestone M7. Items marked Ready work today.";
  ASSERT_TRUE(has(kFootnote));
  const json note = rect_of(kFootnote);
  const json close = rect_of("Close panel");
  EXPECT_LE(note[2].get<double>(), close[2].get<double>() - 10);
  // The card starts at the panel's left edge, as the back button does, and its text 10 points in.
  EXPECT_NEAR(note[0].get<double>() - rect_of("Back to all tools")[0].get<double>(), 10, 0.5);
  // Two or more whole lines of the 12-point face.
  const double lines = (note[3].get<double>() - note[1].get<double>()) / 12;
  EXPECT_GE(lines, 1.95);
  EXPECT_NEAR(lines, std::round(lines), 0.05);
  click("Close panel");
  EXPECT_FALSE(state()["chrome"]["tools_panel_open"].get<bool>());
  EXPECT_FALSE(has(kFootnote));
  // Choosing a mode opens the panel again on that mode's tool.
  click("Convert");
  st = state();
  EXPECT_TRUE(st["chrome"]["tools_panel_open"].get<bool>());
  EXPECT_EQ(st["chrome"]["tools_panel_tool"], "export");
}

// A tool page's commands scroll on their own under the tool's sections: the wheel over the form
// tool's long list moves its rows and leaves the preview switch above them in place. The
// redaction tool keeps its row of marks under its commands.
TEST_F(WindowChrome, ToolCommandsScrollUnderTheToolsSections) {
  // The form tool's switch between preparing and previewing comes with a document.
  ok({"open", "path=" + file().string()});
  click_row("Prepare a form");
  const json toggle = rect_of("Preview");
  const json first = rect_of("Field list");
  ASSERT_LT(toggle[3].get<double>(), first[1].get<double>());
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  // Ten notches: more than the list's rows need to reach its end.
  ASSERT_TRUE(person
                  ->wheel((first[0].get<double>() + first[2].get<double>()) / 2,
                          (first[1].get<double>() + first[3].get<double>()) / 2, 10)
                  .has_value());
  json scrolled = rect_of("Field list");
  for (int i = 0; i < 100 && scrolled[1].get<double>() >= first[1].get<double>() - 30; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    scrolled = rect_of("Field list");
  }
  EXPECT_LT(scrolled[1].get<double>(), first[1].get<double>() - 30);
  EXPECT_EQ(rect_of("Preview"), toggle);

  click("Back to all tools");
  click_row("Redact a PDF");
  const json last = rect_of("Sanitize document");
  const json clear = rect_of("Clear all");
  EXPECT_GE(clear[1].get<double>(), last[3].get<double>() + 8);
  EXPECT_LT(clear[1].get<double>(), last[3].get<double>() + 40);
}

// A ready command's "Ready" pill is the same green in both themes, and its text is set small
// (9.5 points): the strong ink of its letters stands at most 8 points tall, where text at the
// rows' 13 points reaches 10.
TEST_F(WindowChrome, ReadyPillsAreGreenInBothThemesAndSetSmall) {
  click_row("Compress a PDF");
  for (const char* theme : {"view.theme.light", "view.theme.dark"}) {
    SCOPED_TRACE(theme);
    ok({"command", "id=" + std::string(theme)});
    const json row = rect_of("Reduce file size");
    const fs::path shot = scratch_.path() / (std::string(theme) + ".png");
    ok({"screenshot", "--out", shot.string()});
    const auto picture = ui::testing::read_png(shot);
    ASSERT_TRUE(picture.has_value());
    const auto off = [](const std::array<std::uint8_t, 4>& p, std::array<int, 3> c) {
      return std::abs(p[0] - c[0]) + std::abs(p[1] - c[1]) + std::abs(p[2] - c[2]);
    };
    constexpr std::array<int, 3> kFill{0xDD, 0xF3, 0xE4};
    int top = INT32_MAX;
    int bottom = -1;
    int left = INT32_MAX;
    int right = -1;
    for (int y = row[1].get<int>(); y < row[3].get<int>(); ++y) {
      for (int x = row[0].get<int>(); x < row[2].get<int>(); ++x) {
        if (off(picture->at(x, y), kFill) > 6) continue;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    ASSERT_GE(bottom, 0) << "no pill of the ready colour";
    EXPECT_NEAR(bottom - top + 1, 16, 1.5);
    // Centred 10 points plus half the text's width in: its right edge 5 points in.
    EXPECT_NEAR(row[2].get<double>() - 5 - (right + 1), 0, 1.5);
    // The text's ink: the pixels inside the pill well off its fill.
    int ink_top = INT32_MAX;
    int ink_bottom = -1;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left + 3; x <= right - 3; ++x) {
        if (off(picture->at(x, y), kFill) < 200) continue;
        ink_top = std::min(ink_top, y);
        ink_bottom = std::max(ink_bottom, y);
      }
    }
    ASSERT_GE(ink_bottom, 0) << "the pill has no text";
    EXPECT_GE(ink_bottom - ink_top + 1, 4);
    EXPECT_LE(ink_bottom - ink_top + 1, 8);
  }
}

// "Open Recent" lists the opened files newest first; a file already open is brought forward, and
// clearing the list greys the entry out again.
TEST_F(WindowChrome, OpenRecentListsTheFilesAndFocusesAnOpenOne) {
  const fs::path second = scratch_.path() / "second.pdf";
  std::ofstream(second, std::ios::binary) << page_pdf();
  ok({"open", "path=" + file().string()});
  ok({"open", "path=" + second.string()});
  ok({"command", "id=file.close_all"});
  ASSERT_TRUE(state()["documents"].empty());

  auto recent_menu = [this] {
    const json shown = open_group("File");
    const auto entry = child(shown, "File", "Open Recent");
    EXPECT_TRUE(entry.has_value());
    if (!entry || !(*entry)["enabled"].get<bool>()) return std::vector<json>{};
    click_id((*entry)["id"].get<std::string>());
    return children(widgets(), "Open Recent");
  };
  std::vector<json> rows = recent_menu();
  std::vector<std::string> labels;
  for (const json& row : rows) labels.push_back(row.value("label", ""));
  EXPECT_EQ(labels, (std::vector<std::string>{"second.pdf", "page.pdf", "Clear Recent Files"}));
  ASSERT_EQ(rows.size(), 3u);
  click_id(rows[1]["id"].get<std::string>());
  json st = state();
  ASSERT_EQ(st["documents"].size(), 1u);
  EXPECT_EQ(st["documents"][0]["path"], file().string());
  EXPECT_EQ(st["chrome"]["last_command"], "file.open_recent");
  EXPECT_TRUE(child(widgets(), "main_menu", "File") == std::nullopt);

  // Chosen again while open: the same tab, no second copy, now first in the list.
  rows = recent_menu();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["label"], "page.pdf");
  click_id(rows[0]["id"].get<std::string>());
  EXPECT_EQ(state()["documents"].size(), 1u);

  rows = recent_menu();
  ASSERT_EQ(rows.size(), 3u);
  click_id(rows[2]["id"].get<std::string>());
  EXPECT_EQ(state()["chrome"]["last_command"], "file.clear_recent");
  EXPECT_TRUE(recent_menu().empty());
  click("Menu");
}

// Tabs that do not fit share the strip at an equal width, scroll buttons appear, and the active
// tab is brought into view.
TEST_F(WindowChrome, FullScreenShowsThePagesAloneAndReadModeHidesThePanels) {
  ok({"open", "path=" + file().string()});
  const auto count = [this](std::string_view label) {
    return std::ranges::count_if(widgets(), [&](const json& w) { return w.value("label", "") == label; });
  };
  const auto has = [&](std::string_view label) { return count(label) > 0; };
  const json before = state()["active"]["viewport"];
  ok({"command", "id=view.full_screen"});
  json st = state();
  EXPECT_TRUE(st["chrome"]["full_screen"].get<bool>());
  EXPECT_FALSE(has("Menu")) << "no workspace bar";
  EXPECT_FALSE(has("Home")) << "no title bar";
  EXPECT_TRUE(has("Pages"));
  // The page area starts at the top of the window and has grown.
  const json view = st["active"]["viewport"];
  EXPECT_LT(view[1].get<double>(), before[1].get<double>());
  EXPECT_GT(view[3].get<double>() - view[1].get<double>(), before[3].get<double>() - before[1].get<double>());
  ok({"key", "key=Escape"});
  st = state();
  EXPECT_FALSE(st["chrome"]["full_screen"].get<bool>());
  EXPECT_TRUE(has("Menu"));

  // Read mode keeps the side-panel rail but not the panel it opens, nor the tools panel: the
  // rail's button and the panel's heading both read "Comments".
  ok({"command", "id=comment.list"});
  EXPECT_EQ(count("Comments"), 2);
  ok({"command", "id=view.read_mode"});
  st = state();
  EXPECT_EQ(st["chrome"]["workspace_mode"], "read");
  EXPECT_FALSE(st["chrome"]["tools_panel_open"].get<bool>());
  EXPECT_EQ(count("Comments"), 1) << "the panel host is hidden";
  ok({"command", "id=view.read_mode"});
  EXPECT_EQ(count("Comments"), 2) << "and comes back as it was";
}

TEST_F(WindowChrome, ManyTabsScrollInTheStrip) {
  for (int i = 0; i < 10; ++i) {
    const fs::path path = scratch_.path() / ("quarterly-report-for-the-northern-region-" + std::to_string(i) + ".pdf");
    std::ofstream(path, std::ios::binary) << page_pdf();
    ok({"open", "path=" + path.string()});
  }
  auto tabs = [this]() {
    std::vector<json> out;
    for (const json& w : widgets()) {
      if (w.value("label", "").starts_with("quarterly-report")) out.push_back(w);
    }
    return out;
  };
  auto find = [this](std::string_view label) {
    for (const json& w : widgets()) {
      if (w.value("label", "") == label) return w;
    }
    return json();
  };
  std::vector<json> shown = tabs();
  ASSERT_EQ(shown.size(), 10u);
  // Each title is cut to what fits the common cap of 180 points: within one character of it.
  for (const json& t : shown) {
    const double width = t["rect"][2].get<double>() - t["rect"][0].get<double>();
    EXPECT_LE(width, 180.5);
    EXPECT_GE(width, 172);
  }
  const json left = find("Scroll tabs left");
  const json right = find("Scroll tabs right");
  ASSERT_TRUE(left.is_object());
  ASSERT_TRUE(right.is_object());
  // The last opened tab is active and was scrolled into view, so the strip is at its right end.
  const json last = shown.back();
  EXPECT_TRUE(last["selected"].get<bool>());
  EXPECT_LE(last["rect"][2].get<double>(), right["rect"][0].get<double>());
  EXPECT_TRUE(left["enabled"].get<bool>());
  const double end = shown[0]["rect"][0].get<double>();
  // A plain wheel turn over the tabs moves them sideways: turned up, towards the first tab; turned
  // down at the right end, nowhere further.
  const json middle = shown[5]["rect"];
  const double wx = (middle[0].get<double>() + middle[2].get<double>()) / 2;
  const double wy = (middle[1].get<double>() + middle[3].get<double>()) / 2;
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  // The first tab's left edge once the window has read the notches: each answer of the state
  // comes from a frame of its own, and the notches reached the window before the first.
  const auto first_left_after = [&](int notches) {
    EXPECT_TRUE(person->wheel(wx, wy, notches).has_value());
    for (int i = 0; i < 4; ++i) state();
    return tabs()[0]["rect"][0].get<double>();
  };
  const double top = shown[0]["rect"][1].get<double>();
  const double home_top = find("Home")["rect"][1].get<double>();
  EXPECT_NEAR(first_left_after(1), end, 0.5) << "already at the right end";
  // Nor does the turn that the strip cannot take move the title bar's row up or down.
  EXPECT_NEAR(tabs()[0]["rect"][1].get<double>(), top, 0.5);
  EXPECT_NEAR(find("Home")["rect"][1].get<double>(), home_top, 0.5);
  // A notch moves the strip by five lines of text, far more than 30 points.
  const double wheeled = first_left_after(-1);
  EXPECT_GT(wheeled, end + 30);
  EXPECT_GT(first_left_after(-1), wheeled + 30);
  EXPECT_NEAR(first_left_after(2), end, 0.5);
  const double before = end;
  EXPECT_FALSE(find("Scroll tabs right")["enabled"].get<bool>()) << "nothing more to the right";
  click("Scroll tabs left");
  shown = tabs();
  EXPECT_NEAR(shown[0]["rect"][0].get<double>() - before, 184, 0.5);
  // The buttons follow where the strip now stands: off its right end, the right one works again.
  EXPECT_TRUE(find("Scroll tabs right")["enabled"].get<bool>());
  EXPECT_TRUE(find("Scroll tabs left")["enabled"].get<bool>());
  // Activating the first tab brings it back into view.
  click_id(shown[0]["id"].get<std::string>());
  shown = tabs();
  EXPECT_GE(shown[0]["rect"][0].get<double>(), left["rect"][2].get<double>());
}

// A tab clicked in an overflowing strip comes to the strip's middle: its own face, not its close
// mark, stands centred between the scroll buttons.
TEST_F(WindowChrome, ATabClickedInAFullStripComesToItsMiddle) {
  for (int i = 0; i < 10; ++i) {
    const fs::path path = scratch_.path() / ("annual-statement-of-accounts-" + std::to_string(i) + ".pdf");
    std::ofstream(path, std::ios::binary) << page_pdf();
    ok({"open", "path=" + path.string()});
  }
  auto pointer = RealInput::open(server_->display());
  ASSERT_TRUE(pointer.has_value()) << pointer.error();
  auto named = [](const json& all, std::string_view label) {
    for (const json& w : all) {
      if (w.value("label", "") == label && w.contains("rect")) return w;
    }
    return json();
  };
  const std::string chosen = "annual-statement-of-accounts-4.pdf";
  const json shown = widgets();
  const json left = named(shown, "Scroll tabs left");
  const json right = named(shown, "Scroll tabs right");
  ASSERT_TRUE(left.is_object());
  ASSERT_TRUE(right.is_object());
  const double strip_left = left["rect"][2].get<double>() + 4;
  const double strip_right = right["rect"][0].get<double>() - 4;
  // The last tab opened stands at the right end; the scroll buttons bring the chosen one in view.
  json tab = named(shown, chosen);
  for (int i = 0; i < 12 && tab.is_object() && tab["rect"][2].get<double>() < strip_left + 40; ++i) {
    click("Scroll tabs left");
    tab = named(widgets(), chosen);
  }
  ASSERT_TRUE(tab.is_object());
  ASSERT_FALSE(tab["selected"].get<bool>());
  // A click on the visible part of the tab's face, away from its close mark at the right end.
  const double x0 = std::max(tab["rect"][0].get<double>(), strip_left);
  const double x1 = std::min(tab["rect"][2].get<double>() - 32, strip_right);
  ASSERT_LT(x0 + 4, x1);
  const json& r = tab["rect"];
  ASSERT_TRUE(pointer->click((x0 + x1) / 2, (r[1].get<double>() + r[3].get<double>()) / 2).has_value());
  const double middle = (strip_left + strip_right) / 2;
  double centre = 0;
  for (int i = 0; i < 100; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const json now = named(widgets(), chosen);
    if (!now.is_object() || !now["selected"].get<bool>()) continue;
    centre = (now["rect"][0].get<double>() + now["rect"][2].get<double>()) / 2;
    if (std::abs(centre - middle) <= 1) break;
  }
  EXPECT_NEAR(centre, middle, 1) << "strip " << strip_left << " to " << strip_right;
}

// The combine screen keeps a tab of its own after the documents' while it is open: Home and the
// document tabs leave it standing, a click on it shows the screen again with its list, and
// closing it empties the list and shows the last document.
TEST_F(WindowChrome, TheCombineFilesTabComesBackToItsListAndClosesIt) {
  ok({"open", "path=" + file().string()});
  ok({"command", "id=page.combine"});
  ok({"set", "key=combine-add", "value=" + file().string()});
  // The title bar's widget of that name: the home and combine screens have their own.
  const auto tab = [this](std::string_view label) {
    for (const json& w : widgets()) {
      if (w.value("label", "") == label && w.contains("rect") && w["rect"][3].get<double>() <= 38) return w;
    }
    return json();
  };
  const auto click_tab = [&](std::string_view label) {
    const json found = tab(label);
    ASSERT_TRUE(found.is_object()) << label;
    click_id(found["id"].get<std::string>());
  };
  const auto selected = [&](std::string_view label) {
    const json found = tab(label);
    return found.is_object() && found.value("selected", false);
  };
  const auto expect_shown = [&](bool combine, bool home, const char* step) {
    EXPECT_EQ(state()["combine"]["shown"], combine) << step;
    EXPECT_EQ(selected("Combine files"), combine) << step;
    EXPECT_EQ(selected("Home"), home) << step;
    EXPECT_EQ(selected("page.pdf"), !combine && !home) << step;
  };
  ASSERT_TRUE(tab("Combine files").is_object());
  expect_shown(true, false, "after page.combine");
  click_tab("Home");
  ASSERT_TRUE(tab("Combine files").is_object()) << "Home leaves the combine tab standing";
  expect_shown(false, true, "Home");
  click_tab("Combine files");
  expect_shown(true, false, "combine tab");
  EXPECT_EQ(state()["combine"]["rows"].size(), 1u) << "the list was kept";
  click_tab("page.pdf");
  expect_shown(false, false, "document tab");
  // Closing it while a document is shown leaves that document shown.
  click_tab("Close Combine files");
  EXPECT_TRUE(tab("Combine files").is_null());
  expect_shown(false, false, "closed from a document");
  // Closed while on show, it hands over to the last document; its list is gone.
  ok({"command", "id=page.combine"});
  ok({"set", "key=combine-add", "value=" + file().string()});
  click_tab("Close Combine files");
  EXPECT_TRUE(tab("Combine files").is_null());
  expect_shown(false, false, "closed on show");
  ok({"command", "id=page.combine"});
  EXPECT_TRUE(state()["combine"]["rows"].empty());
}

TEST_F(WindowChrome, TheWindowTitleNamesTheDocumentShown) {
  // The title as the window system shows it, once it says `wanted` (it changes after a frame).
  auto title_becomes = [this](const std::string& wanted) {
    std::vector<std::string> titles;
    for (int i = 0; i < 100; ++i) {
      auto read = server_->window_titles();
      EXPECT_TRUE(read.has_value()) << (read ? "" : read.error());
      if (!read) return;
      titles = *read;
      if (std::ranges::find(titles, wanted) != titles.end()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "no window titled \"" << wanted << "\" among " << json(titles).dump();
  };
  title_becomes("Vellumor");
  // A document that asks for its own title to be shown goes by that title.
  testing::PdfBuilder titled;
  titled.add("<< /Type /Catalog /Pages 2 0 R /ViewerPreferences << /DisplayDocTitle true >> >>");
  titled.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  titled.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  titled.add("<< /Title ( Quarterly figures ) >>");
  const fs::path second = scratch_.path() / "figures.pdf";
  std::ofstream(second, std::ios::binary) << titled.build("/Root 1 0 R /Info 4 0 R");
  ok({"open", "path=" + file().string()});
  title_becomes("page.pdf \u2014 Vellumor");
  ok({"open", "path=" + second.string()});
  title_becomes("Quarterly figures \u2014 Vellumor");
  // Its tab goes by that title too, and its hover text names the file on a second line.
  {
    const json tab = rect_of("Quarterly figures");
    // Over the title, clear of the close mark at the tab's right end.
    const double x = tab[0].get<double>() + 30;
    const double y = (tab[1].get<double>() + tab[3].get<double>()) / 2;
    ok({"move", "x=" + std::to_string(x), "y=" + std::to_string(y)});
    std::string shown;
    for (int i = 0; i < 40 && shown.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ok({"move", "x=" + std::to_string(x + (i % 2)), "y=" + std::to_string(y)});
      for (const json& w : widgets()) {
        if (w.value("role", "") == "Tooltip") shown = w.value("label", "");
      }
    }
    EXPECT_EQ(shown, "Quarterly figures\nfigures.pdf");
  }
  // Clicking the first tab shows its document, and the title follows.
  click("page.pdf");
  title_becomes("page.pdf \u2014 Vellumor");
  // Closing both tabs with Ctrl+W leaves the plain program name.
  ok({"key", "key=W", "modifiers=[\"command\"]"});
  title_becomes("Quarterly figures \u2014 Vellumor");
  ok({"key", "key=W", "modifiers=[\"command\"]"});
  title_becomes("Vellumor");
  // The combine screen, chosen from the palette with no document open, names itself.
  click("Find tools and commands");
  ok({"type", "text=Combine files"});
  ok({"key", "key=Enter"});
  title_becomes("Combine files \u2014 Vellumor");
}

class WindowChromePalette : public WindowChrome, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(WindowChromePalette, EveryCommandIsFoundByItsIdAndRunsWhenChosen) {
  ok({"open", "path=" + file().string()});
  const json listed = ok({"commands"});
  const json& rows = listed["commands"];
  const auto [first, last] = GetParam();
  for (int i = first; i < std::min<int>(last, static_cast<int>(rows.size())); ++i) {
    const std::string id = rows[static_cast<std::size_t>(i)]["id"];
    SCOPED_TRACE(id);
    click("Find tools and commands");
    ok({"type", "text=" + id});
    const json shown = widgets();
    const std::vector<json> results = children(shown, "palette");
    std::optional<json> target;
    for (const json& w : results) {
      if (w["role"] == "Button" && w["label"] == rows[static_cast<std::size_t>(i)]["label"]) {
        target = w;
        break;
      }
    }
    ASSERT_TRUE(target.has_value()) << shown.dump();
    // The row is greyed out exactly when the command is refused now, and can be chosen anyway:
    // a pointer click at its middle.
    if ((*target)["enabled"] != rows[static_cast<std::size_t>(i)]["enabled"]) {
      // Earlier commands may have changed what applies (an edit makes undo possible).
      const json fresh = ok({"commands"});
      EXPECT_EQ((*target)["enabled"], fresh["commands"][static_cast<std::size_t>(i)]["enabled"]);
    }
    const json& r = (*target)["rect"];
    ok({"click", "x=" + std::to_string((r[0].get<double>() + r[2].get<double>()) / 2),
        "y=" + std::to_string((r[1].get<double>() + r[3].get<double>()) / 2)});
    const json st = state();
    EXPECT_EQ(st["chrome"]["last_command"], id);
    EXPECT_EQ(st["chrome"]["palette_query"], "");
    // Choosing the palette's own command closes it and opens it again.
    EXPECT_EQ(st["palette_open"].get<bool>(), id == "view.palette");
    settle(st);
  }
}

INSTANTIATE_TEST_SUITE_P(CommandTable, WindowChromePalette,
                         ::testing::Values(std::pair{0, 61}, std::pair{61, 122}, std::pair{122, 183}));

}  // namespace
}  // namespace quirelet::gui
