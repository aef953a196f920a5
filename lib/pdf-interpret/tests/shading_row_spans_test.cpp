// A row's span against the pixel test itself, column by column: no column cut away passes the
// test, and every column called surely inside passes it.
#include "../src/shading_row_spans.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quirelet::pdf_interpret {
namespace {

// Limits the value before the cast, since converting an out-of-range double to an integer is
// undefined. A NaN fails `v >= 0` and becomes 0; 70000 becomes 65535.
std::uint32_t clamp_key(double v) {
  return static_cast<std::uint32_t>(v >= 0 ? std::min(v, 65535.0) : 0.0);
}

// The rasteriser's test: the three edge values share a sign, a zero's being that of the zero,
// and none is NaN.
bool passes(Point a, Point b, Point c, double x, double y) {
  // Each value is a cross product whose sign tells on which side of an edge the point lies. For a
  // (0, 0), b (10, 0), c (0, 10) and the point (2, 3) they are 30, 50 and 20, so it passes; the
  // opposite winding makes all three negative and passes as well.
  const double e1 = (y - a.y) * (b.x - a.x) - (x - a.x) * (b.y - a.y);
  const double e2 = (y - b.y) * (c.x - b.x) - (x - b.x) * (c.y - b.y);
  const double e3 = (y - c.y) * (a.x - c.x) - (x - c.x) * (a.y - c.y);
  // Huge vertices can give infinity minus infinity. A NaN still has a sign bit, so without this
  // line it could pass the comparison below.
  if (std::isnan(e1) || std::isnan(e2) || std::isnan(e3)) return false;
  // `signbit` tells -0.0 from 0.0, which a comparison with zero would not.
  return std::signbit(e1) == std::signbit(e2) && std::signbit(e2) == std::signbit(e3);
}

struct Triangle {
  Point a, b, c;
};

struct SpanCase {
  std::string name;
  std::vector<Triangle> triangles;
  bool some_sure = false;  // wide triangles: the sure spans must hold some columns
};

std::vector<SpanCase> span_cases() {
  // The fixed seed repeats the same triangles on each run with a given standard library. All cases
  // draw from this one generator, so an added draw changes every triangle after it.
  std::mt19937 random(11);
  const auto at = [&](double low, double high) { return std::uniform_real_distribution(low, high)(random); };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<SpanCase> cases;
  SpanCase wide{"wide random triangles", {}, true};
  for (int i = 0; i < 200; ++i)
    wide.triangles.push_back({{at(0, 200), at(0, 150)}, {at(0, 200), at(0, 150)}, {at(0, 200), at(0, 150)}});
  cases.push_back(wide);
  SpanCase slivers{"slivers and nearly collinear points", {}};
  for (int i = 0; i < 200; ++i) {
    const Point a{at(0, 200), at(0, 150)}, b{at(0, 200), at(0, 150)};
    // `t` places c on the line through a and b, up to half a length beyond either end. `off` then
    // moves it aside: by zero when i % 4 is 0, by at most a few 1e-9 for 1 and 2, and by up to
    // about half a pixel for 3.
    const double t = at(-0.5, 1.5), off = at(-1e-9, 1e-9) * (i % 4) + (i % 4 == 3 ? at(-0.5, 0.5) : 0);
    slivers.triangles.push_back({a, b, {a.x + t * (b.x - a.x) + off, a.y + t * (b.y - a.y) - off}});
  }
  cases.push_back(slivers);
  SpanCase level{"level edges and vertices on whole pixels", {}, true};
  for (int i = 0; i < 60; ++i) {
    // Whole coordinates let edges run exactly through tested points, where edge values become zero
    // and the sign of that zero decides. Width and height are at least 1, so no box is empty.
    const double x0 = std::floor(at(0, 100)), y0 = std::floor(at(0, 80)), w = std::floor(at(1, 90));
    const double h = std::floor(at(1, 60)), apex = std::floor(at(-20, 120));
    level.triangles.push_back({{x0, y0}, {x0 + w, y0}, {x0 + apex, y0 + h}});      // level bottom
    level.triangles.push_back({{x0 + apex, y0}, {x0 + w, y0 + h}, {x0, y0 + h}});  // level top
    level.triangles.push_back({{x0, y0}, {x0, y0 + h}, {x0 + w, y0 + h}});         // upright
    level.triangles.push_back({{x0 + 0.5, y0}, {x0 + w + 0.5, y0}, {x0 + 0.5, y0 + h}});
  }
  cases.push_back(level);
  // These reach overflow and lost precision: between 1e308 and -1e308 the difference is already
  // infinite. One triangle also repeats a vertex, giving an edge of no length.
  cases.push_back({"far and not-a-number vertices",
                   {{{-1e13, 10}, {1e13, 20}, {30, 40}},
                    {{32, -1e300}, {-1e300, 40}, {40, 40}},
                    {{20, 20}, {1e17, 21}, {20, 22}},
                    {{0, 0}, {1e308, 1e308}, {-1e308, 1e308}},
                    {{nan, 10}, {30, 20}, {10, 40}},
                    {{0, 0}, {60, 0}, {0, nan}},
                    {{5, 5}, {5, 5}, {80, 60}},
                    {{1e6, 1e6}, {1e6 + 90, 1e6}, {1e6, 1e6 + 70}}}});
  return cases;
}

TEST(ShadingRowSpans, CutColumnsFailAndSureColumnsPassThePixelTest) {
  for (const SpanCase& c : span_cases()) {
    std::size_t sure = 0, wrong = 0;
    for (const Triangle& t : c.triangles) {
      const double x0 = std::min({t.a.x, t.b.x, t.c.x}), x1 = std::max({t.a.x, t.b.x, t.c.x});
      const double y0 = std::min({t.a.y, t.b.y, t.c.y}), y1 = std::max({t.a.y, t.b.y, t.c.y});
      // The box over the area the rasteriser would cut it to; a box with no area is never walked.
      const std::uint32_t first_column = clamp_key(std::floor(std::max(x0, 0.0)));
      const std::uint32_t column_end = clamp_key(std::ceil(std::min(x1, 256.0)));
      const std::uint32_t first_row = clamp_key(std::floor(std::max(y0, 0.0)));
      const std::uint32_t row_end = clamp_key(std::ceil(std::min(y1, 192.0)));
      // Written as a negation so that a NaN extent is skipped too. A triangle out at 1e6 gives 256
      // - 1e6 and is skipped as well.
      if (!(std::min(x1, 256.0) - std::max(x0, 0.0) > 0) || !(std::min(y1, 192.0) - std::max(y0, 0.0) > 0)) continue;
      const RowSpans spans(t.a, t.b, t.c, first_column, column_end, first_row, row_end);
      for (std::uint32_t y = first_row; y < row_end; ++y) {
        const RowSpans::Span s = spans.span(y);
        const auto columns = spans.columns(y);
        EXPECT_EQ(columns.first, s.first) << c.name;
        EXPECT_EQ(columns.second, s.end) << c.name;
        EXPECT_LE(s.sure_first, s.sure_end) << c.name;
        // An empty sure span may lie anywhere, so containment is asked only of one that holds
        // columns.
        if (s.sure_first < s.sure_end) {
          EXPECT_LE(s.first, s.sure_first) << c.name;
          EXPECT_LE(s.sure_end, s.end) << c.name;
        }
        for (std::uint32_t x = first_column; x < column_end; ++x) {
          const bool in = passes(t.a, t.b, t.c, x, y);
          const bool kept = x >= s.first && x < s.end;
          const bool surely = x >= s.sure_first && x < s.sure_end;
          sure += surely ? 1 : 0;
          // Only two mistakes count: cutting a column that passes, and calling one sure that
          // fails. A kept column that fails is allowed if it isn't called sure.
          if ((in && !kept) || (surely && !in)) {
            // Prints the first three mistakes of a case, while the count goes on for the check
            // after the loops.
            if (++wrong <= 3)
              ADD_FAILURE() << c.name << ": column " << x << " of row " << y << (in ? " passes" : " fails")
                            << " the test, span " << s.first << ".." << s.end << ", sure " << s.sure_first << ".."
                            << s.sure_end;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0U) << c.name;
    // Spans that never called a column sure would satisfy every check above, so the wide cases
    // must show some.
    if (c.some_sure) {
      EXPECT_GT(sure, 0U) << c.name << ": no column was ever sure";
    }
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret
