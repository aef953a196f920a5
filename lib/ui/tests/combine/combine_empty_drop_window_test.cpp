// The combine screen while files are dragged over the window from the desktop: the empty
// screen's icon and the list's frame turn to the accent colour as long as the files hover, and
// the files let go join the list.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "blank_pages.hpp"
#include "desktop_drop.hpp"
#include "window_session.hpp"

namespace quirelet::gui {
namespace {

using nlohmann::json;

class CombineEmptyDrop : public WindowSession {
 protected:
  void SetUp() override {
    std::ofstream(scratch_.path() / "dropped.pdf", std::ios::binary) << testing_pages::blank_pages_pdf(2, 200, 300);
    start_window();
    command("page.combine");
  }
  // Pixels near the light theme's accent (#1B63E0) in the square the icon takes above the
  // invitation's text.
  int accent_pixels_in_icon() {
    const auto label = widget_rect("Add the PDFs to combine");
    EXPECT_TRUE(label.has_value());
    if (!label) return -1;
    const int centre = static_cast<int>(std::lround(((*label)[0].get<double>() + (*label)[2].get<double>()) / 2));
    const int top = static_cast<int>(std::lround((*label)[1].get<double>()));
    const ui::testing::Picture shot = take_screenshot("empty.png");
    int count = 0;
    for (int y = top - 64; y < top - 8; ++y) {
      for (int x = centre - 24; x < centre + 24; ++x) {
        const auto p = shot.at(x, y);
        count += std::abs(p[0] - 0x1B) < 40 && std::abs(p[1] - 0x63) < 40 && std::abs(p[2] - 0xE0) < 40 ? 1 : 0;
      }
    }
    return count;
  }
  static bool accent(std::array<std::uint8_t, 4> p) {
    return std::abs(p[0] - 0x1B) < 40 && std::abs(p[1] - 0x63) < 40 && std::abs(p[2] - 0xE0) < 40;
  }
  // How many pixels of the accent the list frame's left border shows: those on the stretch of
  // the row at y from the screen's left edge to x, a point inside the frame.
  int accent_border_pixels(double x, double y) {
    const auto screen = widget_rect("combine");
    EXPECT_TRUE(screen.has_value());
    if (!screen) return -1;
    const ui::testing::Picture shot = take_screenshot("frame.png");
    const int row = static_cast<int>(std::lround(y));
    int count = 0;
    for (int at = static_cast<int>((*screen)[0].get<double>()); at < static_cast<int>(std::lround(x)); ++at) {
      count += accent(shot.at(at, row)) ? 1 : 0;
    }
    return count;
  }
  // A point inside the frame, in its empty margin left of `label`.
  std::pair<double, double> left_of(const std::string& label) {
    const auto rect = widget_rect(label);
    EXPECT_TRUE(rect.has_value()) << "no widget " << label;
    if (!rect) return {0, 0};
    return {(*rect)[0].get<double>() - 2, ((*rect)[1].get<double>() + (*rect)[3].get<double>()) / 2};
  }
};

TEST_F(CombineEmptyDrop, TheIconTakesTheAccentWhileFilesHoverAndTheDroppedFileJoinsTheList) {
  EXPECT_EQ(accent_pixels_in_icon(), 0);
  {
    const auto [fx, fy] = left_of("Add the PDFs to combine");
    EXPECT_EQ(accent_border_pixels(fx, fy), 0);
  }
  const auto label = widget_rect("Add the PDFs to combine");
  ASSERT_TRUE(label.has_value());
  const int x = static_cast<int>((*label)[0].get<double>());
  const int y = static_cast<int>((*label)[3].get<double>()) + 40;
  {
    auto drag = FileDrag::enter(server_->display(), {(scratch_.path() / "dropped.pdf").string()}, x, y);
    ASSERT_TRUE(drag.has_value()) << drag.error();
    EXPECT_GT(accent_pixels_in_icon(), 20);
    const auto [fx, fy] = left_of("Add the PDFs to combine");
    EXPECT_GE(accent_border_pixels(fx, fy), 2);
    drag->leave();
  }
  (void)state_when([this](const json&) { return accent_pixels_in_icon() == 0; }, "the icon kept the accent");

  auto drag = FileDrag::enter(server_->display(), {(scratch_.path() / "dropped.pdf").string()}, x, y);
  ASSERT_TRUE(drag.has_value()) << drag.error();
  ASSERT_TRUE(drag->drop().has_value());
  const json rows =
      state_when([](const json& s) { return s["combine"]["rows"].size() == 1; }, "no row came")["combine"]["rows"];
  EXPECT_EQ(rows[0]["name"], "dropped.pdf");
  EXPECT_EQ(rows[0]["pages"], 2);

  // Over the table the frame takes the accent too, and gives it back once the files leave.
  const auto [fx, fy] = left_of("File name");
  EXPECT_EQ(accent_border_pixels(fx, fy), 0);
  {
    auto again = FileDrag::enter(server_->display(), {(scratch_.path() / "dropped.pdf").string()}, x, y);
    ASSERT_TRUE(again.has_value()) << again.error();
    (void)state_when([&](const json&) { return accent_border_pixels(fx, fy) >= 2; }, "the frame kept its border");
    again->leave();
  }
  (void)state_when([&](const json&) { return accent_border_pixels(fx, fy) == 0; }, "the frame kept the accent");
}

}  // namespace
}  // namespace quirelet::gui
