/*
 * Picks the point of a page's geometry that lies closest to a given point, within a tolerance.
 * snap_point offers endpoints, midpoints and crossings, in that order, to a Candidate that keeps
 * the best one, and turns to the nearest point on a segment only when none of those was in reach.
 * Crossings are sought among a capped number of nearby segments, and too_many_segments_near tells
 * whether more than that many are near. constrain_to_45_degrees stands apart and shares just the
 * distance helper.
 */
#include "quirelet/measure/snapping.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace quirelet::measure {
namespace {

constexpr double kMaxTolerance = 10000;
constexpr double kCloserBy = 1e-9;

double distance(Point a, Point b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

Point nearest_on_segment(const SnapSegment& segment, Point p) {
  const double rx = segment.end.x - segment.start.x;
  const double ry = segment.end.y - segment.start.y;
  const double length = rx * rx + ry * ry;
  // length is the squared length, so 1e-18 stands for a segment 1e-9 long; a shorter one counts as
  // its start point, which avoids dividing by nearly zero. The negated test also catches NaN.
  if (!(length >= 1e-18)) return segment.start;
  // Clamping keeps the result on the segment: from (0, 0) to (10, 0), the point (12, 3) gives t =
  // 120 / 100, cut to 1, hence the end (10, 0).
  const double t = std::clamp(((p.x - segment.start.x) * rx + (p.y - segment.start.y) * ry) / length, 0.0, 1.0);
  return {segment.start.x + t * rx, segment.start.y + t * ry};
}

bool near(const SnapSegment& segment, Point p, double tolerance) {
  return distance(p, nearest_on_segment(segment, p)) <= tolerance;
}

std::optional<Point> crossing(const SnapSegment& a, const SnapSegment& b) {
  const Point r{a.end.x - a.start.x, a.end.y - a.start.y};
  const Point s{b.end.x - b.start.x, b.end.y - b.start.y};
  const double den = r.x * s.y - r.y * s.x;
  // Parallel segments have a zero cross product and report no crossing, even where they overlap.
  if (!std::isfinite(den) || std::abs(den) < 1e-12) return std::nullopt;
  const Point q{b.start.x - a.start.x, b.start.y - a.start.y};
  const double t = (q.x * s.y - q.y * s.x) / den;
  const double u = (q.x * r.y - q.y * r.x) / den;
  if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1)) return std::nullopt;
  return Point{a.start.x + t * r.x, a.start.y + t * r.y};
}

// The candidate so far; a later offer wins only when it is nearer by more than 1e-9, so on
// ties the kind offered first stays.
class Candidate {
 public:
  Candidate(Point target, double tolerance) : target_(target), tolerance_(tolerance) {}
  void offer(Point point, SnapKind kind) {
    const double d = distance(target_, point);
    if (!(d <= tolerance_)) return;
    if (best_ && !(d < best_->distance - kCloserBy)) return;
    best_ = SnapResult{point, d, kind};
  }
  [[nodiscard]] const std::optional<SnapResult>& best() const { return best_; }

 private:
  Point target_;
  double tolerance_;
  std::optional<SnapResult> best_;
};

}  // namespace

std::string_view snap_kind_name(SnapKind kind) noexcept {
  static constexpr std::array<std::string_view, 4> kNames{"endpoint", "midpoint", "intersection", "path"};
  const auto index = static_cast<std::size_t>(kind);
  return index < kNames.size() ? kNames[index] : kNames[0];
}

std::expected<std::optional<SnapResult>, MeasureError> snap_point(const SnapGeometry& geometry, Point point,
                                                                  double tolerance, const SnapOptions& options) {
  if (!within_geometry_limits(point)) return std::unexpected(MeasureError::message(kGeometryMessage));
  if (!std::isfinite(tolerance) || tolerance < 0 || tolerance > kMaxTolerance) {
    return std::unexpected(MeasureError::message("snap tolerance must be between 0 and 10000 user units"));
  }
  Candidate candidate(point, tolerance);
  if (options.endpoints) {
    for (const Point& p : geometry.endpoints) candidate.offer(p, SnapKind::Endpoint);
  }
  if (options.midpoints) {
    for (const Point& p : geometry.midpoints) candidate.offer(p, SnapKind::Midpoint);
  }
  if (options.intersections) {
    std::vector<const SnapSegment*> nearby;
    for (const SnapSegment& segment : geometry.segments) {
      // Stopping at the cap bounds the pair loop below, which grows with the square of the count;
      // segments earlier in the geometry take precedence.
      if (nearby.size() >= kSnapCrossingSegments) break;
      if (near(segment, point, tolerance)) nearby.push_back(&segment);
    }
    for (std::size_t i = 0; i < nearby.size(); ++i) {
      for (std::size_t j = i + 1; j < nearby.size(); ++j) {
        if (const auto p = crossing(*nearby[i], *nearby[j])) candidate.offer(*p, SnapKind::Intersection);
      }
    }
  }
  // A segment's nearest point is at least as close as its own ends, so offered alongside the other
  // kinds it would tend to beat them.
  if (options.paths && !candidate.best()) {
    for (const SnapSegment& segment : geometry.segments) {
      candidate.offer(nearest_on_segment(segment, point), SnapKind::Path);
    }
  }
  return candidate.best();
}

bool too_many_segments_near(const SnapGeometry& geometry, Point point, double tolerance) {
  std::size_t count = 0;
  for (const SnapSegment& segment : geometry.segments) {
    if (near(segment, point, tolerance) && ++count > kSnapCrossingSegments) return true;
  }
  return false;
}

Point constrain_to_45_degrees(Point anchor, Point point) {
  const double radius = distance(anchor, point);
  const double angle = std::atan2(point.y - anchor.y, point.x - anchor.x);
  // Rounds to whole eighths of a turn: 50 degrees is 1.11 steps, becomes 1 and so 45 degrees, at
  // the same distance from the anchor.
  const double step = std::round(angle / (std::numbers::pi / 4));
  return {anchor.x + radius * std::cos(step * std::numbers::pi / 4),
          anchor.y + radius * std::sin(step * std::numbers::pi / 4)};
}

}  // namespace quirelet::measure
