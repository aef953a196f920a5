// Snap geometry and measurement listing on the real files of the corpus: every page is walked
// within the limits, snapping at a listed end or middle point finds it exactly, and a crossing
// of two collected segments snaps onto both of them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "quirelet/measure/records.hpp"
#include "quirelet/measure/snapping.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::measure {
namespace {

constexpr std::uintmax_t kLargestFile = 4 << 20;
constexpr std::size_t kPagesPerFile = 2;
constexpr std::size_t kPointsChecked = 40;

double distance_to_segment(Point p, const SnapSegment& s) {
  const double rx = s.end.x - s.start.x;
  const double ry = s.end.y - s.start.y;
  const double length = rx * rx + ry * ry;
  const double t =
      length < 1e-18 ? 0 : std::clamp(((p.x - s.start.x) * rx + (p.y - s.start.y) * ry) / length, 0.0, 1.0);
  return std::hypot(p.x - (s.start.x + t * rx), p.y - (s.start.y + t * ry));
}

void check_points_snap(const SnapGeometry& geometry) {
  const SnapOptions ends{true, false, false, false};
  const SnapOptions middles{false, true, false, false};
  for (std::size_t i = 0; i < std::min(kPointsChecked, geometry.endpoints.size()); ++i) {
    const auto snapped = snap_point(geometry, geometry.endpoints[i], 0, ends);
    ASSERT_TRUE(snapped && *snapped);
    EXPECT_EQ((*snapped)->kind, SnapKind::Endpoint);
    EXPECT_EQ((*snapped)->distance, 0);
  }
  for (std::size_t i = 0; i < std::min(kPointsChecked, geometry.midpoints.size()); ++i) {
    const auto snapped = snap_point(geometry, geometry.midpoints[i], 0, middles);
    ASSERT_TRUE(snapped && *snapped);
    EXPECT_EQ((*snapped)->distance, 0);
  }
}

// The first two segments whose interiors cross at a clear angle; the crossing point snaps onto
// a point that lies on two segments of the geometry.
bool check_one_crossing(const SnapGeometry& geometry) {
  const std::size_t n = std::min<std::size_t>(geometry.segments.size(), 200);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      const SnapSegment& a = geometry.segments[i];
      const SnapSegment& b = geometry.segments[j];
      const double rx = a.end.x - a.start.x, ry = a.end.y - a.start.y;
      const double sx = b.end.x - b.start.x, sy = b.end.y - b.start.y;
      const double den = rx * sy - ry * sx;
      if (std::abs(den) < 1e-3 * std::hypot(rx, ry) * std::hypot(sx, sy)) continue;
      const double qx = b.start.x - a.start.x, qy = b.start.y - a.start.y;
      const double t = (qx * sy - qy * sx) / den;
      const double u = (qx * ry - qy * rx) / den;
      if (t <= 0.01 || t >= 0.99 || u <= 0.01 || u >= 0.99) continue;
      const Point crossing{a.start.x + t * rx, a.start.y + t * ry};
      const auto snapped = snap_point(geometry, crossing, 0.5, SnapOptions{false, false, true, false});
      if (!snapped || !*snapped) {
        // A crowded spot may push these two out of the 256 segments that are searched.
        return too_many_segments_near(geometry, crossing, 0.5);
      }
      std::size_t on = 0;
      for (const SnapSegment& s : geometry.segments) on += distance_to_segment((*snapped)->point, s) < 1e-6 ? 1 : 0;
      EXPECT_GE(on, 2U);
      EXPECT_EQ((*snapped)->kind, SnapKind::Intersection);
      return true;
    }
  }
  return false;
}

TEST(SnapGeometryCorpus, RealDrawingsSnapToTheirEndsMiddlesAndCrossings) {
  QUIRELET_REQUIRE_CORPUS();
  std::size_t drawn_pages = 0;
  std::size_t crossings = 0;
  std::size_t listed = 0;
  for (const std::filesystem::path& file : quirelet::testing::corpus_pdfs()) {
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) > kLargestFile || ec) continue;
    auto document = cos::load_document(base::SharedBytes(quirelet::testing::read_file(file)), std::nullopt,
                                       cos::kMaxDocumentDecodeLimit);
    if (!document) continue;
    SCOPED_TRACE(file.string());
    const MeasurementList measurements = list_measurements(*document);
    listed += measurements.measurements.size();
    for (const SkippedMeasurement& skipped : measurements.skipped) EXPECT_FALSE(skipped.message.empty());
    const std::size_t pages = pagetree::flatten_page_tree(*document).size();
    for (std::size_t page = 0; page < std::min(pages, kPagesPerFile); ++page) {
      const auto geometry = collect_snap_geometry(*document, page);
      ASSERT_TRUE(geometry.has_value());
      EXPECT_LE(geometry->segments.size(), kSnapMaxSegments);
      EXPECT_LE(geometry->endpoints.size() + geometry->midpoints.size(), kSnapMaxPoints);
      if (geometry->segments.empty()) continue;
      ++drawn_pages;
      check_points_snap(*geometry);
      if (check_one_crossing(*geometry)) ++crossings;
    }
    EXPECT_EQ(collect_snap_geometry(*document, pages).error().describe(), "measurement page does not exist");
  }
  // The corpus holds plenty of vector drawing; a walk that found none would be broken.
  EXPECT_GT(drawn_pages, 50U);
  EXPECT_GT(crossings, 10U);
  std::printf("pages with drawing %zu, crossings checked %zu, measurements listed %zu\n", drawn_pages, crossings,
              listed);
}

}  // namespace
}  // namespace quirelet::measure
