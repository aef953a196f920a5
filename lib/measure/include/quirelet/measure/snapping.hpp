#pragma once
// Moving a measurement vertex onto the drawing of a page: the nearest end, middle, crossing of
// two segments or, failing those, the nearest point of a segment.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "quirelet/measure/snap_geometry.hpp"

namespace quirelet::measure {

struct SnapOptions {
  bool endpoints = true;
  bool midpoints = true;
  bool intersections = true;
  bool paths = true;  // only when nothing else was found
};

enum class SnapKind : std::uint8_t { Endpoint = 0, Midpoint = 1, Intersection = 2, Path = 3 };

// "endpoint", "midpoint", "intersection" or "path"; a byte outside the four reads "endpoint".
[[nodiscard]] std::string_view snap_kind_name(SnapKind kind) noexcept;

struct SnapResult {
  Point point;
  double distance = 0;
  SnapKind kind = SnapKind::Endpoint;
};

// The crossing search looks at no more than this many segments near the point.
inline constexpr std::size_t kSnapCrossingSegments = 256;

// None when nothing lies within the tolerance (user units, 0 to 10000).
[[nodiscard]] std::expected<std::optional<SnapResult>, MeasureError> snap_point(const SnapGeometry& geometry,
                                                                                Point point, double tolerance,
                                                                                const SnapOptions& options);
// More than 256 segments come within the tolerance of the point.
[[nodiscard]] bool too_many_segments_near(const SnapGeometry& geometry, Point point, double tolerance);
// The point at the same distance from the anchor in the nearest multiple of 45 degrees.
[[nodiscard]] Point constrain_to_45_degrees(Point anchor, Point point);

}  // namespace quirelet::measure
