// Paths reaching far beyond the rasterisers' range, cut to a window: a fill keeps the winding
// number of every point inside the window, a stroke keeps its stretches inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <variant>
#include <vector>

#include "../src/far_path_clip.hpp"

namespace quirelet::pdf_raster {
namespace {

namespace el = pdf_interpret::path_el;
using pdf_interpret::kIdentityMatrix;
using pdf_interpret::Path;
using pdf_interpret::Point;
using pdf_interpret::Rect;

// The winding number of `p` for a path of lines, every subpath closed.
int winding(const Path& path, const Point& p) {
  int sum = 0;
  Point start;
  Point current;
  const auto edge = [&](const Point& a, const Point& b) {
    const double left = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if (a.y <= p.y && b.y > p.y && left > 0) ++sum;
    if (a.y > p.y && b.y <= p.y && left < 0) --sum;
  };
  for (const auto& element : path) {
    if (const auto* move = std::get_if<el::MoveTo>(&element)) {
      edge(current, start);
      start = current = move->p;
    } else if (const auto* line = std::get_if<el::LineTo>(&element)) {
      edge(current, line->p);
      current = line->p;
    } else {
      edge(current, start);
      current = start;
    }
  }
  edge(current, start);
  return sum;
}

TEST(FarPathClip, AFillKeepsTheWindingNumberOfEveryPointInTheWindow) {
  const Rect window{0, 0, 50, 50};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> near(-20, 70);
  std::uniform_real_distribution<double> inner(0.5, 49.5);
  std::bernoulli_distribution far(0.4);
  for (int round = 0; round < 300; ++round) {
    Path path;
    const int subpaths = 1 + static_cast<int>(random() % 3);
    for (int s = 0; s < subpaths; ++s) {
      const int corners = 3 + static_cast<int>(random() % 6);
      for (int i = 0; i < corners; ++i) {
        Point p{near(random), near(random)};
        if (far(random)) p = {p.x * 3e6, p.y * -2e6};
        if (i == 0) {
          path.emplace_back(el::MoveTo{p});
        } else {
          path.emplace_back(el::LineTo{p});
        }
      }
      path.emplace_back(el::ClosePath{});
    }
    const Path cut = clip_far_fill(path, kIdentityMatrix, window);
    for (const auto& element : cut) {
      std::visit(
          [&](const auto& e) {
            if constexpr (requires { e.p; }) {
              EXPECT_TRUE(e.p.x >= window.x0 && e.p.x <= window.x1 && e.p.y >= window.y0 && e.p.y <= window.y1);
            }
          },
          element);
    }
    for (int k = 0; k < 40; ++k) {
      const Point probe{inner(random), inner(random)};
      ASSERT_EQ(winding(cut, probe), winding(path, probe)) << "round " << round << " at " << probe.x << ", " << probe.y;
    }
  }
}

TEST(FarPathClip, AStrokeKeepsItsStretchesInsideTheWindow) {
  const Rect window{-5, -5, 55, 55};
  // An open line running off: one stretch, from its start to the window's edge.
  const Path line{el::MoveTo{{10, 25}}, el::LineTo{{1e8, 25}}};
  EXPECT_EQ(clip_far_stroke(line, kIdentityMatrix, window), (Path{el::MoveTo{{10, 25}}, el::LineTo{{55, 25}}}));
  // A closed triangle whose first corner is inside: that corner stays a join, so the stretch
  // runs through it instead of starting there.
  const Path triangle{el::MoveTo{{10, 10}}, el::LineTo{{1e8, 10}}, el::LineTo{{10, 40}}, el::ClosePath{}};
  const Path cut = clip_far_stroke(triangle, kIdentityMatrix, window);
  ASSERT_FALSE(cut.empty());
  for (const auto& element : cut) {
    if (const auto* move = std::get_if<el::MoveTo>(&element)) {
      EXPECT_NE(move->p, (Point{10, 10}));
    }
  }
  EXPECT_NE(std::find(cut.begin(), cut.end(), pdf_interpret::PathElement{el::LineTo{{10, 10}}}), cut.end());
  // A subpath wholly inside is kept as it was, curves and all.
  const Path inside{el::MoveTo{{1, 1}}, el::CurveTo{{5, 9}, {9, 5}, {2, 2}}, el::MoveTo{{0, 0}}, el::LineTo{{1e9, 0}}};
  const Path kept = clip_far_stroke(inside, kIdentityMatrix, window);
  ASSERT_GE(kept.size(), 2U);
  EXPECT_EQ(kept[0], (pdf_interpret::PathElement{el::MoveTo{{1, 1}}}));
  EXPECT_EQ(kept[1], (pdf_interpret::PathElement{el::CurveTo{{5, 9}, {9, 5}, {2, 2}}}));
}

}  // namespace
}  // namespace quirelet::pdf_raster
