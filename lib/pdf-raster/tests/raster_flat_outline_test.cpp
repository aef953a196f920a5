// Paths flattened for the outline rasteriser: the points in order with their tags and the end
// of every contour, subpaths closed or not, segments after a close starting at the subpath's
// start, and paths of more points than the rasteriser counts marked as not fitting.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "quirelet/pdf-raster/flat_outline.hpp"

namespace quirelet::pdf_raster {
namespace {

namespace el = pdf_interpret::path_el;
using pdf_interpret::Path;
using pdf_interpret::Point;

struct FlatCase {
  const char* name;
  Path path;
  std::vector<Point> points;
  std::string tags;  // 'o' on the curve, 'q' quadratic control, 'c' cubic control
  std::vector<short> contours;
};

std::string tag_letters(const std::vector<char>& tags) {
  std::string letters;
  for (const char tag : tags) letters += tag == 1 ? 'o' : tag == 0 ? 'q' : tag == 2 ? 'c' : '?';
  return letters;
}

TEST(FlatOutline, FlattensEverySubpathInOrder) {
  const std::vector<FlatCase> cases{
      {"empty", Path{}, {}, "", {}},
      {"a lone move is one contour of one point", Path{el::MoveTo{{1, 2}}}, {{1, 2}}, "o", {0}},
      {"closed triangle",
       Path{el::MoveTo{{0, 0}}, el::LineTo{{4, 0}}, el::LineTo{{0, 3}}, el::ClosePath{}},
       {{0, 0}, {4, 0}, {0, 3}},
       "ooo",
       {2}},
      {"curves keep their control points",
       Path{el::MoveTo{{0, 0}}, el::QuadTo{{1, 2}, {2, 0}}, el::CurveTo{{3, 1}, {4, 1}, {5, 0}}},
       {{0, 0}, {1, 2}, {2, 0}, {3, 1}, {4, 1}, {5, 0}},
       "oqocco",
       {5}},
      {"two open subpaths",
       Path{el::MoveTo{{0, 0}}, el::LineTo{{1, 0}}, el::MoveTo{{5, 5}}, el::LineTo{{6, 5}}, el::LineTo{{6, 6}}},
       {{0, 0}, {1, 0}, {5, 5}, {6, 5}, {6, 6}},
       "ooooo",
       {1, 4}},
      {"a segment after a close starts at the subpath's start",
       Path{el::MoveTo{{2, 2}}, el::LineTo{{8, 2}}, el::ClosePath{}, el::LineTo{{5, 9}},
            el::CurveTo{{1, 1}, {2, 2}, {3, 3}}},
       {{2, 2}, {8, 2}, {2, 2}, {5, 9}, {1, 1}, {2, 2}, {3, 3}},
       "oooocco",
       {1, 6}},
      {"a segment before any move starts at the origin", Path{el::LineTo{{3, 4}}}, {{0, 0}, {3, 4}}, "oo", {1}},
  };
  FlatOutline flat;  // reused, as the rasteriser reuses it
  for (const auto& c : cases) {
    flatten_outline(c.path, flat);
    EXPECT_TRUE(flat.fits) << c.name;
    EXPECT_EQ(flat.points, c.points) << c.name;
    EXPECT_EQ(tag_letters(flat.tags), c.tags) << c.name;
    EXPECT_EQ(flat.contours, c.contours) << c.name;
  }
}

TEST(FlatOutline, MorePointsThanTheRasteriserCountsDoNotFit) {
  Path path{el::MoveTo{{0, 0}}};
  for (std::size_t i = 1; i < FlatOutline::kMaxPoints; ++i) path.push_back(el::LineTo{{double(i % 7), double(i % 5)}});
  FlatOutline flat;
  flatten_outline(path, flat);
  EXPECT_TRUE(flat.fits);
  EXPECT_EQ(flat.points.size(), FlatOutline::kMaxPoints);
  path.push_back(el::LineTo{{1, 1}});
  flatten_outline(path, flat);
  EXPECT_FALSE(flat.fits);
  EXPECT_TRUE(flat.points.empty() && flat.tags.empty() && flat.contours.empty());
  // A later path that fits is flattened again from scratch.
  flatten_outline(Path{el::MoveTo{{1, 1}}, el::LineTo{{2, 2}}}, flat);
  EXPECT_TRUE(flat.fits);
  EXPECT_EQ(flat.points.size(), 2U);
}

// The box stands in for the path when the pixels it can reach are worked out, so it must hold
// every point, the curves' control points included, and be reset for a path without one.
TEST(FlatOutline, BoxHoldsEveryPointAndControlPoint) {
  FlatOutline flat;
  flatten_outline(Path{el::MoveTo{{2, 1}}, el::CurveTo{{-3, 9}, {8, -4}, {5, 2}}, el::QuadTo{{7, 11}, {6, 3}}}, flat);
  ASSERT_TRUE(flat.box.has_value());
  EXPECT_EQ(flat.box->x0, -3);
  EXPECT_EQ(flat.box->y0, -4);
  EXPECT_EQ(flat.box->x1, 8);
  EXPECT_EQ(flat.box->y1, 11);
  flatten_outline(Path{}, flat);
  EXPECT_FALSE(flat.box.has_value());
  flatten_outline(Path{el::MoveTo{{0, 0}}, el::LineTo{{std::numeric_limits<double>::infinity(), 1}}}, flat);
  EXPECT_FALSE(flat.box.has_value());
}

}  // namespace
}  // namespace quirelet::pdf_raster
