/*
 * Collects the pieces of one path and hands them to the page's geometry when the path is painted.
 * Straight pieces are stored directly, while curves are halved until they are flat enough and
 * stored as chords. The caller must set segment_room and point_room before adding, since every
 * addition is measured against them. Running out of room sets truncated, which paint_into passes
 * on to the geometry.
 */
#include "snap_collector.hpp"

#include <algorithm>
#include <cmath>

namespace quirelet::measure::detail {
namespace {

constexpr double kFlatness = 0.2;
// Bounds the recursion, so one curve yields at most 2^12 = 4096 chords.
constexpr unsigned kMaxHalvings = 12;
constexpr double kShortest = 1e-9;

bool usable(Point a, Point b) {
  return within_geometry_limits(a) && within_geometry_limits(b) && std::hypot(b.x - a.x, b.y - a.y) > kShortest;
}

Point middle(Point a, Point b) {
  return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

// Distance from p to the chord a-b, the projection clamped to the chord's ends.
double chord_distance(Point p, Point a, Point b) {
  const double rx = b.x - a.x;
  const double ry = b.y - a.y;
  const double length = rx * rx + ry * ry;
  // This length is squared, so 1e-18 stands for a chord of 1e-9. A curve that ends where it starts
  // has such a chord, and the division below would fail.
  if (length < 1e-18) return std::hypot(p.x - a.x, p.y - a.y);
  // For a = (0, 0), b = (10, 0) and p = (13, 4), t is 1.3, clamped to 1, and the distance is 5.
  const double t = std::clamp(((p.x - a.x) * rx + (p.y - a.y) * ry) / length, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * rx), p.y - (a.y + t * ry));
}

// Appends at most what keeps `to` within `limit` items; true when something had to stay out.
template <class T>
bool append_within(std::vector<T>& to, const std::vector<T>& from, std::size_t limit) {
  // The sizes are unsigned, so a vector already past the limit must not reach the subtraction.
  const std::size_t room = to.size() < limit ? limit - to.size() : 0;
  const std::size_t taken = std::min(room, from.size());
  to.insert(to.end(), from.begin(), from.begin() + static_cast<std::ptrdiff_t>(taken));
  return taken < from.size();
}

}  // namespace

void PathCollector::clear() {
  segments.clear();
  endpoints.clear();
  midpoints.clear();
  truncated = false;
}

void PathCollector::add_segment(Point a, Point b) {
  if (segments.size() >= segment_room) {
    truncated = true;
    return;
  }
  if (!usable(a, b)) return;
  segments.push_back({a, b});
  // The three points go in together or not at all, which keeps two endpoints for each midpoint.
  // paint_into relies on that ratio. The segment stays even when its points do not fit.
  if (point_count() + 3 <= point_room) {
    endpoints.push_back(a);
    endpoints.push_back(b);
    midpoints.push_back(middle(a, b));
  } else {
    truncated = true;
  }
}

void PathCollector::add_curve(Point p0, Point c1, Point c2, Point p3) {
  const std::size_t before = segments.size();
  flatten(p0, c1, c2, p3, 0);
  // A curve that left no chord gets no snap points either.
  if (segments.size() == before) return;
  if (point_count() + 3 <= point_room) {
    endpoints.push_back(p0);
    endpoints.push_back(p3);
    midpoints.push_back({(p0.x + 3 * c1.x + 3 * c2.x + p3.x) / 8, (p0.y + 3 * c1.y + 3 * c2.y + p3.y) / 8});
  } else {
    truncated = true;
  }
}

void PathCollector::flatten(Point p0, Point c1, Point c2, Point p3, unsigned depth) {
  if (segments.size() >= segment_room) {
    truncated = true;
    return;
  }
  if (depth < kMaxHalvings) {
    const double off = std::max(chord_distance(c1, p0, p3), chord_distance(c2, p0, p3));
    // The curve never strays further from the chord than its control points do, so off bounds the
    // error. The negated test makes a NaN count as not flat.
    if (!(off <= kFlatness)) {
      // de Casteljau at t = 1/2.
      const Point p01 = middle(p0, c1);
      const Point p12 = middle(c1, c2);
      const Point p23 = middle(c2, p3);
      const Point p012 = middle(p01, p12);
      const Point p123 = middle(p12, p23);
      const Point split = middle(p012, p123);
      flatten(p0, p01, p012, split, depth + 1);
      flatten(split, p123, p23, p3, depth + 1);
      return;
    }
  }
  add_chord(p0, p3);
}

void PathCollector::add_chord(Point a, Point b) {
  if (segments.size() >= segment_room) {
    truncated = true;
    return;
  }
  if (usable(a, b)) segments.push_back({a, b});
}

// A form painted while this path was pending may have used part of the room the path counted
// on, so the page's limits are applied once more here.
void PathCollector::paint_into(SnapGeometry& geometry) {
  bool cut = append_within(geometry.segments, segments, kSnapMaxSegments);
  const std::size_t points = geometry.endpoints.size() + geometry.midpoints.size();
  const std::size_t point_room = points < kSnapMaxPoints ? kSnapMaxPoints - points : 0;
  // Each midpoint needs room for itself and two endpoints. With room for 8 points and 5 midpoints
  // waiting, 2 midpoints and 4 endpoints go in.
  const std::size_t middles = std::min(midpoints.size(), point_room / 3);
  const std::size_t ends = std::min(endpoints.size(), 2 * middles);
  cut = cut || ends < endpoints.size() || middles < midpoints.size();
  geometry.endpoints.insert(geometry.endpoints.end(), endpoints.begin(),
                            endpoints.begin() + static_cast<std::ptrdiff_t>(ends));
  geometry.midpoints.insert(geometry.midpoints.end(), midpoints.begin(),
                            midpoints.begin() + static_cast<std::ptrdiff_t>(middles));
  geometry.truncated = geometry.truncated || truncated || cut;
  // Also resets truncated, so a cut in this path is not charged to the next one.
  clear();
}

}  // namespace quirelet::measure::detail
