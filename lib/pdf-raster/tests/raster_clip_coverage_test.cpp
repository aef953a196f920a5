// Solid fills under clips that are not rectangles, which the span rasteriser draws through the
// clip's coverage painted once, checked against Cairo filling the same shapes under the same
// clips: the two agree inside, and on edge pixels up to the difference between multiplying two
// coverages and Cairo's own way of combining a fill with its clip.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "../src/render_context.hpp"

namespace quirelet::pdf_raster::test {
namespace {

namespace el = pdf_interpret::path_el;

constexpr int kSide = 128;
constexpr float kGroupOpacity = 0.6F;

// An ellipse of four cubics about (cx, cy).
Path ellipse(double cx, double cy, double rx, double ry) {
  constexpr double kArc = 0.5523;
  Path path{el::MoveTo{{cx + rx, cy}}};
  const double corners[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  double from_x = 1;
  double from_y = 0;
  for (const auto& to : corners) {
    path.push_back(el::CurveTo{{cx + rx * (from_x + kArc * to[0]), cy + ry * (from_y + kArc * to[1])},
                               {cx + rx * (to[0] + kArc * from_x), cy + ry * (to[1] + kArc * from_y)},
                               {cx + rx * to[0], cy + ry * to[1]}});
    from_x = to[0];
    from_y = to[1];
  }
  path.push_back(el::ClosePath{});
  return path;
}

// A five-pointed star drawn in one stroke: even-odd leaves its middle out.
Path star(double cx, double cy, double r) {
  Path path;
  for (int i = 0; i < 5; ++i) {
    const double angle = -std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
    const pdf_interpret::Point p{cx + r * std::cos(angle), cy + r * std::sin(angle)};
    if (i == 0) {
      path.push_back(el::MoveTo{p});
    } else {
      path.push_back(el::LineTo{p});
    }
  }
  path.push_back(el::ClosePath{});
  return path;
}

struct Clip {
  Path path;
  FillRule rule = FillRule::NonZero;
};

// Every clip's box starts well away from the canvas's corner, and a transparency group's
// surface covers only what is drawn into it, so reading the coverage from anywhere but its own
// origin shows.
struct Scene {
  const char* name;
  std::vector<Clip> clips;
  bool group = false;
  std::size_t clips_outside_group = 0;  // with group: the clips pushed before it
};

std::vector<Scene> scenes() {
  const Clip circle{ellipse(66, 60, 41, 41)};
  const Clip even_odd{star(64, 66, 52), FillRule::EvenOdd};
  const Clip tilted{ellipse(70, 64, 50, 22)};
  const Clip ring_part{Path{el::MoveTo{{20, 30}}, el::LineTo{{110, 14}}, el::LineTo{{96, 118}}, el::ClosePath{}}};
  const auto box = [](double x0, double y0, double x1, double y1) {
    Path path;
    pdf_interpret::append_rect_path(path, Rect{x0, y0, x1, y1});
    return Clip{std::move(path)};
  };
  // Rectangles whose sides cut through pixels: one has its edge pixels scaled, under two only
  // the fills inside both pass.
  const Clip cut = box(30.4, 12.7, 118.6, 101.2);
  return {
      {"circle", {circle}},
      {"circle and a rectangle cutting pixels", {cut, circle}},
      {"two rectangles cutting pixels, then a star", {cut, box(8.5, 20.25, 99.75, 120.5), even_odd}},
      {"even-odd star", {even_odd}},
      {"two nested", {circle, tilted}},
      {"circle in a group", {circle}, true, 1},
      {"even-odd star in a group", {even_odd}, true, 1},
      {"nested, one outside the group and one inside", {ring_part, circle}, true, 1},
      {"nested, both inside the group", {tilted, even_odd}, true, 0},
  };
}

// Small ellipses in rows across the canvas, in a few colours, some of them see-through, and
// last a rectangle over everything, which shows the clip's own edges.
struct Shape {
  Path path;
  pdf_interpret::RgbaColor color;
};
std::vector<Shape> shapes() {
  std::vector<Shape> out;
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column) {
      const float shade = float(row * 8 + column) / 64.0F;
      out.push_back({ellipse(9.3 + column * 15.7, 8.6 + row * 15.9, 6.2, 4.1),
                     {shade, 0.3F, 1.0F - shade, column % 3 == 0 ? 0.5F : 1.0F}});
    }
  Path cover;
  pdf_interpret::append_rect_path(cover, Rect{0.5, 0.5, kSide - 0.5, kSide - 0.5});
  out.push_back({std::move(cover), {0.1F, 0.8F, 0.2F, 0.35F}});
  return out;
}

void add_path(cairo_t* cr, const Path& path) {
  cairo_new_path(cr);
  for (const auto& element : path) {
    if (const auto* move = std::get_if<el::MoveTo>(&element)) {
      cairo_move_to(cr, move->p.x, move->p.y);
    } else if (const auto* line = std::get_if<el::LineTo>(&element)) {
      cairo_line_to(cr, line->p.x, line->p.y);
    } else if (const auto* curve = std::get_if<el::CurveTo>(&element)) {
      cairo_curve_to(cr, curve->p1.x, curve->p1.y, curve->p2.x, curve->p2.y, curve->p3.x, curve->p3.y);
    } else {
      cairo_close_path(cr);
    }
  }
}

void cairo_clip_to(cairo_t* cr, const Clip& clip) {
  add_path(cr, clip.path);
  cairo_set_fill_rule(cr, clip.rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr);
}

// Premultiplied RGBA bytes, as the context renders them.
std::vector<std::uint8_t> cairo_scene(const Scene& scene) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  const std::size_t outside = scene.group ? scene.clips_outside_group : scene.clips.size();
  for (std::size_t i = 0; i < outside; ++i) cairo_clip_to(cr, scene.clips[i]);
  if (scene.group) {
    cairo_push_group(cr);
    for (std::size_t i = outside; i < scene.clips.size(); ++i) cairo_clip_to(cr, scene.clips[i]);
  }
  for (const Shape& shape : shapes()) {
    add_path(cr, shape.path);
    cairo_set_source_rgba(cr, shape.color[0], shape.color[1], shape.color[2], shape.color[3]);
    cairo_fill(cr);
  }
  if (scene.group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, kGroupOpacity);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<std::uint8_t> rgba(std::size_t{kSide} * kSide * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      std::uint32_t word = 0;
      std::memcpy(&word, data + std::ptrdiff_t(y) * stride + x * 4, 4);
      std::uint8_t* out = &rgba[(std::size_t(y) * kSide + x) * 4];
      out[0] = std::uint8_t(word >> 16);
      out[1] = std::uint8_t(word >> 8);
      out[2] = std::uint8_t(word);
      out[3] = std::uint8_t(word >> 24);
    }
  cairo_surface_destroy(surface);
  return rgba;
}

std::vector<std::uint8_t> context_scene(const Scene& scene) {
  std::vector<std::uint8_t> pixels(std::size_t{kSide} * kSide * 4);
  auto context = RenderContext::create(kSide, kSide, pixels);
  EXPECT_NE(context, nullptr);
  if (!context) return {};
  RenderContext& c = *context;
  const std::size_t outside = scene.group ? scene.clips_outside_group : scene.clips.size();
  for (std::size_t i = 0; i < outside; ++i) c.push_clip(scene.clips[i].path, scene.clips[i].rule);
  if (scene.group) {
    c.push_layer(kGroupOpacity, BlendMode::Normal, nullptr);
    for (std::size_t i = outside; i < scene.clips.size(); ++i) c.push_clip(scene.clips[i].path, scene.clips[i].rule);
  }
  for (const Shape& shape : shapes()) {
    c.set_solid_paint(shape.color);
    c.fill_path(shape.path);
  }
  c.pop_all_layers();
  EXPECT_TRUE(c.render(pixels));
  return pixels;
}

TEST(ClipCoverage, FillsUnderShapedClipsMatchCairoClippingThem) {
  for (const Scene& scene : scenes()) {
    const auto ours = context_scene(scene);
    const auto cairo = cairo_scene(scene);
    ASSERT_EQ(ours.size(), cairo.size()) << scene.name;
    int largest = 0;
    int off = 0;  // pixels more than a rounding step apart
    int drawn = 0;
    for (std::size_t i = 0; i < ours.size(); i += 4) {
      int pixel = 0;
      for (std::size_t k = 0; k < 4; ++k) pixel = std::max(pixel, std::abs(int(ours[i + k]) - int(cairo[i + k])));
      largest = std::max(largest, pixel);
      if (pixel > 2) ++off;
      if (cairo[i + 3] != 0) ++drawn;
    }
    // The small ellipses are mostly edge pixels, where the two rasterisers differ as they do
    // unclipped; where such an edge crosses the clip's, the product of the coverages stands in
    // for the area both share.
    EXPECT_LE(largest, 48) << scene.name;
    EXPECT_LE(off, drawn / 5) << scene.name;
    EXPECT_GT(drawn, 1000) << scene.name;
  }
}

}  // namespace
}  // namespace quirelet::pdf_raster::test
