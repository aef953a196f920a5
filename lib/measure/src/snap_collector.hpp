#pragma once
// The segments of one path under construction. They reach the page's geometry only when the
// path is painted; a path ended with "n" or never painted leaves no trace.
#include "quirelet/measure/snap_geometry.hpp"

namespace quirelet::measure::detail {

struct PathCollector {
  std::vector<SnapSegment> segments;
  std::vector<Point> endpoints;
  std::vector<Point> midpoints;
  bool truncated = false;
  // Room left for this path: the page's limits less what painted paths already hold.
  std::size_t segment_room = kSnapMaxSegments;
  std::size_t point_room = kSnapMaxPoints;

  [[nodiscard]] std::size_t point_count() const noexcept { return endpoints.size() + midpoints.size(); }
  void clear();
  // A straight piece of a line, rectangle or closing, with its ends and middle.
  void add_segment(Point a, Point b);
  // A cubic curve flattened into segments, with its two ends and its parametric middle.
  void add_curve(Point p0, Point c1, Point c2, Point p3);
  // Moves everything into the geometry and empties the collector.
  void paint_into(SnapGeometry& geometry);

 private:
  void flatten(Point p0, Point c1, Point c2, Point p3, unsigned depth);
  void add_chord(Point a, Point b);
};

}  // namespace quirelet::measure::detail
