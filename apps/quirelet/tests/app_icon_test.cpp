/*
 * Checks that the built-in icon decodes to 64 by 64 pixels.
 */
#include "app_icon.hpp"

#include <gtest/gtest.h>

#include "quirelet/ui/shell/screenshot.hpp"

namespace quirelet::gui {
namespace {

TEST(AppIcon, TheBuiltInImageDecodes) {
  auto icon = ui::shell::decode_png(app_icon_png());
  ASSERT_TRUE(icon.has_value()) << icon.error();
  EXPECT_EQ(icon->width, 64);
  EXPECT_EQ(icon->height, 64);
  EXPECT_EQ(icon->rgba[3], 0);  // transparent corner
  // Alpha of the pixel at row 32, column 32: byte 8323, with four bytes per pixel.
  EXPECT_EQ(icon->rgba[(32 * 64 + 32) * 4 + 3], 255);
}

}  // namespace
}  // namespace quirelet::gui
