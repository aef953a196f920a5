// Solid fills through the span rasteriser, checked against Cairo filling the same path into
// the same pixels: both are area-coverage anti-aliasers, so they agree up to the rounding of
// their grids, and pixels a path does not touch stay exactly as they were. Subpaths that meet
// in one pixel are wound the same way in these cases: the span rasteriser sums signed area per
// pixel, so a pixel shared by opposite windings comes out lighter than Cairo draws it.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "../src/span_fill.hpp"

namespace quirelet::pdf_raster {
namespace {

namespace el = pdf_interpret::path_el;
using pdf_interpret::Matrix;
using pdf_interpret::Path;

constexpr int kW = 64;
constexpr int kH = 48;

// Premultiplied ARGB32 words, every pixel set to `fill`.
std::vector<std::uint32_t> canvas(std::uint32_t fill, int width = kW, int height = kH) {
  return std::vector<std::uint32_t>(std::size_t(width) * height, fill);
}

SpanTarget whole(std::vector<std::uint32_t>& pixels, int width = kW, int height = kH) {
  return {reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4, 0, 0, width, height, false, std::nullopt};
}

// The same fill by Cairo: quadratics raised to cubics, as the device hands them to Cairo.
// With `clip`, the fill is clipped to that device rectangle first.
void cairo_fill_path(std::vector<std::uint32_t>& pixels, const Path& path, const Matrix& m,
                     const pdf_interpret::RgbaColor& color, int width = kW, int height = kH,
                     const std::optional<ClipEdges>& clip = std::nullopt) {
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                 CAIRO_FORMAT_ARGB32, width, height, width * 4);
  cairo_t* cr = cairo_create(surface);
  if (clip) {
    cairo_rectangle(cr, clip->x0, clip->y0, clip->x1 - clip->x0, clip->y1 - clip->y0);
    cairo_clip(cr);
  }
  pdf_interpret::Point current;
  pdf_interpret::Point start;
  const auto map = [&](pdf_interpret::Point p) { return pdf_interpret::transform_point(m, p); };
  for (const auto& element : path) {
    if (const auto* move = std::get_if<el::MoveTo>(&element)) {
      const auto p = map(move->p);
      cairo_move_to(cr, p.x, p.y);
      current = start = move->p;
    } else if (const auto* line = std::get_if<el::LineTo>(&element)) {
      const auto p = map(line->p);
      cairo_line_to(cr, p.x, p.y);
      current = line->p;
    } else if (const auto* quad = std::get_if<el::QuadTo>(&element)) {
      const auto c1 =
          map({current.x + 2.0 / 3.0 * (quad->p1.x - current.x), current.y + 2.0 / 3.0 * (quad->p1.y - current.y)});
      const auto c2 =
          map({quad->p2.x + 2.0 / 3.0 * (quad->p1.x - quad->p2.x), quad->p2.y + 2.0 / 3.0 * (quad->p1.y - quad->p2.y)});
      const auto p = map(quad->p2);
      cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
      current = quad->p2;
    } else if (const auto* curve = std::get_if<el::CurveTo>(&element)) {
      const auto p1 = map(curve->p1);
      const auto p2 = map(curve->p2);
      const auto p3 = map(curve->p3);
      cairo_curve_to(cr, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
      current = curve->p3;
    } else {
      cairo_close_path(cr);
      current = start;
    }
  }
  cairo_set_source_rgba(cr, color[0], color[1], color[2], color[3]);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

struct Difference {
  int largest = 0;       // the largest difference of one channel
  int pixels = 0;        // pixels that differ at all
  int both_touched = 0;  // pixels both fills changed
};

Difference compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, std::uint32_t background) {
  Difference d;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != background && b[i] != background) ++d.both_touched;
    if (a[i] == b[i]) continue;
    ++d.pixels;
    for (int shift = 0; shift < 32; shift += 8) {
      d.largest = std::max(
          d.largest, std::abs(static_cast<int>((a[i] >> shift) & 0xFFU) - static_cast<int>((b[i] >> shift) & 0xFFU)));
    }
  }
  return d;
}

Path rect(double x0, double y0, double x1, double y1) {
  return {el::MoveTo{{x0, y0}}, el::LineTo{{x1, y0}}, el::LineTo{{x1, y1}}, el::LineTo{{x0, y1}}, el::ClosePath{}};
}

// A circle of four cubics about (cx, cy).
Path circle(double cx, double cy, double r) {
  const double k = 0.5523 * r;
  return {el::MoveTo{{cx + r, cy}},
          el::CurveTo{{cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}},
          el::CurveTo{{cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy}},
          el::CurveTo{{cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}},
          el::CurveTo{{cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy}},
          el::ClosePath{}};
}

struct ShapeCase {
  const char* name;
  Path path;
  Matrix matrix;
  pdf_interpret::RgbaColor color;
};

class SpanFillAgainstCairo : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SpanFillAgainstCairo, AgreesUpToGridRounding) {
  const auto& c = GetParam();
  constexpr std::uint32_t kBackground = 0xFF3366CCU;
  auto ours = canvas(kBackground);
  auto cairo = canvas(kBackground);
  ASSERT_TRUE(span_fill(c.path, c.matrix, c.color, whole(ours)));
  cairo_fill_path(cairo, c.path, c.matrix, c.color);
  const Difference d = compare(ours, cairo, kBackground);
  // Edge pixels may differ by the two grids' rounding of partial coverage, never by a pixel
  // drawn on one side only at full strength or a wrong colour inside.
  EXPECT_LE(d.largest, 20) << c.name;
  EXPECT_GT(d.both_touched, 20) << c.name;
  EXPECT_LE(d.pixels, d.both_touched / 2 + 8) << c.name;
}

// Star of five points: its centre is wound twice and still filled once.
Path star() {
  Path path{el::MoveTo{{32, 4}}};
  for (int i = 1; i <= 5; ++i) {
    const double angle = -M_PI / 2 + i * 4 * M_PI / 5;
    path.push_back(el::LineTo{{32 + 20 * std::cos(angle), 24 + 20 * std::sin(angle)}});
  }
  path.push_back(el::ClosePath{});
  return path;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Shapes, SpanFillAgainstCairo,
    ::testing::Values(
        ShapeCase{"aligned rectangle", rect(8, 8, 40, 30), pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}},
        ShapeCase{"rectangle on fractions", rect(8.3, 7.7, 40.6, 30.25), pdf_interpret::kIdentityMatrix, {1, 0.5, 0, 1}},
        ShapeCase{"circle scaled and flipped", circle(0, 0, 1), {20, 0, 0, -15, 32, 24}, {0.2, 0.4, 0.6, 1}},
        ShapeCase{"rotated quadratic lens",
                  Path{el::MoveTo{{-10, 0}}, el::QuadTo{{0, 12}, {10, 0}}, el::QuadTo{{0, -12}, {-10, 0}}, el::ClosePath{}},
                  {1.2, 0.9, -0.9, 1.2, 32, 24}, {0, 0, 0, 1}},
        ShapeCase{"star nonzero", star(), pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}},
        ShapeCase{"half-transparent", circle(30, 22, 14), pdf_interpret::kIdentityMatrix, {1, 0, 0, 0.5}},
        ShapeCase{"open subpaths closed by the fill",
                  Path{el::MoveTo{{4, 4}}, el::LineTo{{30, 6}}, el::LineTo{{10, 40}},
                       el::MoveTo{{34, 4}}, el::LineTo{{60, 10}}, el::LineTo{{44, 44}}},
                  pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}},
        ShapeCase{"segments after a close start at the subpath's start",
                  Path{el::MoveTo{{8, 8}}, el::LineTo{{40, 8}}, el::LineTo{{40, 30}}, el::ClosePath{},
                       el::LineTo{{30, 44}}, el::LineTo{{8, 40}}},
                  pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });
// clang-format on

// Rows with edges all along them: a long sloping sliver (each row holds thousands of edge
// cells) and one fill of thousands of stripes. Drawn whole, the rasteriser's cell pool
// overflows and nothing at all comes out.
TEST(SpanFill, WideRowsFullOfEdgesAreDrawnWhole) {
  constexpr int kWide = 6000;
  constexpr int kLow = 40;
  Path stripes;
  for (int i = 0; i < 1900; ++i) {
    const Path stripe = rect(1.3 + i * 3.0, 2, 2.7 + i * 3.0, 38);
    stripes.insert(stripes.end(), stripe.begin(), stripe.end());
  }
  const std::vector<Path> paths{Path{el::MoveTo{{1, 10}}, el::LineTo{{5900, 10.6}}, el::LineTo{{5900, 13.1}},
                                     el::LineTo{{1, 12.5}}, el::ClosePath{}},
                                stripes};
  for (const auto& path : paths) {
    auto ours = canvas(0, kWide, kLow);
    auto cairo = canvas(0, kWide, kLow);
    ASSERT_TRUE(span_fill(path, pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}, whole(ours, kWide, kLow)));
    cairo_fill_path(cairo, path, pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}, kWide, kLow);
    const Difference d = compare(ours, cairo, 0);
    EXPECT_LE(d.largest, 20);
    EXPECT_GT(d.both_touched, 10000);
  }
}

TEST(SpanFill, FullCoverageOfOpaqueColourIsExactAndNothingOutsideChanges) {
  auto pixels = canvas(0);
  ASSERT_TRUE(span_fill(rect(10, 5, 20, 15), pdf_interpret::kIdentityMatrix, {1.0F, 0.0F, 128.0F / 255.0F, 1.0F},
                        whole(pixels)));
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 5 && y < 15;
      ASSERT_EQ(pixels[std::size_t(y) * kW + x], inside ? 0xFFFF0080U : 0U) << x << "," << y;
    }
  }
}

// Device coordinates go to the rasteriser's grid of 1/64 pixel rounded half away from zero:
// a fill with edges half-way between steps has the very pixels of one with its edges on the
// step above, through a matrix that scales, shifts or swaps the axes. A step changes an edge
// pixel by about four levels, so another rounding (to even, or down) shows.
TEST(SpanFill, CoordinatesHalfWayBetweenGridStepsRoundAwayFromZero) {
  constexpr double kStep = 1.0 / 64;
  struct Case {
    const char* name;
    Path path;
    Matrix matrix;
    Path rounded;  // the same edges on the grid, drawn unmapped
    Path other;    // the edges one step lower, which must differ
  };
  const std::vector<Case> cases{
      {"half a step", rect(10 + 0.5 * kStep, 8, 30 + 2.5 * kStep, 20.5), pdf_interpret::kIdentityMatrix,
       rect(10 + kStep, 8, 30 + 3 * kStep, 20.5), rect(10, 8, 30 + 2 * kStep, 20.5)},
      {"scaled and shifted",
       rect(2, 3, 7 + 0.5 * kStep, 9),
       {2, 0, 0, 2, 1.0 + 0.5 * kStep, 0},
       rect(5 + kStep, 6, 15 + 2 * kStep, 18),
       rect(5, 6, 15 + kStep, 18)},
      {"axes swapped",
       rect(8, 10 + 0.5 * kStep, 20, 30),
       {0, 1, -1, 0, 40, 0},
       rect(10, 8, 30, 20),
       rect(10, 8, 30 - kStep, 20)},
  };
  for (const auto& c : cases) {
    auto mapped = canvas(0);
    auto rounded = canvas(0);
    auto other = canvas(0);
    ASSERT_TRUE(span_fill(c.path, c.matrix, {0, 0, 0, 1}, whole(mapped))) << c.name;
    ASSERT_TRUE(span_fill(c.rounded, pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}, whole(rounded))) << c.name;
    ASSERT_TRUE(span_fill(c.other, pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}, whole(other))) << c.name;
    EXPECT_EQ(mapped, rounded) << c.name;
    EXPECT_NE(mapped, other) << c.name;
  }
}

TEST(SpanFill, KeepsToTheTargetBox) {
  auto pixels = canvas(0);
  SpanTarget target = whole(pixels);
  target.x0 = 12;
  target.y0 = 10;
  target.x1 = 16;
  target.y1 = 14;
  ASSERT_TRUE(span_fill(rect(0, 0, kW, kH), pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}, target));
  int drawn = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (pixels[std::size_t(y) * kW + x] == 0) continue;
      ++drawn;
      EXPECT_TRUE(x >= 12 && x < 16 && y >= 10 && y < 14) << x << "," << y;
    }
  }
  EXPECT_EQ(drawn, 16);
}

// A text line's clip cuts through the glyphs' edge pixels: the fill scaled there comes out as
// Cairo's clip to the rectangle draws it, and nothing beyond the rectangle changes.
TEST(SpanFill, AClipCuttingThroughPixelsScalesTheEdgesAsCairoClips) {
  const struct {
    const char* name;
    ClipEdges clip;
  } cases[] = {{"sides on fractions", {10.3, 8.6, 41.25, 29.4}},
               {"narrower than a pixel", {20.2, 5.5, 20.7, 40.5}},
               {"one side whole", {12, 9.75, 50.5, 30}}};
  constexpr std::uint32_t kBackground = 0xFF3366CCU;
  // A shape covering the clip whole shows the clip's own edges (within Cairo's 1/256 grid). A
  // circle's edges may differ as much as unclipped fills do, a little more in the few pixels
  // where its edge and a side of the clip cross: there the product of the two coverages stands
  // for their overlap, which Cairo computes.
  const struct {
    Path shape;
    int tolerance;
  } shapes[] = {{rect(2, 1, 60, 45), 3}, {circle(30, 22, 18), 28}};
  for (const auto& c : cases) {
    for (const auto& s : shapes) {
      auto ours = canvas(kBackground);
      auto cairo = canvas(kBackground);
      SpanTarget target = whole(ours);
      target.x0 = int(std::floor(c.clip.x0));
      target.y0 = int(std::floor(c.clip.y0));
      target.x1 = int(std::ceil(c.clip.x1));
      target.y1 = int(std::ceil(c.clip.y1));
      target.edge_clip = c.clip;
      ASSERT_TRUE(span_fill(s.shape, pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}, target)) << c.name;
      cairo_fill_path(cairo, s.shape, pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}, kW, kH, c.clip);
      const Difference d = compare(ours, cairo, kBackground);
      EXPECT_LE(d.largest, s.tolerance) << c.name;
      EXPECT_GT(d.both_touched, 10) << c.name;
    }
  }
}

// A glyph drawn through its kept coverage lands where one rasterised in place at its
// quarter-pixel position lands, cut to the target box like any fill; each size and quarter
// position is rasterised once, and only a bounded number are kept.
TEST(SpanFill, KeptCoverageDrawsAsTheOutlineAtItsQuarterPixel) {
  FlatOutline glyph;
  flatten_outline(circle(0, 0, 1), glyph);
  const pdf_interpret::RgbaColor black{0, 0, 0, 1};
  CoverageMasks masks;
  const struct {
    double x, y;    // the origin
    double qx, qy;  // where it is drawn
    SpanTarget (*box)(std::vector<std::uint32_t>&);
  } cases[] = {
      {20.3, 14.6, 20.25, 14.5, [](auto& p) { return whole(p); }},
      {20.9, 14.0, 21.0, 14.0, [](auto& p) { return whole(p); }},
      {33.12, 20.38, 33.0, 20.5,
       [](auto& p) {
         SpanTarget t = whole(p);
         t.x0 = 30;
         t.y1 = 24;
         return t;
       }},
  };
  for (const auto& c : cases) {
    auto kept = canvas(0);
    auto in_place = canvas(0);
    ASSERT_TRUE(span_fill(glyph, {9, 0, 0, 7, c.x, c.y}, black, c.box(kept), &masks));
    ASSERT_TRUE(span_fill(glyph, {9, 0, 0, 7, c.qx, c.qy}, black, c.box(in_place)));
    const Difference d = compare(kept, in_place, 0);
    EXPECT_LE(d.largest, 1) << c.x << "," << c.y;
    EXPECT_GT(d.both_touched, 20) << c.x << "," << c.y;
  }
  EXPECT_EQ(masks.masks.size(), 3U);
  auto again = canvas(0);
  ASSERT_TRUE(span_fill(glyph, {9, 0, 0, 7, 5.3, 5.6}, black, whole(again), &masks));
  EXPECT_EQ(masks.masks.size(), 3U);  // the first case's size and quarter position
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(span_fill(glyph, {9.0 + i, 0, 0, 7, 30, 20}, black, whole(again), &masks));
  EXPECT_EQ(masks.masks.size(), CoverageMasks::kMaxMasks);
  // Bigger than a kept mask may be: drawn in place all the same.
  auto big = canvas(0);
  auto big_in_place = canvas(0);
  ASSERT_TRUE(span_fill(glyph, {30, 0, 0, 30, 32, 24}, black, whole(big), &masks));
  ASSERT_TRUE(span_fill(glyph, {30, 0, 0, 30, 32, 24}, black, whole(big_in_place)));
  EXPECT_EQ(big, big_in_place);
}

TEST(SpanFill, PathsOutOfReachAreLeftToTheCallerUntouched) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Path> paths{rect(0, 0, 1e6, 10), rect(nan, 0, 10, 10),
                                Path{el::MoveTo{{0, 0}}, el::LineTo{{1e300, 5}}, el::LineTo{{5, 5}}}};
  for (const auto& path : paths) {
    auto pixels = canvas(0);
    EXPECT_FALSE(span_fill(path, pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}, whole(pixels)));
    EXPECT_TRUE(std::ranges::all_of(pixels, [](std::uint32_t p) { return p == 0; }));
  }
  // More points than the rasteriser counts: handed back as well.
  Path many{el::MoveTo{{1, 1}}};
  for (int i = 0; i < 40000; ++i) many.push_back(el::LineTo{{1.0 + i % 50, 1.0 + (i * 7) % 40}});
  auto pixels = canvas(0);
  EXPECT_FALSE(span_fill(many, pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}, whole(pixels)));
}

TEST(SpanFill, EmptyAndPointOnlyPathsDrawNothing) {
  for (const Path& path : {Path{}, Path{el::MoveTo{{5, 5}}}, Path{el::MoveTo{{5, 5}}, el::ClosePath{}},
                           Path{el::MoveTo{{5, 5}}, el::LineTo{{20, 20}}}}) {
    auto pixels = canvas(0);
    EXPECT_TRUE(span_fill(path, pdf_interpret::kIdentityMatrix, {0, 0, 0, 1}, whole(pixels)));
    EXPECT_TRUE(std::ranges::all_of(pixels, [](std::uint32_t p) { return p == 0; }));
  }
}

}  // namespace
}  // namespace quirelet::pdf_raster
