// The icon table, the fallback for unknown names, where an icon lands on the pixel grid, and the
// rasteriser's pictures of the prepared icons.
#include "quirelet/ui/kit/icons.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/ui/shell/svg_textures.hpp"

namespace quirelet::ui::kit {
namespace {

std::string text_of(const base::SharedBytes& bytes) {
  return {bytes.span().begin(), bytes.span().end()};
}

// Alpha summed over the picture: how much ink the strokes put down.
long ink(const shell::Image& image) {
  long sum = 0;
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) sum += image.rgba[i];
  return sum;
}

TEST(Icons, TableHoldsTheSetPreparedWhiteAndThinner) {
  const IconTable table = icon_table();
  EXPECT_EQ(table.size(), 184u);
  for (const char* name : {"accessibility", "square", "zoom-in", "zoom-out", "panel-left", "check-circle-2", "grid-3x3",
                           "file-lock-2", "square-dashed-mouse-pointer", "x"}) {
    EXPECT_TRUE(table.contains(name)) << name;
  }
  for (const auto& [name, svg] : table) {
    SCOPED_TRACE(name);
    const std::string text = text_of(svg);
    EXPECT_TRUE(text.contains("<svg")) << "not an SVG";
    EXPECT_FALSE(text.contains("currentColor"));
    EXPECT_FALSE(text.contains("stroke-width=\"2\""));
    EXPECT_TRUE(text.contains("#ffffff"));
    EXPECT_TRUE(text.contains("stroke-width=\"1.75\""));
    EXPECT_TRUE(text.contains("viewBox=\"0 0 24 24\""));
  }
}

TEST(Icons, UnknownNamesShowTheSquareUnderItsUri) {
  const Rgba tint{10, 20, 30, 128};
  const IconImage square = icon_image("square", 15, tint);
  EXPECT_EQ(square.uri, "bytes://icons/square.svg");
  for (const char* unknown : {"", "no-such-icon", "Square", "zoom-in ", "bytes://icons/zoom-in.svg"}) {
    SCOPED_TRACE(unknown);
    const IconImage shown = icon_image(unknown, 15, tint);
    EXPECT_EQ(shown.uri, square.uri);
    // The same shared buffer, not a copy of it.
    EXPECT_EQ(shown.svg.data(), square.svg.data());
    EXPECT_EQ(shown.size, 15);
    EXPECT_EQ(shown.tint, tint);
  }
  const IconImage zoom = icon_image("zoom-in", 32, {255, 255, 255, 255});
  EXPECT_EQ(zoom.uri, "bytes://icons/zoom-in.svg");
  EXPECT_EQ(icon_image("zoom-in", 16, tint).svg.data(), zoom.svg.data());
  EXPECT_NE(zoom.svg.data(), square.svg.data());
  EXPECT_EQ(zoom.size, 32);
}

TEST(Icons, SquareCentredInTheRectangleSnapsToThePixelGrid) {
  struct Case {
    float ppp;
    ImVec2 min;
    ImVec2 max;
    int pixels;
  };
  // A 15-point icon in the 30-point rectangle at (100, 100): 107.5 to 122.5 before snapping.
  const Case cases[] = {
      {1.0F, {108, 108}, {123, 123}, 15},               // halves round away from zero
      {1.25F, {107.2F, 107.2F}, {122.4F, 122.4F}, 19},  // pixels 134 and 153; 18.75 rounds to 19
      {1.5F, {107.333336F, 107.333336F}, {122.666664F, 122.666664F}, 23},
      {2.0F, {107.5F, 107.5F}, {122.5F, 122.5F}, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppp);
    const IconSquare s = icon_square({100, 100}, {130, 130}, 15, c.ppp);
    EXPECT_NEAR(s.min.x, c.min.x, 1e-4);
    EXPECT_NEAR(s.min.y, c.min.y, 1e-4);
    EXPECT_NEAR(s.max.x, c.max.x, 1e-4);
    EXPECT_NEAR(s.max.y, c.max.y, 1e-4);
    EXPECT_EQ(s.pixels, c.pixels);
    // The corners lie on whole pixels.
    EXPECT_NEAR(s.min.x * c.ppp, std::round(s.min.x * c.ppp), 1e-3);
    EXPECT_NEAR(s.max.y * c.ppp, std::round(s.max.y * c.ppp), 1e-3);
  }
  // A rectangle that is not square centres the icon on both axes.
  const IconSquare wide = icon_square({0, 0}, {40, 20}, 16, 1);
  EXPECT_EQ(wide.min.x, 12);
  EXPECT_EQ(wide.min.y, 2);
  EXPECT_EQ(wide.max.x, 28);
  EXPECT_EQ(wide.max.y, 18);
}

TEST(Icons, PreparedIconsRasteriseWhiteAtTheAskedSize) {
  const IconImage zoom = icon_image("zoom-in", 15, {255, 255, 255, 255});
  const auto picture = shell::rasterise_svg(zoom.svg.span(), 19);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width, 19);
  EXPECT_EQ(picture->height, 19);
  int opaque = 0;
  for (std::size_t i = 0; i < picture->rgba.size(); i += 4) {
    if (picture->rgba[i + 3] == 0) continue;
    // Straight alpha: every inked pixel is white, so the tint alone gives its colour.
    EXPECT_GE(picture->rgba[i], 250);
    EXPECT_GE(picture->rgba[i + 1], 250);
    EXPECT_GE(picture->rgba[i + 2], 250);
    opaque += picture->rgba[i + 3] > 200 ? 1 : 0;
  }
  EXPECT_GT(opaque, 10);
  // The lens's centre (11, 11 of 24) is inside the plus, which is inked; the far corner is not.
  const auto alpha = [&](int x, int y) { return picture->rgba[(static_cast<std::size_t>(y) * 19 + x) * 4 + 3]; };
  EXPECT_GT(alpha(9, 9), 100);
  EXPECT_EQ(alpha(0, 18), 0);

  // The preparation thins the strokes: less ink than the set's own 2-unit text.
  const std::string original =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" "
      "viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"2\">"
      "<rect width=\"18\" height=\"18\" x=\"3\" y=\"3\" rx=\"2\" /></svg>";
  const auto thick = shell::rasterise_svg(base::byte_view(original), 48);
  const auto thin = shell::rasterise_svg(icon_image("square", 48, {}).svg.span(), 48);
  ASSERT_TRUE(thick && thin);
  EXPECT_LT(ink(*thin), ink(*thick));
  EXPECT_GT(ink(*thin), ink(*thick) * 3 / 4);
}

TEST(Icons, TextsThatAreNoPictureGiveNone) {
  const std::string broken = "<svg viewBox=\"0 0 24 24\"><path d=";
  const std::string not_svg = "plain text";
  for (const std::string* text : {&broken, &not_svg}) {
    EXPECT_FALSE(shell::rasterise_svg(base::byte_view(*text), 16)) << *text;
  }
  EXPECT_FALSE(shell::rasterise_svg(icon_image("x", 0, {}).svg.span(), 0));
  EXPECT_FALSE(shell::rasterise_svg({}, 16));
}

}  // namespace
}  // namespace quirelet::ui::kit
