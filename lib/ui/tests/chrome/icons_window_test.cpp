// The window's icons as a person sees them: on a screenshot of the real Vellumor, the buttons of
// the view toolbar, the side-panel rail and the title bar show their icons in the theme's icon
// colour, in the light and the dark theme, and the page display button follows the layout; on the
// shortest window the rail's buttons leave the view toolbar its place.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "quirelet/testing/testing.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "real_input.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

std::string page_pdf() {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R >>");
  pdf.add_stream("", "0 0 1 rg 20 20 100 80 re f\n");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>");
  return pdf.build("/Root 1 0 R");
}

struct Ink {
  // Coverage summed over the pixels: how many pixels' worth of the tint lies on the background.
  double inside = 0;
  double outside = 0;
  int strong = 0;
};

// How far each pixel of a button's rectangle has moved from the button's background towards the
// tint, split into the centred icon square of `icon` points and the rest of the button.
Ink ink_of(const ui::testing::Picture& picture, const json& rect, ui::Rgba tint, double icon) {
  const double x0 = rect[0].get<double>();
  const double y0 = rect[1].get<double>();
  const double x1 = rect[2].get<double>();
  const double y1 = rect[3].get<double>();
  const auto background = picture.at(static_cast<int>(x0) + 1, static_cast<int>(y0) + 1);
  const double t[3] = {double(tint.r) - background[0], double(tint.g) - background[1], double(tint.b) - background[2]};
  const double span = t[0] * t[0] + t[1] * t[1] + t[2] * t[2];
  const double cx = (x0 + x1) / 2;
  const double cy = (y0 + y1) / 2;
  Ink ink;
  for (int y = static_cast<int>(std::ceil(y0)) + 2; y < static_cast<int>(y1) - 2; ++y) {
    for (int x = static_cast<int>(std::ceil(x0)) + 2; x < static_cast<int>(x1) - 2; ++x) {
      const auto p = picture.at(x, y);
      double along = 0;
      for (int c = 0; c < 3; ++c) along += (double(p[c]) - background[c]) * t[c];
      const double coverage = span == 0 ? 0 : std::clamp(along / span, 0.0, 1.0);
      const bool in_square = std::abs(x + 0.5 - cx) <= icon / 2 + 1 && std::abs(y + 0.5 - cy) <= icon / 2 + 1;
      (in_square ? ink.inside : ink.outside) += coverage;
      ink.strong += in_square && coverage > 0.6 ? 1 : 0;
    }
  }
  return ink;
}

class IconsWindow : public WindowSession {
 protected:
  json rect_of(const std::string& label) {
    const json widgets = ok({"inspect"})["widgets"];
    for (const json& w : widgets) {
      if (w.value("label", "") == label && w.contains("rect")) return w["rect"];
    }
    ADD_FAILURE() << "no widget " << label;
    return json::array({0, 0, 1, 1});
  }

  ui::testing::Picture screenshot(const std::string& name) {
    const std::filesystem::path shot = scratch_.path() / name;
    ok({"screenshot", "--out", shot.string()});
    auto picture = ui::testing::read_png(shot);
    EXPECT_TRUE(picture.has_value()) << picture.error();
    return picture ? std::move(*picture) : ui::testing::Picture{};
  }
};

TEST_F(IconsWindow, ButtonsShowTheirIconsInTheThemesIconColour) {
  start_window();
  if (IsSkipped()) return;
  std::ofstream(scratch_.path() / "two.pdf", std::ios::binary) << page_pdf();
  ok({"open", "path=" + (scratch_.path() / "two.pdf").string()});
  (void)state_with_page();

  struct Theme {
    const char* command;
    const char* key;
    ui::Palette palette;
  };
  const Theme themes[] = {{"view.theme.light", "Light", ui::light_palette()},
                          {"view.theme.dark", "Dark", ui::dark_palette()}};
  struct Button {
    const char* label;
    double icon;  // points: half the button, rounded
  };
  const Button buttons[] = {{"Zoom in (\u2318+)", 16},
                            {"Zoom out (\u2318\u2212)", 16},
                            {"Rotate view clockwise (\u21e7\u2318+)", 16},
                            {"Next page", 15},
                            {"Bookmarks", 17},
                            {"Home", 14},
                            {"Keyboard shortcuts", 14}};
  for (const Theme& theme : themes) {
    SCOPED_TRACE(theme.key);
    command(theme.command);
    EXPECT_EQ(ok({"state"})["chrome"]["theme"], theme.key);
    const ui::testing::Picture picture = screenshot(std::string(theme.key) + ".png");
    for (const Button& button : buttons) {
      SCOPED_TRACE(button.label);
      const Ink ink = ink_of(picture, rect_of(button.label), theme.palette.icon, button.icon);
      // Thin strokes: a few pixels carry the full tint, the icon's outline a good deal more
      // partly; nothing else is drawn in the button.
      EXPECT_GE(ink.strong, 4);
      EXPECT_GT(ink.inside, 12);
      EXPECT_LT(ink.outside, 1.5);
    }
    // The chosen tool's button (Select, at the start) and Home's on the home screen are filled
    // with the selected fill and draw their icons in the strong accent.
    const json select = rect_of("Select (V)");
    const auto near = [&picture](int x, int y, ui::Rgba c) {
      const auto p = picture.at(x, y);
      return std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b) <= 12;
    };
    const int cy = static_cast<int>((select[1].get<double>() + select[3].get<double>()) / 2);
    EXPECT_TRUE(near(select[0].get<int>() + 2, cy, theme.palette.selection));
    int strong = 0;
    for (int y = cy - 8; y < cy + 8; ++y) {
      for (int x = select[0].get<int>() + 8; x < select[2].get<int>() - 8; ++x)
        strong += near(x, y, theme.palette.link);
    }
    EXPECT_GE(strong, 4);
  }
  // Frames that draw the same icons at the same sizes make no more textures; the tint is not
  // part of a texture.
  const std::uint64_t made = ok({"state"})["icon_textures"].get<std::uint64_t>();
  EXPECT_GT(made, 10u);
  (void)screenshot("again.png");
  command("view.theme.light");
  (void)screenshot("light_again.png");
  EXPECT_EQ(ok({"state"})["icon_textures"].get<std::uint64_t>(), made);
}

TEST_F(IconsWindow, PageDisplayButtonShowsTheLayoutsIcon) {
  start_window();
  if (IsSkipped()) return;
  std::ofstream(scratch_.path() / "two.pdf", std::ios::binary) << page_pdf();
  ok({"open", "path=" + (scratch_.path() / "two.pdf").string()});
  (void)state_with_page();
  const json rect = rect_of("Page display: Continuous scrolling");
  const auto crop = [&rect](const ui::testing::Picture& picture) {
    std::vector<std::uint8_t> pixels;
    for (int y = rect[1].get<int>() + 2; y < rect[3].get<int>() - 2; ++y) {
      for (int x = rect[0].get<int>() + 2; x < rect[2].get<int>() - 2; ++x) {
        const auto p = picture.at(x, y);
        pixels.insert(pixels.end(), p.begin(), p.begin() + 3);
      }
    }
    return pixels;
  };
  const auto continuous = crop(screenshot("continuous.png"));
  command("view.layout.two_up");
  (void)state_when([](const json& s) { return s["active"]["layout"] == "TwoUp"; }, "the layout never changed");
  const auto two_up = crop(screenshot("two_up.png"));
  // The button is named by its hover text, which names the layout shown.
  EXPECT_EQ(rect_of("Page display: Two-page view"), rect);
  command("view.layout.continuous");
  (void)state_when([](const json& s) { return s["active"]["layout"] == "Continuous"; }, "the layout never came back");
  EXPECT_NE(continuous, two_up);
  EXPECT_EQ(crop(screenshot("continuous_again.png")), continuous);
}

// At the window's least height the panel buttons and the page controls would share the rail: the
// buttons give way, so a click on Next page turns the page, and the buttons that no longer fit
// come up under the wheel.
TEST_F(IconsWindow, OnTheShortestWindowTheRailButtonsLeaveThePageControlsTheirPlace) {
  Screen shortest;
  shortest.width = 1000;
  shortest.height = 540;
  start_window({}, {}, shortest);
  if (IsSkipped()) return;
  std::ofstream(scratch_.path() / "two.pdf", std::ios::binary) << page_pdf();
  ok({"open", "path=" + (scratch_.path() / "two.pdf").string()});
  (void)state_with_page();
  auto person = RealInput::open(server_->display());
  ASSERT_TRUE(person.has_value()) << person.error();
  const auto centre = [](const json& r, int axis) { return (r[axis].get<double>() + r[axis + 2].get<double>()) / 2; };
  // Laid out again once the toolbar has drawn itself at the rail's foot.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const json next = rect_of("Next page");
  ASSERT_TRUE(person->click(centre(next, 0), centre(next, 1)).has_value());
  const json turned = state_when([](const json& s) { return s["active"]["page"] == 2; }, "Next page never turned");
  EXPECT_EQ(turned["right_panel"], nullptr);
  // The last panel button is out of sight above the toolbar until the rail is scrolled.
  const double toolbar_top = rect_of("Current page")[1].get<double>();
  const auto signatures = [&]() -> json {
    const json found = ok({"inspect", "query=Signatures"});
    for (const json& w : found["widgets"]) {
      if (w.value("label", "") == "Signatures" && w["rect"][3].get<double>() <= toolbar_top) return w["rect"];
    }
    return nullptr;
  };
  json shown = signatures();
  EXPECT_TRUE(shown.is_null()) << shown.dump();
  const json comments = rect_of("Comments");
  for (int turn = 0; turn < 20 && shown.is_null(); ++turn) {
    ASSERT_TRUE(person->wheel(centre(comments, 0), centre(comments, 1), 1).has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shown = signatures();
  }
  ASSERT_FALSE(shown.is_null()) << "the wheel never brought Signatures into sight";
  ASSERT_TRUE(person->click(centre(shown, 0), centre(shown, 1)).has_value());
  const json opened =
      state_when([](const json& s) { return s["right_panel"] == "Signatures"; }, "Signatures never opened");
  EXPECT_EQ(opened["active"]["page"], 2);
}

}  // namespace
}  // namespace quirelet::gui
