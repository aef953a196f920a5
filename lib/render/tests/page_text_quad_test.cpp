/*
 * Checks the conversion of a rectangle on the displayed page, where y grows downwards, into four
 * corner points in page space, where y grows upwards, for each quarter turn and for unusable
 * display sizes.
 */
#include <gtest/gtest.h>

#include <limits>

#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::render {
namespace {

// The page box [10 20 110 220] seen through each rotation; the display rectangle covers the
// top-left tenth of the displayed page in each direction.
TEST(DisplayRectToQuad, MapsCornersThroughEveryRotation) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::uint16_t rotation;
    float width, height;
    TextRect rect;
    Quadrilateral want;
  };
  // Corners come as x, y pairs in displayed order: top left, top right, bottom left, bottom right.
  // In the quarter turn, 20 of 200 display units across move page y from 20 to 40, and 10 of 100
  // down move page x from 10 to 20.
  const Case cases[] = {
      {"upright", 0, 100, 200, {0, 0, 10, 20}, {10, 220, 20, 220, 10, 200, 20, 200}},
      {"quarter turn", 90, 200, 100, {0, 0, 20, 10}, {10, 20, 10, 40, 20, 20, 20, 40}},
      {"half turn", 180, 100, 200, {0, 0, 10, 20}, {110, 20, 100, 20, 110, 40, 100, 40}},
      {"three quarters", 270, 200, 100, {0, 0, 20, 10}, {110, 220, 110, 200, 100, 220, 100, 200}},
      {"other angles count as upright", 45, 100, 200, {0, 0, 10, 20}, {10, 220, 20, 220, 10, 200, 20, 200}},
      {"a zero display size divides by 0.001", 0, 0, 0, {0, 0, 0.001F, 0.001F}, {10, 220, 110, 220, 10, 20, 110, 20}},
      {"a NaN display size too", 0, kNaN, -5, {0, 0, 0.001F, 0.001F}, {10, 220, 110, 220, 10, 20, 110, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageGeometry geometry{{10, 20, 110, 220}, {c.width, c.height}, c.rotation};
    const Quadrilateral got = display_rect_to_quad(geometry, c.rect);
    // Even indices are x and odd ones y; the tolerance absorbs float rounding in the scaling.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-3) << "coordinate " << i;
  }
}

}  // namespace
}  // namespace quirelet::render
