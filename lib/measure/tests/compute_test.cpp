// Readings against figures worked out by hand, first from user-space vertices, then from points
// of the displayed page through the page transform and the scale that applies there.
#include "quirelet/measure/compute.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "measure_fixture.hpp"
#include "quirelet/measure/transform.hpp"
#include "quirelet/measure/viewports.hpp"

namespace quirelet::measure {
namespace {

using testing::document_with_pages;

MeasureScale inches() {
  return *MeasureScale::uniform("in", 1.0 / 72, 2);
}

TEST(ComputeMeasurement, HandComputedReadings) {
  MeasureScale stretched = *MeasureScale::uniform("m", 2, 3);
  stretched.y = 1;
  MeasureScale factored = *MeasureScale::uniform("ft", 1.0 / 72, 1);
  factored.distance_factor = 10;
  factored.area_factor = 100;
  factored.area_unit = "sq ft";
  struct Case {
    std::string name;
    MeasureKind kind;
    std::vector<Point> points;
    MeasureScale scale;
    double value, length, area, dx, dy, angle;
    std::string label;
  };
  const Case cases[] = {
      {"no vertices", MeasureKind::Distance, {}, inches(), 0, 0, 0, 0, 0, 0, "0.00 in"},
      {"one vertex", MeasureKind::Perimeter, {{5, 5}}, inches(), 0, 0, 0, 0, 0, 0, "0.00 in"},
      {"one inch across", MeasureKind::Distance, {{0, 0}, {72, 0}}, inches(), 1, 1, 0, 1, 0, 0, "1.00 in"},
      {"upwards", MeasureKind::Distance, {{0, 0}, {0, 36}}, inches(), 0.5, 0.5, 0, 0, 0.5, 90, "0.50 in"},
      {"to the left", MeasureKind::Distance, {{72, 0}, {0, 0}}, inches(), 1, 1, 0, -1, 0, 180, "1.00 in"},
      {"axes scaled apart",
       MeasureKind::Distance,
       {{0, 0}, {1, 1}},
       stretched,
       std::sqrt(5.0),
       std::sqrt(5.0),
       0,
       2,
       1,
       std::atan2(1.0, 2.0) * 57.29577951308232,
       "2.236 m"},
      {"square area",
       MeasureKind::Area,
       {{0, 0}, {72, 0}, {72, 72}, {0, 72}},
       inches(),
       1,
       3,
       1,
       0,
       1,
       90,
       "1.00 in^2"},
      {"square clockwise",
       MeasureKind::Area,
       {{0, 0}, {0, 72}, {72, 72}, {72, 0}},
       inches(),
       1,
       3,
       1,
       1,
       0,
       0,
       "1.00 in^2"},
      {"perimeter of three sides",
       MeasureKind::Perimeter,
       {{0, 0}, {144, 0}, {144, 72}, {0, 72}},
       inches(),
       5,
       5,
       2,
       0,
       1,
       90,
       "5.00 in"},
      {"factors applied",
       MeasureKind::Area,
       {{100, 100}, {172, 100}, {172, 244}},
       factored,
       100,
       30,
       100,
       1,
       2,
       std::atan2(2.0, 1.0) * 57.29577951308232,
       "100.0 sq ft"},
      {"rounded label",
       MeasureKind::Distance,
       {{0, 0}, {888.8832, 0}},
       inches(),
       12.3456,
       12.3456,
       0,
       12.3456,
       0,
       0,
       "12.35 in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = compute_measurement(c.kind, c.points, c.scale);
    ASSERT_TRUE(r.has_value()) << r.error().describe();
    EXPECT_NEAR(r->value, c.value, 1e-9);
    EXPECT_NEAR(r->length, c.length, 1e-9);
    EXPECT_NEAR(r->area, c.area, 1e-9);
    EXPECT_NEAR(r->delta_x, c.dx, 1e-9);
    EXPECT_NEAR(r->delta_y, c.dy, 1e-9);
    EXPECT_NEAR(r->angle, c.angle, 1e-9);
    EXPECT_EQ(r->label, c.label);
    EXPECT_EQ(r->unit, c.kind == MeasureKind::Area ? c.scale.area_unit : c.scale.unit);
  }
}

TEST(ComputeMeasurement, LimitsAndPrecision) {
  std::vector<Point> many(2048, Point{1, 1});
  EXPECT_TRUE(compute_measurement(MeasureKind::Perimeter, many, inches()).has_value());
  many.push_back({1, 1});
  EXPECT_EQ(compute_measurement(MeasureKind::Perimeter, many, inches()).error().describe(), kGeometryMessage);
  EXPECT_TRUE(compute_measurement(MeasureKind::Distance, std::vector<Point>{{0, 0}, {1e9, 0}}, inches()).has_value());
  EXPECT_FALSE(
      compute_measurement(MeasureKind::Distance, std::vector<Point>{{0, 0}, {1e9 + 1, 0}}, inches()).has_value());
  const auto whole = compute_measurement(MeasureKind::Distance, std::vector<Point>{{0, 0}, {90, 0}},
                                         *MeasureScale::uniform("in", 1.0 / 72, 0));
  EXPECT_EQ(whole->label, "1 in");
  MeasureScale huge = *MeasureScale::uniform("in", 1e12, 2);
  huge.area_factor = 1e12;
  // The largest page and factors the limits allow still give a finite reading.
  const auto largest =
      compute_measurement(MeasureKind::Area, std::vector<Point>{{-1e9, -1e9}, {1e9, -1e9}, {1e9, 1e9}}, huge);
  ASSERT_TRUE(largest.has_value());
  EXPECT_DOUBLE_EQ(largest->value, 2e18 * 1e12 * 1e12 * 1e12);
  MeasureScale bad = inches();
  bad.precision = 9;
  EXPECT_EQ(compute_measurement(MeasureKind::Distance, {}, bad).error().describe(),
            "precision must be between 0 and 6 decimal places");
}

// Display points (top-left origin, y down) go through the page transform, the scale is the one
// at the first vertex, and the figures are what a ruler on the printed page would read.
TEST(MeasurementFigures, FromDisplayPointsOnRealPages) {
  const std::string viewport =
      "/VP [<< /Type /Viewport /BBox [0 0 306 396] /Measure << /X [<< /U (ft) /C 0.5 >>] /D [<< /U (ft) /C 1 /D 10 "
      ">>] /A [<< /U (sq ft) /C 1 >>] >> >>]";
  const cos::CosDocument document = document_with_pages({
      "/MediaBox [0 0 612 792]",
      "/MediaBox [0 0 612 792] /Rotate 90",
      "/MediaBox [0 0 612 792] /UserUnit 2",
      "/MediaBox [0 0 612 792] " + viewport,
      "/MediaBox [0 0 612 792] /CropBox [50 50 562 742] /Rotate 270",
  });
  struct Case {
    std::string name;
    std::uint64_t page;
    MeasureKind kind;
    std::vector<Point> display;
    double value;
    std::string label;
  };
  const Case cases[] = {
      // 144 display points across are two inches on an unrotated page.
      {"plain page", 0, MeasureKind::Distance, {{100, 100}, {244, 100}}, 2, "2.00 in"},
      // Turned a quarter: the display's x runs along the page's y; lengths do not change.
      {"rotated 90", 1, MeasureKind::Distance, {{0, 0}, {0, 216}}, 3, "3.00 in"},
      // A rectangle 72 by 144 display points on the rotated page is two square inches.
      {"rotated area", 1, MeasureKind::Area, {{10, 10}, {82, 10}, {82, 154}, {10, 154}}, 2, "2.00 in^2"},
      // UserUnit 2: 144 display points are 72 user units of 2/72 inch each, still two inches.
      {"user unit 2", 2, MeasureKind::Distance, {{0, 0}, {144, 0}}, 2, "2.00 in"},
      // Inside the viewport (lower-left quarter) one user unit is half a foot.
      {"viewport feet", 3, MeasureKind::Distance, {{10, 700}, {110, 700}}, 50, "50.0 ft"},
      {"viewport area", 3, MeasureKind::Area, {{10, 700}, {30, 700}, {30, 690}}, 25, "25.0 sq ft"},
      // Outside it the page default applies again.
      {"beside the viewport", 3, MeasureKind::Distance, {{400, 100}, {472, 100}}, 1, "1.00 in"},
      {"cropped and rotated 270", 4, MeasureKind::Perimeter, {{0, 0}, {72, 0}, {72, 36}}, 1.5, "1.50 in"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point> user;
    for (const Point& p : c.display) {
      const auto mapped = transform_page_point(document, c.page, p);
      ASSERT_TRUE(mapped.has_value()) << mapped.error().describe();
      user.push_back(*mapped);
    }
    const auto scale = find_viewport_scale(document, c.page, user.front());
    ASSERT_TRUE(scale.has_value()) << scale.error().describe();
    const auto reading = compute_measurement(c.kind, user, *scale);
    ASSERT_TRUE(reading.has_value()) << reading.error().describe();
    EXPECT_NEAR(reading->value, c.value, 1e-9);
    EXPECT_EQ(reading->label, c.label);
  }
}

}  // namespace
}  // namespace quirelet::measure
