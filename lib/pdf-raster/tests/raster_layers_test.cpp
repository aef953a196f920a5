// Transparency layers of the render context: made only as large as what is drawn into them,
// with the same pixels as a layer covering the whole canvas; drawing into the caller's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../src/pixel_math.hpp"
#include "../src/render_context.hpp"

namespace quirelet::pdf_raster::test {
namespace {

constexpr int kSide = 120;
const pdf_interpret::RgbaColor kClear{0, 0, 0, 0};

Path rect_path(double x0, double y0, double x1, double y1) {
  Path path;
  pdf_interpret::append_rect_path(path, Rect{x0, y0, x1, y1});
  return path;
}

Path triangle_path(double x, double y, double size) {
  namespace el = pdf_interpret::path_el;
  return Path{el::MoveTo{{x, y}}, el::LineTo{{x + size, y + 0.3 * size}}, el::LineTo{{x + 0.2 * size, y + size}},
              el::ClosePath{}};
}

// Scenes draw through `layer`, which opens a layer; `widen` then makes that layer cover the
// whole canvas with a draw that changes no pixel, as a layer made at full size would be.
struct Scene {
  std::string name;
  std::function<void(RenderContext&, const std::function<void(float, BlendMode)>&)> draw;
};

void fill(RenderContext& c, const Path& path, pdf_interpret::RgbaColor color) {
  c.set_solid_paint(color);
  c.fill_path(path);
}

std::vector<Scene> scenes() {
  return {
      {"OneFill",
       [](RenderContext& c, const auto& layer) {
         fill(c, rect_path(0, 0, kSide, kSide), {0.2F, 0.4F, 0.9F, 1});
         layer(0.5F, BlendMode::Normal);
         fill(c, triangle_path(30.3, 40.6, 25.5), {1, 0, 0, 1});
         c.pop_layer();
       }},
      {"FarApartFillsGrowTheLayer",
       [](RenderContext& c, const auto& layer) {
         layer(0.7F, BlendMode::Multiply);
         fill(c, triangle_path(5.5, 5.25, 10), {0, 1, 0, 0.8F});
         fill(c, triangle_path(90.1, 80.7, 20), {1, 0, 1, 1});
         fill(c, rect_path(40.5, 100.25, 60.75, 119.5), {0, 0, 1, 0.6F});
         fill(c, rect_path(0, 60.3, 12.2, 70), {1, 1, 0, 1});
         c.pop_layer();
       }},
      {"ClipsOpenedBeforeTheFirstDraw",
       [](RenderContext& c, const auto& layer) {
         fill(c, rect_path(10, 10, 110, 110), {0.5F, 0.5F, 0.5F, 1});
         layer(0.6F, BlendMode::Normal);
         c.push_clip(triangle_path(20.4, 20.2, 60), FillRule::NonZero);
         fill(c, rect_path(0, 0, 70, 70), {1, 0, 0, 1});
         c.pop_clip();
         c.push_clip(rect_path(70.5, 70.5, 100.25, 110.75), FillRule::NonZero);
         fill(c, rect_path(60, 60, 120, 120), {0, 0, 1, 1});
         c.pop_clip();
         c.pop_layer();
       }},
      {"NestedLayersAndStrokes",
       [](RenderContext& c, const auto& layer) {
         fill(c, rect_path(0, 0, kSide, 60), {1, 1, 1, 1});
         c.push_clip(rect_path(5.5, 5.5, 115.5, 115.5), FillRule::NonZero);
         layer(0.8F, BlendMode::Normal);
         layer(1.0F, BlendMode::Difference);
         RasterStroke stroke;
         stroke.width = 3.5;
         stroke.miter_limit = 10;
         c.set_stroke(stroke);
         c.set_solid_paint({0, 0.5F, 1, 1});
         c.stroke_path(triangle_path(30, 30, 40));
         c.pop_layer();
         fill(c, triangle_path(80.2, 10.9, 30), {1, 0.5F, 0, 1});
         c.pop_layer();
         c.pop_clip();
       }},
  };
}

std::vector<std::uint8_t> render_scene(const Scene& scene, bool full_size_layers) {
  std::vector<std::uint8_t> pixels(std::size_t{kSide} * kSide * 4);
  auto context = RenderContext::create(kSide, kSide, pixels);
  EXPECT_NE(context, nullptr);
  if (!context) return {};
  RenderContext& c = *context;
  scene.draw(c, [&](float opacity, BlendMode mode) {
    c.push_layer(opacity, mode, nullptr);
    if (full_size_layers) fill(c, rect_path(0, 0, kSide, kSide), kClear);
  });
  EXPECT_TRUE(c.render(pixels));
  return pixels;
}

TEST(RasterLayers, BoundedLayersGiveTheSamePixelsAsFullSizeOnes) {
  for (const auto& scene : scenes()) {
    const auto bounded = render_scene(scene, false);
    const auto full = render_scene(scene, true);
    ASSERT_EQ(bounded.size(), full.size());
    std::size_t differing = 0;
    std::size_t first = bounded.size();
    for (std::size_t i = 0; i < bounded.size(); ++i) {
      if (bounded[i] == full[i]) continue;
      ++differing;
      first = std::min(first, i);
    }
    EXPECT_EQ(differing, 0U) << scene.name << ": first at pixel " << first / 4 % kSide << ',' << first / 4 / kSide
                             << " bounded " << int(bounded[first]) << " full " << int(full[first]);
    bool drawn = false;
    for (const std::uint8_t byte : bounded) drawn = drawn || byte != 0;
    EXPECT_TRUE(drawn) << scene.name;
  }
}

TEST(RasterLayers, LayerCoversWhatIsDrawnIntoIt) {
  auto context = RenderContext::create(kSide, kSide);
  ASSERT_NE(context, nullptr);
  fill(*context, rect_path(0, 0, 5, 5), {0, 0, 0, 1});
  context->push_layer(0.5F, BlendMode::Normal, nullptr);
  ASSERT_EQ(context->layer_areas().size(), 1U);
  EXPECT_TRUE(context->layer_areas()[0]->empty());
  fill(*context, rect_path(40.5, 50.5, 60, 70), {1, 0, 0, 1});
  const auto area = context->layer_areas()[0];
  ASSERT_TRUE(area.has_value());
  EXPECT_LE(area->x0, 40);
  EXPECT_GE(area->x1, 60);
  EXPECT_LE(area->y0, 50);
  EXPECT_GE(area->y1, 70);
  EXPECT_LT(area->x1 - area->x0, 30);
  EXPECT_LT(area->y1 - area->y0, 30);
  context->pop_layer();
  EXPECT_TRUE(context->layer_areas().empty());
}

TEST(RasterLayers, PlainLayerOnABlankCanvasHasNoSurfaceOfItsOwn) {
  struct Case {
    bool drawn_before;
    float opacity;
    bool direct;
  };
  for (const Case& test : {Case{false, 1.0F, true}, Case{true, 1.0F, false}, Case{false, 0.5F, false}}) {
    auto context = RenderContext::create(kSide, kSide);
    ASSERT_NE(context, nullptr);
    if (test.drawn_before) fill(*context, rect_path(0, 0, 5, 5), {0, 0, 0, 1});
    context->push_layer(test.opacity, BlendMode::Normal, nullptr);
    const auto areas = context->layer_areas();
    ASSERT_EQ(areas.size(), 1U);
    EXPECT_EQ(!areas[0].has_value(), test.direct) << test.drawn_before << ' ' << test.opacity;
    context->pop_layer();
  }
}

// Laying the background under while converting gives the very bytes of painting it under with
// Cairo first, whatever mix of blank, partly covered and opaque pixels the canvas holds.
TEST(RasterLayers, BackgroundLaidUnderWhileConvertingMatchesPaintingItUnder) {
  const std::vector<pdf_interpret::RgbaColor> backgrounds{
      {1, 1, 1, 1}, {0.3F, 0.6F, 0.1F, 1}, {0.5F, 0.5F, 0.5F, 0.5F}, {0, 0, 0, 0}};
  for (const auto& background : backgrounds) {
    std::array<std::vector<std::uint8_t>, 2> out;
    for (int route = 0; route < 2; ++route) {
      auto context = RenderContext::create(kSide - 3, kSide);
      ASSERT_NE(context, nullptr);
      fill(*context, rect_path(10.3, 10.6, 70.2, 50.7), {1, 0, 0, 1});
      fill(*context, rect_path(30.5, 30.5, 100.25, 90.75), {0, 0.5F, 1, 0.4F});
      context->set_transform(pdf_interpret::kIdentityMatrix);
      RasterStroke stroke;
      stroke.width = 3.5;
      context->set_stroke(stroke);
      context->set_solid_paint({0.1F, 0.9F, 0.2F, 0.7F});
      context->stroke_path(Path{pdf_interpret::path_el::MoveTo{{5, 100}}, pdf_interpret::path_el::LineTo{{110, 7}}});
      out[route].assign(std::size_t{kSide - 3} * kSide * 4, 0);
      if (route == 0) {
        context->paint_under(background);
        ASSERT_TRUE(context->render(out[route]));
      } else {
        ASSERT_TRUE(context->render_over(out[route], background));
      }
    }
    EXPECT_EQ(out[0], out[1]) << background[0] << " " << background[3];
  }
}

// Every alpha of a canvas word, blank words with stray colour bytes among them, in runs that
// mix blank, opaque and partly covered words differently each row and end in a short tail: the
// output is each word over the background by the per-pixel rule, red and blue swapped.
TEST(RasterLayers, ConvertingOverTheBackgroundFollowsThePerPixelRule) {
  constexpr int kWidth = 37;
  constexpr int kHeight = 24;
  const std::vector<pdf_interpret::RgbaColor> backgrounds{
      {1, 1, 1, 1}, {0.3F, 0.6F, 0.1F, 1}, {0.5F, 0.5F, 0.5F, 0.5F}};
  for (const auto& background : backgrounds) {
    std::vector<std::uint8_t> canvas(std::size_t{kWidth} * kHeight * 4);
    auto context = RenderContext::create(kWidth, kHeight, canvas);
    ASSERT_NE(context, nullptr);
    std::vector<std::uint32_t> words(std::size_t{kWidth} * kHeight);
    std::uint32_t state = 7;
    for (std::size_t i = 0; i < words.size(); ++i) {
      state = state * 1103515245U + 12345U;
      const std::uint32_t pick = (state >> 16) % 4;
      const std::uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<std::uint32_t>(i % 256);
      // Channels at most alpha, but a blank word may hold anything.
      const std::uint32_t limit = alpha == 0 ? 255 : alpha;
      const std::uint32_t r = (state >> 8) % (limit + 1);
      const std::uint32_t g = (state >> 4) % (limit + 1);
      const std::uint32_t b = state % (limit + 1);
      words[i] = (alpha << 24) | (r << 16) | (g << 8) | b;
    }
    std::memcpy(canvas.data(), words.data(), canvas.size());
    std::vector<std::uint8_t> out(canvas.size());
    ASSERT_TRUE(context->render_over(out, background));
    const std::uint32_t under = premultiplied_word(background);
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::uint32_t alpha = words[i] >> 24;
      const std::uint32_t argb = alpha == 0 ? under : alpha == 255 ? words[i] : over(words[i], under);
      const std::array<int, 4> expected{int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF),
                                        int(argb >> 24)};
      const std::array<int, 4> got{out[i * 4], out[i * 4 + 1], out[i * 4 + 2], out[i * 4 + 3]};
      ASSERT_EQ(got, expected) << "pixel " << i << " word " << std::hex << words[i];
    }
  }
}

TEST(RasterLayers, RendersInPlaceWithTheBackgroundUnderneath) {
  std::vector<std::uint8_t> pixels(std::size_t{kSide} * kSide * 4);
  auto context = RenderContext::create(kSide, kSide, pixels);
  ASSERT_NE(context, nullptr);
  context->push_layer(1.0F, BlendMode::Normal, nullptr);
  fill(*context, rect_path(0, 0, 10, 10), {1, 0, 0, 1});
  fill(*context, rect_path(20, 0, 30, 10), {0, 0, 1, 0.5F});
  context->pop_layer();
  context->paint_under({1, 1, 1, 1});
  ASSERT_TRUE(context->render(pixels));
  const auto at = [&](int x, int y) {
    const std::uint8_t* p = pixels.data() + (std::size_t(y) * kSide + x) * 4;
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(at(5, 5), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(at(25, 5), (std::array<int, 4>{127, 127, 255, 255}));
  EXPECT_EQ(at(60, 60), (std::array<int, 4>{255, 255, 255, 255}));
}

// Solid fills inside transparency groups go straight into the group's surface, which covers the
// group's bounds alone: against Cairo filling the same shapes (by the even-odd rule, which these
// shapes' single windings make the same fill), under clips on and through pixel edges, in a
// group that grows and in nested groups.
TEST(RasterLayers, FillsInsideGroupsMatchCairosFills) {
  const auto draw = [](FillRule rule) {
    std::vector<std::uint8_t> pixels(std::size_t{kSide} * kSide * 4);
    auto context = RenderContext::create(kSide, kSide, pixels);
    EXPECT_NE(context, nullptr);
    if (!context) return pixels;
    RenderContext& c = *context;
    const auto shape = [&](const Path& path, pdf_interpret::RgbaColor color) {
      c.set_fill_rule(rule);
      fill(c, path, color);
    };
    fill(c, rect_path(0, 0, kSide, kSide), {1, 1, 1, 1});
    c.push_layer(0.6F, BlendMode::Normal, nullptr);
    shape(triangle_path(10.3, 12.6, 20.5), {1, 0, 0, 1});
    c.push_clip(rect_path(40.5, 30.25, 100.75, 90.6), FillRule::NonZero);
    shape(triangle_path(35.2, 25.9, 40), {0, 0.5F, 1, 0.7F});
    c.push_layer(1.0F, BlendMode::Multiply, nullptr);
    shape(triangle_path(70.6, 60.1, 35), {0, 1, 0, 1});
    c.pop_layer();
    c.pop_clip();
    shape(rect_path(90.5, 100.25, 118.75, 119.5), {0.3F, 0.2F, 0.9F, 0.8F});
    c.pop_layer();
    EXPECT_TRUE(c.render(pixels));
    return pixels;
  };
  const auto spans = draw(FillRule::NonZero);
  const auto cairo = draw(FillRule::EvenOdd);
  int largest = 0;
  int differing = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const int d = std::abs(int(spans[i]) - int(cairo[i]));
    largest = std::max(largest, d);
    differing += d > 0;
  }
  // Edge pixels round their partial coverage on two grids, by up to 28 levels where a shape's
  // edge and a side of the clip cross one pixel; nothing is placed elsewhere.
  EXPECT_LE(largest, 28);
  EXPECT_LT(differing, 600);
  const auto red_at = [&](const std::vector<std::uint8_t>& p, int x, int y) {
    return int(p[(std::size_t(y) * kSide + x) * 4 + 2]);
  };
  EXPECT_EQ(red_at(spans, 16, 20), red_at(cairo, 16, 20));
}

// A clip rectangle whose far sides cut through pixels, as a page's own clip does when its size
// at the scale is fractional.
TEST(RasterClips, FillsClearOfTheCutPixelsAreDrawnAsIfUnclipped) {
  const auto draw = [](bool clipped, const Path& path) {
    std::vector<std::uint8_t> pixels(std::size_t{kSide} * kSide * 4);
    auto context = RenderContext::create(kSide, kSide, pixels);
    EXPECT_NE(context, nullptr);
    if (!context) return pixels;
    if (clipped) context->push_clip(rect_path(-0.5, 0, 100.4, 110.6), FillRule::NonZero);
    fill(*context, path, {0.8F, 0.1F, 0.3F, 0.9F});
    if (clipped) context->pop_clip();
    EXPECT_TRUE(context->render(pixels));
    return pixels;
  };
  for (const Path& inside : {triangle_path(30.3, 40.6, 25.5), triangle_path(60.1, 70.2, 25.3)}) {
    EXPECT_EQ(draw(true, inside), draw(false, inside));
  }
  // A fill over the cut pixels is clipped by coverage there, and not at all short of them.
  const auto over = draw(true, rect_path(0, 0, kSide, kSide));
  const auto alpha = [&](int x, int y) { return int(over[(std::size_t(y) * kSide + x) * 4 + 3]); };
  EXPECT_EQ(alpha(99, 50), 230);
  EXPECT_GT(alpha(100, 50), 60);
  EXPECT_LT(alpha(100, 50), 140);
  EXPECT_EQ(alpha(101, 50), 0);
  EXPECT_GT(alpha(50, 110), 100);
  EXPECT_LT(alpha(50, 110), 180);
  EXPECT_EQ(alpha(50, 111), 0);
  EXPECT_EQ(alpha(0, 0), 230);
}

}  // namespace
}  // namespace quirelet::pdf_raster::test
