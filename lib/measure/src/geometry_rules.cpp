// The vertex rules of measurements, shared by reading and creating them.
#include <cmath>

#include "quirelet/measure/records.hpp"

namespace quirelet::measure {
namespace {

constexpr std::size_t kMaxPoints = 2048;
constexpr double kMinStep = 1e-6;

MeasureError fail(const char* text) {
  return MeasureError::message(text);
}

double distance(Point a, Point b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Whether edges i and j of the closed boundary cross or touch; parallel edges never count.
bool edges_cross(std::span<const Point> p, std::size_t i, std::size_t j) {
  const std::size_t n = p.size();
  const Point d1{p[(i + 1) % n].x - p[i].x, p[(i + 1) % n].y - p[i].y};
  const Point d2{p[(j + 1) % n].x - p[j].x, p[(j + 1) % n].y - p[j].y};
  const Point w{p[j].x - p[i].x, p[j].y - p[i].y};
  const double cross = d1.x * d2.y - d1.y * d2.x;
  if (!std::isfinite(cross) || std::abs(cross) < 1e-12) return false;
  const double t = (w.x * d2.y - w.y * d2.x) / cross;
  const double u = (w.x * d1.y - w.y * d1.x) / cross;
  return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

bool boundary_crosses_itself(std::span<const Point> points) {
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // the closing edge shares the first vertex
      if (edges_cross(points, i, j)) return true;
    }
  }
  return false;
}

}  // namespace

std::expected<void, MeasureError> validate_measurement_geometry(MeasureKind kind, std::span<const Point> points) {
  if (points.size() > kMaxPoints) return std::unexpected(fail(kGeometryMessage));
  for (const Point& point : points) {
    if (!within_geometry_limits(point)) return std::unexpected(fail(kGeometryMessage));
  }
  std::span<const Point> kept = points;
  switch (kind) {
    case MeasureKind::Distance:
      if (points.size() != 2) return std::unexpected(fail("distance needs exactly two points"));
      break;
    case MeasureKind::Perimeter:
      if (points.size() < 2) return std::unexpected(fail("perimeter needs at least two points"));
      break;
    case MeasureKind::Area:
      if (points.size() < 3) return std::unexpected(fail("area needs at least three points"));
      // A closing repeat of the first vertex is how many drawings store a polygon.
      if (points.size() >= 4 && distance(points.back(), points.front()) < kMinStep)
        kept = points.first(points.size() - 1);
      break;
  }
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
    if (distance(kept[i], kept[i + 1]) < kMinStep) {
      return std::unexpected(fail("adjacent measurement vertices must be distinct"));
    }
  }
  if (kind == MeasureKind::Area && boundary_crosses_itself(kept)) {
    return std::unexpected(fail("area boundary must not intersect itself"));
  }
  return {};
}

}  // namespace quirelet::measure
