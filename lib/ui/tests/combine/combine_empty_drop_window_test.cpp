// The empty combine screen while files are dragged over the window from the desktop: its icon
// turns to the accent colour as long as the files hover, and the files let go join the list.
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
};

TEST_F(CombineEmptyDrop, TheIconTakesTheAccentWhileFilesHoverAndTheDroppedFileJoinsTheList) {
  EXPECT_EQ(accent_pixels_in_icon(), 0);
  const auto label = widget_rect("Add the PDFs to combine");
  ASSERT_TRUE(label.has_value());
  const int x = static_cast<int>((*label)[0].get<double>());
  const int y = static_cast<int>((*label)[3].get<double>()) + 40;
  {
    auto drag = FileDrag::enter(server_->display(), {(scratch_.path() / "dropped.pdf").string()}, x, y);
    ASSERT_TRUE(drag.has_value()) << drag.error();
    EXPECT_GT(accent_pixels_in_icon(), 20);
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
}

}  // namespace
}  // namespace quirelet::gui
