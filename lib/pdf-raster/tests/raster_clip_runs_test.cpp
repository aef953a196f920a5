// A clip's coverage kept as runs per row, painted band by band, against the same clip painted
// by Cairo onto one surface: every pixel's level, and every product with a fill's coverage, the
// same, for any stretch of a row asked for.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "../src/clip_coverage.hpp"

namespace quirelet::pdf_raster::test {
namespace {

// Box of the coverage in device pixels: away from the origin, taller than a band of rows.
constexpr int kX0 = 37;
constexpr int kY0 = 23;
constexpr int kWidth = 301;
constexpr int kHeight = 419;

struct ClipCase {
  const char* name;
  std::function<void(cairo_t*)> apply;
};

void clip_circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
}

std::vector<ClipCase> clip_cases() {
  return {
      {"ellipse over most of the box",
       [](cairo_t* cr) {
         cairo_save(cr);
         cairo_translate(cr, kX0 + 150.3, kY0 + 210.7);
         cairo_scale(cr, 1.0, 1.4);
         clip_circle(cr, 0, 0, 140.2);
         cairo_restore(cr);
         cairo_clip(cr);
       }},
      {"many small circles, mostly edges",
       [](cairo_t* cr) {
         for (int i = 0; i < 140; ++i) clip_circle(cr, kX0 + 12.4 + (i % 14) * 21.3, kY0 + 15.1 + (i / 14) * 41.7, 6.3);
         cairo_clip(cr);
       }},
      {"even-odd star, then a tilted band with thin slivers",
       [](cairo_t* cr) {
         for (int i = 0; i < 5; ++i) {
           const double angle = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
           const double x = kX0 + 150 + 160 * std::cos(angle), y = kY0 + 200 + 190 * std::sin(angle);
           if (i == 0) {
             cairo_move_to(cr, x, y);
           } else {
             cairo_line_to(cr, x, y);
           }
         }
         cairo_close_path(cr);
         cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
         cairo_clip(cr);
         cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
         for (int i = 0; i < 30; ++i)
           cairo_rectangle(cr, kX0 + 3.3 + i * 9.7, kY0 - 5, 2.0 + (i % 4) * 0.3, kHeight + 10);
         cairo_clip(cr);
       }},
      {"rows left empty between two shapes",
       [](cairo_t* cr) {
         cairo_rectangle(cr, kX0 + 10.5, kY0 + 3.25, 200, 100.5);
         clip_circle(cr, kX0 + 200, kY0 + 330, 80.6);
         cairo_clip(cr);
       }},
  };
}

// The clip painted onto one A8 surface of the box.
std::vector<std::uint8_t> painted_whole(const ClipCase& clip) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
  cairo_surface_set_device_offset(surface, -kX0, -kY0);
  cairo_t* cr = cairo_create(surface);
  clip.apply(cr);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<std::uint8_t> levels(std::size_t{kWidth} * kHeight);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) levels[std::size_t(y) * kWidth + x] = data[std::ptrdiff_t(y) * stride + x];
  cairo_surface_destroy(surface);
  return levels;
}

std::uint8_t product(unsigned int a, unsigned int b) {
  const unsigned int t = a * b + 0x80U;
  return static_cast<std::uint8_t>(((t >> 8) + t) >> 8);
}

TEST(ClipRuns, EveryStretchOfEveryRowScalesAsTheWholeClipPainted) {
  // Stretches: whole rows, short ones at odd places, ones ending on the box's last column.
  struct Stretch {
    int from;
    int count;
  };
  const std::vector<Stretch> stretches{{0, kWidth}, {1, 7}, {13, 120}, {150, 151}, {kWidth - 1, 1}, {97, 3}};
  for (const ClipCase& clip : clip_cases()) {
    const auto whole = painted_whole(clip);
    const auto runs = paint_clip_coverage(kX0, kY0, kWidth, kHeight, clip.apply, std::size_t{kWidth} * kHeight);
    ASSERT_NE(runs, nullptr) << clip.name;
    int edge_pixels = 0;
    for (const std::uint8_t level : whole) edge_pixels += level != 0 && level != 255;
    EXPECT_GT(edge_pixels, 100) << clip.name;
    EXPECT_LE(runs->levels_held, whole.size() / 2) << clip.name;
    for (int y = 0; y < kHeight; ++y)
      for (const Stretch& s : stretches) {
        std::vector<std::uint8_t> row(std::size_t(s.count));
        for (int i = 0; i < s.count; ++i) row[std::size_t(i)] = std::uint8_t((i * 53 + y * 11) % 256);
        const std::vector<std::uint8_t> before = row;
        clip_row_coverage(*runs, kX0 + s.from, kY0 + y, row.data(), s.count);
        for (int i = 0; i < s.count; ++i) {
          const std::uint8_t level = whole[std::size_t(y) * kWidth + std::size_t(s.from + i)];
          ASSERT_EQ(row[std::size_t(i)], product(before[std::size_t(i)], level))
              << clip.name << " at " << s.from + i << ", " << y;
        }
      }
  }
}

// Bands painted only as fills reach them, in any order, hold what the whole box painted at once
// holds: rows asked for from the bottom up, a few rows painted ahead, the rest on demand.
TEST(ClipRuns, BandsPaintedWhenReachedScaleAsTheWholeClipPainted) {
  for (const ClipCase& clip : clip_cases()) {
    const auto whole = painted_whole(clip);
    const auto lazy = unpainted_clip_coverage(kX0, kY0, kWidth, kHeight, clip.apply, std::size_t{kWidth} * kHeight);
    ASSERT_NE(lazy, nullptr) << clip.name;
    ASSERT_TRUE(paint_clip_rows(*lazy, kY0 + 200, kY0 + 210)) << clip.name;
    ASSERT_EQ(std::count_if(lazy->bands.begin(), lazy->bands.end(), [](const auto& b) { return b.painted; }), 1)
        << clip.name;
    for (int y = kHeight - 1; y >= 0; --y) {
      std::vector<std::uint8_t> row(std::size_t{kWidth}, 255);
      clip_row_coverage(*lazy, kX0, kY0 + y, row.data(), kWidth);
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(row[std::size_t(x)], whole[std::size_t(y) * kWidth + std::size_t(x)])
            << clip.name << " at " << x << ", " << y;
    }
    const auto eager = paint_clip_coverage(kX0, kY0, kWidth, kHeight, clip.apply, std::size_t{kWidth} * kHeight);
    ASSERT_NE(eager, nullptr) << clip.name;
    EXPECT_EQ(lazy->levels_held, eager->levels_held) << clip.name;
  }
}

TEST(ClipRuns, AClipWithMoreEdgePixelsThanAllowedIsRefused) {
  const std::vector<ClipCase> cases = clip_cases();
  const ClipCase& clip = cases[1];
  EXPECT_EQ(paint_clip_coverage(kX0, kY0, kWidth, kHeight, clip.apply, 1000), nullptr);
  const auto empty = paint_clip_coverage(kX0, kY0, 0, kHeight, clip.apply, 1000);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->height, 0);
}

}  // namespace
}  // namespace quirelet::pdf_raster::test
