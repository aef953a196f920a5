// The target flash's fade and the box it draws around a search hit's lines.
#include "panels/target_flash.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

TEST(TargetFlash, FadesEvenlyOverOnePointSixSeconds) {
  const struct {
    double elapsed;
    std::optional<std::uint8_t> alpha;
  } cases[] = {
      {0.0, 255}, {0.4, 191}, {0.8, 127}, {1.599, 0}, {1.6, std::nullopt}, {5.0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(target_flash_alpha(c.elapsed), c.alpha) << c.elapsed;
}

TEST(TargetFlash, ASearchHitsLinesMakeOneBoxInPageSpace) {
  render::PageGeometry geometry;
  geometry.page_box = {0, 0, 300, 200};
  geometry.display_size = {300, 200};
  // Display space runs down from the top: the two lines of a hit, 20 points apart.
  const std::vector<render::TextRect> lines = {{20, 30, 120, 45}, {20, 50, 80, 65}};
  const auto box = page_box_of_text(geometry, lines);
  ASSERT_TRUE(box.has_value());
  const render::Rect4 expected{20, 135, 120, 170};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR((*box)[i], expected[i], 1e-3) << i;
  EXPECT_FALSE(page_box_of_text(geometry, {}).has_value());
}

}  // namespace
}  // namespace quirelet::gui
