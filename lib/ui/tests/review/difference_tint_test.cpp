// The tint a difference of the comparison is painted with on the page, from the colour it has.
#include "review/difference_tint.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

TEST(DifferenceTint, TakesTwentyEightPercentOfEveryChannelAndDrawsTheSameColour) {
  struct Case {
    ui::Rgba colour;
    ui::Rgba tint;
    ui::Rgba straight;
  };
  const Case cases[] = {
      {{240, 140, 26, 255}, {67, 39, 7, 71}, {241, 140, 25, 71}},
      // Half-transparent colours keep 28 % of their alpha: 128 × 0.28 + 0.5 = 36.34.
      {{240, 140, 26, 128}, {67, 39, 7, 36}, {255, 255, 50, 36}},
      {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {{255, 255, 255, 255}, {71, 71, 71, 71}, {255, 255, 255, 71}},
  };
  for (const Case& c : cases) {
    const ui::Rgba tint = difference_tint(c.colour);
    EXPECT_EQ(tint, c.tint) << int(c.colour.a);
    EXPECT_EQ(unpremultiplied(tint), c.straight) << int(c.colour.a);
  }
}

}  // namespace
}  // namespace quirelet::gui
