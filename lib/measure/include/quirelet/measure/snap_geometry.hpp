#pragma once
// The drawing of a page that measurement vertices snap to: every painted straight segment
// (curves flattened) with the segments' end and middle points, in default user space. The walk
// over the content and its forms is bounded in bytes, walks, depth, segments and points.
#include <cstdint>
#include <expected>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/measure/scale.hpp"

namespace quirelet::measure {

struct SnapSegment {
  Point start;
  Point end;
  friend bool operator==(const SnapSegment&, const SnapSegment&) = default;
};

struct SnapGeometry {
  std::vector<SnapSegment> segments;  // drawing order
  std::vector<Point> endpoints;       // both ends of every segment and curve, repeated per segment
  std::vector<Point> midpoints;       // middle of every segment, parametric middle of every curve
  std::uint64_t undecodable_streams = 0;
  bool truncated = false;  // a limit cut the walk short
};

// Limits of one page's walk.
inline constexpr std::uint64_t kSnapMaxContentBytes = 16777216;
inline constexpr std::uint64_t kSnapMaxWalks = 4096;
inline constexpr unsigned kSnapMaxDepth = 31;
inline constexpr std::size_t kSnapMaxSavedStates = 256;
inline constexpr std::size_t kSnapMaxSegments = 20000;
inline constexpr std::size_t kSnapMaxPoints = 40000;

// "measurement page does not exist" past the last page; nothing else fails. A page without
// /Contents gives empty geometry.
[[nodiscard]] std::expected<SnapGeometry, MeasureError> collect_snap_geometry(const cos::CosDocument& document,
                                                                              std::uint64_t page);

}  // namespace quirelet::measure
