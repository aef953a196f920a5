// The window at 1.5 pixels per point (Xft.dpi 144) on a 1600 x 1000 screen under a real window
// manager: the window with its frame fits the screen, and every dialog, however tall, keeps
// its closing buttons inside the window where a pointer click reaches them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "blank_pages.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

class HighDpiWindow : public WindowSession {
 protected:
  void SetUp() override {
    start_window({}, {}, Screen{.width = kScreenWidth, .height = kScreenHeight, .dpi = 144, .window_manager = true});
  }

  // The window's size in points, from a screenshot of it.
  std::array<double, 2> window_points() {
    const json shot = ok({"screenshot", "--out", (scratch_.path() / "size.png").string()});
    const double ppp = shot["pixels_per_point"].get<double>();
    const auto picture = ui::testing::read_png(scratch_.path() / "size.png");
    EXPECT_TRUE(picture.has_value());
    if (!picture) return {0, 0};
    return {picture->width / ppp, picture->height / ppp};
  }

  // The first widget of that role (and label, when given) on screen now.
  std::optional<json> shown(const std::string& role, const std::string& label = {}) {
    const json tree = ok({"inspect", "limit=5000"});
    for (const json& w : tree["widgets"]) {
      if (w.value("role", "") == role && (label.empty() || w.value("label", "") == label)) return w;
    }
    return std::nullopt;
  }
};

TEST_F(HighDpiWindow, TheWindowAndItsFrameFitTheScreen) {
  EXPECT_EQ(ok({"screenshot", "region=[0,0,10,10]"})["pixels_per_point"], 1.5);
  const auto windows = ui::testing::shown_top_level_windows(*server_);
  ASSERT_TRUE(windows.has_value()) << windows.error();
  const auto largest = std::ranges::max_element(
      *windows, {}, [](const ui::testing::ScreenRect& r) { return static_cast<long>(r.width) * r.height; });
  ASSERT_NE(largest, windows->end());
  // The frame is the window manager's: larger than the client by its title bar.
  const std::array<double, 2> client = window_points();
  EXPECT_GT(largest->height, static_cast<int>(client[1] * 1.5));
  EXPECT_GE(largest->x, 0);
  EXPECT_GE(largest->y, 0);
  EXPECT_LE(largest->x + largest->width, kScreenWidth);
  EXPECT_LE(largest->y + largest->height, kScreenHeight);
  // As large as the screen leaves room for, not shrunk to the window's least size.
  EXPECT_GT(largest->width, kScreenWidth - 40);
  EXPECT_GT(largest->height, kScreenHeight - 80);
}

TEST_F(HighDpiWindow, EveryDialogKeepsItsClosingButtonInTheWindow) {
  const std::filesystem::path file = scratch_.path() / "pages.pdf";
  std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(3, 612, 792);
  ok({"open", "path=" + file.string()});
  state_with_page();
  const struct {
    std::string command;
    std::string button;
  } cases[] = {{"print.dialog", "Cancel"},
               {"app.preferences", "OK"},
               {"export.image", "Cancel"},
               {"optimize.advanced", "Cancel"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    command(c.command);
    state_when([](const json& s) { return !s["dialog"].is_null(); }, "the dialog never opened");
    // Two frames settle the dialog's size to its contents and the window.
    ok({"inspect"});
    ok({"inspect"});
    const std::array<double, 2> size = window_points();
    const auto dialog = shown("Dialog");
    ASSERT_TRUE(dialog.has_value());
    const json& frame = (*dialog)["rect"];
    EXPECT_GE(frame[0].get<double>(), 0);
    EXPECT_GE(frame[1].get<double>(), 0);
    EXPECT_LE(frame[2].get<double>(), size[0]);
    EXPECT_LE(frame[3].get<double>(), size[1]);
    const auto button = shown("Button", c.button);
    ASSERT_TRUE(button.has_value()) << c.button;
    const json& at = (*button)["rect"];
    EXPECT_GE(at[1].get<double>(), frame[1].get<double>());
    EXPECT_LE(at[3].get<double>(), std::min(frame[3].get<double>(), size[1]));
    press(c.button);
    state_when([](const json& s) { return s["dialog"].is_null(); }, "the dialog stayed open");
  }
}

TEST_F(HighDpiWindow, FitPageShowsTheWholePageInTheView) {
  const std::filesystem::path file = scratch_.path() / "pages.pdf";
  std::ofstream(file, std::ios::binary) << testing_pages::blank_pages_pdf(2, 612, 792);
  ok({"open", "path=" + file.string()});
  state_with_page();
  // The view opens fitting the width; the toggle beside the zoom fits the page.
  press("Toggle fit page / fit width");
  const json state = state_when(
      [](const json& s) {
        const json& pages = s["active"]["pages_on_screen"];
        const json& view = s["active"]["viewport"];
        if (pages.empty()) return false;
        const json& page = pages[0]["rect"];
        return page[3].get<double>() - page[1].get<double>() < view[3].get<double>() - view[1].get<double>();
      },
      "the page never fitted the view");
  const json& page = state["active"]["pages_on_screen"][0]["rect"];
  const json& view = state["active"]["viewport"];
  const double page_height = page[3].get<double>() - page[1].get<double>();
  const double view_height = view[3].get<double>() - view[1].get<double>();
  // The whole page shows, and it takes most of the view's height: fitted, not merely small.
  EXPECT_GE(page[1].get<double>(), view[1].get<double>());
  EXPECT_LE(page[3].get<double>(), view[3].get<double>());
  EXPECT_GE(page[0].get<double>(), view[0].get<double>());
  EXPECT_LE(page[2].get<double>(), view[2].get<double>());
  EXPECT_GT(page_height, 0.85 * view_height);
}

}  // namespace
}  // namespace quirelet::gui
