// "Use system setting" as a person sees it: chosen from the title bar's theme menu, the window
// takes the desktop's light or dark wish from the GTK theme forced on it or the user's GTK
// settings file, follows a change of that file while it runs, keeps its theme when the desktop
// stops saying anything, and a fixed choice made with the palette wins over the desktop until
// the system setting is chosen again.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "blank_pages.hpp"
#include "quiet_desktop.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

class ThemePreferenceWindow : public WindowSession {
 protected:
  // The window under a desktop whose only voices are `gtk_theme` and the settings file the test
  // writes; no session bus answers.
  void start_desktop(const std::string& gtk_theme) {
    fs::create_directories(config() / "gtk-3.0");
    start_window(testing_pages::quiet_desktop(config(), gtk_theme));
  }

  void write_gtk_theme(const std::string& name) {
    fs::create_directories(config() / "gtk-3.0");
    std::ofstream(config() / "gtk-3.0" / "settings.ini") << "[Settings]\ngtk-theme-name=" << name << "\n";
  }

  json dark_when(bool dark, const char* what) {
    return state_when([dark](const json& s) { return s["chrome"]["dark"].get<bool>() == dark; }, what);
  }

  // The title bar between Open and the theme button, where nothing else is drawn without tabs,
  // shows the light or the dark palette.
  void expect_title_bar(bool dark) {
    const auto open = widget_rect("Open");
    const auto theme = widget_rect(theme_label());
    ASSERT_TRUE(open && theme);
    const int x = static_cast<int>(((*open)[2].get<double>() + (*theme)[0].get<double>()) / 2);
    const int y = static_cast<int>(((*open)[1].get<double>() + (*open)[3].get<double>()) / 2);
    const ui::Rgba want = dark ? ui::dark_palette().canvas : ui::light_palette().canvas;
    const auto seen = take_screenshot(dark ? "dark.png" : "light.png").at(x, y);
    EXPECT_NEAR(seen[0], want.r, 2);
    EXPECT_NEAR(seen[1], want.g, 2);
    EXPECT_NEAR(seen[2], want.b, 2);
  }

  std::string theme_label() {
    const json widgets = ok({"inspect"})["widgets"];
    for (const json& w : widgets) {
      if (w.value("label", "").starts_with("Display theme: ")) return w["label"].get<std::string>();
    }
    ADD_FAILURE() << "no theme button";
    return {};
  }

  // The pointer opens the title bar's theme menu and picks "Use system setting".
  void use_system_setting() {
    press(theme_label());
    press("Use system setting");
  }

  json state() { return ok({"state"}); }

  fs::path config() const { return scratch_.path() / "config"; }
};

TEST_F(ThemePreferenceWindow, SystemFollowsTheForcedGtkThemeUntilAFixedChoice) {
  start_desktop("Adwaita:dark");
  if (IsSkipped()) return;
  // A fresh settings record asks for the light theme whatever the desktop says.
  json st = state_when([](const json& s) { return s["chrome"]["system_theme"] == "dark"; },
                       "the desktop's dark theme was never seen");
  EXPECT_EQ(st["chrome"]["theme_preference"], "Light");
  EXPECT_FALSE(st["chrome"]["dark"].get<bool>());
  expect_title_bar(false);

  // The title bar's menu chooses the system setting, and with it the desktop's dark theme.
  use_system_setting();
  st = dark_when(true, "the window never took the desktop's dark theme");
  EXPECT_EQ(st["chrome"]["theme_preference"], "System");
  EXPECT_EQ(theme_label(), "Display theme: Use system setting");
  expect_title_bar(true);

  // The palette's switch makes the window light although the desktop is dark.
  ok({"key", "key=K", R"(modifiers=["command"])"});
  ok({"type", "text=switch light"});
  ok({"key", "key=Enter"});
  st = dark_when(false, "the switch left the window dark");
  EXPECT_EQ(st["chrome"]["theme_preference"], "Light");
  expect_title_bar(false);

  // Choosing the system setting again brings the dark theme back.
  use_system_setting();
  st = dark_when(true, "the system setting did not bring the dark theme back");
  EXPECT_EQ(st["chrome"]["theme_preference"], "System");
  expect_title_bar(true);
}

TEST_F(ThemePreferenceWindow, SystemFollowsTheSettingsFileAndKeepsItsThemeWhenItGoesQuiet) {
  write_gtk_theme("Adwaita");
  start_desktop("");
  if (IsSkipped()) return;
  (void)state_when([](const json& s) { return s["chrome"]["system_theme"] == "light"; },
                   "the desktop's light theme was never seen");
  use_system_setting();
  EXPECT_FALSE(state()["chrome"]["dark"].get<bool>());
  EXPECT_EQ(state()["chrome"]["theme_preference"], "System");
  expect_title_bar(false);

  write_gtk_theme("Adwaita-dark");
  dark_when(true, "the window did not follow the desktop to dark");
  expect_title_bar(true);

  // The desktop says nothing any more: the window stays as it was.
  fs::remove(config() / "gtk-3.0" / "settings.ini");
  const json st =
      state_when([](const json& s) { return s["chrome"]["system_theme"].is_null(); }, "the desktop never went quiet");
  EXPECT_TRUE(st["chrome"]["dark"].get<bool>());
  expect_title_bar(true);
}

// An unticked check box under the pointer takes the theme's hovered fill, the border colour, and goes back
// to the field colour when the pointer leaves it.
TEST_F(ThemePreferenceWindow, AHoveredCheckBoxTakesTheBorderColour) {
  const fs::path pdf = scratch_.path() / "pages.pdf";
  std::ofstream(pdf, std::ios::binary) << testing_pages::blank_pages_pdf(1, 300, 300);
  start_window({{"GTK_THEME", ""}}, {pdf.string()});
  if (IsSkipped()) return;
  (void)state_when([](const json& s) { return s["documents"].size() == 1; }, "the document never opened");
  command("measure.distance");
  json box;
  for (int attempt = 0; attempt < 50 && !box.is_object(); ++attempt) {
    const json found = ok({"inspect", "query=Entire page"});
    for (const json& w : found["widgets"]) {
      if (w.value("role", "") == "CheckBox") box = w;
    }
  }
  ASSERT_TRUE(box.is_object()) << "no Entire page box in the measuring tools";
  const auto& r = box["rect"];
  // Inside the square, left of its check mark and clear of its rounded corners.
  const int x = static_cast<int>(r[0].get<double>() + 4);
  const int y = static_cast<int>((r[1].get<double>() + r[3].get<double>()) / 2);
  const auto fill_is = [&](ui::Rgba want, const char* name) {
    ui::testing::Picture shot = take_screenshot(std::string(name) + ".png");
    for (int attempt = 0; attempt < 20 && std::abs(shot.at(x, y)[0] - want.r) > 2; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      shot = take_screenshot(std::string(name) + ".png");
    }
    const auto seen = shot.at(x, y);
    EXPECT_NEAR(seen[0], want.r, 2) << name;
    EXPECT_NEAR(seen[1], want.g, 2) << name;
    EXPECT_NEAR(seen[2], want.b, 2) << name;
  };
  // Off, the square shows its own fill rather than the accent of a ticked box.
  ok({"click", "x=" + std::to_string(x + 2), "y=" + std::to_string(y)});
  ok({"move", "x=" + std::to_string(r[0].get<double>() - 60), "y=" + std::to_string(r[3].get<double>() + 60)});
  fill_is(ui::light_palette().field, "resting");
  ok({"move", "x=" + std::to_string(x + 2), "y=" + std::to_string(y)});
  fill_is(ui::light_palette().border, "hovered");
  ok({"move", "x=" + std::to_string(r[0].get<double>() - 60), "y=" + std::to_string(r[3].get<double>() + 60)});
  fill_is(ui::light_palette().field, "left");
}

TEST_F(ThemePreferenceWindow, APlainButtonShowsOnlyItsLabelUntilPointedAt) {
  start_window({{"GTK_THEME", ""}});
  if (IsSkipped()) return;
  command("app.preferences");
  // Where the settled dialog shows the button: a dialog that just appeared moves over its first
  // frames.
  std::optional<json> rect;
  std::optional<json> before;
  for (int attempt = 0; attempt < 100; ++attempt) {
    rect = widget_rect("Choose folder…");
    if (rect && before && *rect == *before) break;
    before = rect;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(rect) << "no Choose folder… button in Preferences";
  const auto& r = *rect;
  // Inside the button, left of its label and clear of its outline and rounded corners; the
  // dialog's own fill just left of the button.
  const int x = static_cast<int>(r[0].get<double>() + 4);
  const int y = static_cast<int>((r[1].get<double>() + r[3].get<double>()) / 2);
  const int outside_x = static_cast<int>(r[0].get<double>() - 3);
  const std::string away_x = "x=" + std::to_string(r[0].get<double>() - 60);
  const std::string away_y = "y=" + std::to_string(r[3].get<double>() + 60);
  // The fill inside the button, polled until it is `want` (the dialog's fill when `want` is
  // empty), or the last one seen.
  const auto fill_when = [&](std::optional<ui::Rgba> want, const char* name) {
    std::array<std::uint8_t, 4> seen{};
    std::array<std::uint8_t, 4> around{};
    for (int attempt = 0; attempt < 20; ++attempt) {
      const ui::testing::Picture shot = take_screenshot(std::string(name) + ".png");
      seen = shot.at(x, y);
      around = shot.at(outside_x, y);
      const std::array<int, 3> target =
          want ? std::array<int, 3>{want->r, want->g, want->b} : std::array<int, 3>{around[0], around[1], around[2]};
      if (std::abs(seen[0] - target[0]) <= 2 && std::abs(seen[2] - target[2]) <= 2) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::pair{seen, around};
  };
  ok({"move", away_x, away_y});
  const auto [resting, dialog] = fill_when(std::nullopt, "resting");
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(resting[c], dialog[c], 2) << "at rest, channel " << c;
  // The dialog's own fill, not the hover fill the button used to wear at rest.
  const ui::Rgba window = ui::light_palette().window;
  EXPECT_NEAR(resting[0], window.r, 2);
  EXPECT_NEAR(resting[1], window.g, 2);
  EXPECT_NEAR(resting[2], window.b, 2);
  ok({"move", "x=" + std::to_string(x + 2), "y=" + std::to_string(y)});
  const ui::Rgba border = ui::light_palette().border;
  const auto [hovered, unused] = fill_when(border, "hovered");
  EXPECT_NEAR(hovered[0], border.r, 2);
  EXPECT_NEAR(hovered[1], border.g, 2);
  EXPECT_NEAR(hovered[2], border.b, 2);
}

// The theme button stands at the window's right edge: its menu opens right under it, its right
// edge on the button's, and stays inside the window.
TEST_F(ThemePreferenceWindow, TheThemeMenuHangsUnderItsButton) {
  start_window({{"GTK_THEME", ""}});
  if (IsSkipped()) return;
  const auto button = widget_rect(theme_label());
  const auto bar = widget_rect("title_bar");
  ASSERT_TRUE(button && bar);
  press(theme_label());
  std::optional<json> menu;
  for (int attempt = 0; attempt < 200 && !menu; ++attempt) {
    menu = widget_rect("theme_menu");
    if (!menu) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(menu) << "the theme menu never opened";
  const auto edge = [](const json& r, int i) { return r[i].get<double>(); };
  EXPECT_NEAR(edge(*menu, 2), edge(*button, 2), 1);
  EXPECT_GE(edge(*menu, 1), edge(*button, 3) - 1);
  EXPECT_LE(edge(*menu, 1), edge(*button, 3) + 8);
  EXPECT_LE(edge(*menu, 2), edge(*bar, 2));
  EXPECT_GE(edge(*menu, 0), 0);
  // The choices stand inside the menu.
  const auto choice = widget_rect("Dark gray", "theme_menu");
  ASSERT_TRUE(choice);
  EXPECT_GE(edge(*choice, 0), edge(*menu, 0));
  EXPECT_LE(edge(*choice, 2), edge(*menu, 2));
}

}  // namespace
}  // namespace quirelet::gui
