/*
 * Validates the geometry of a new comment and computes the rectangle that encloses it with its
 * strokes and decorations. comment_rect picks a branch by kind; the helpers check coordinates,
 * take bounds and widen them for line width, line endings or cloud bumps. A failed check returns
 * an "invalid ..." error, so a caller that gets a box may rely on finite extents having been
 * checked first. callout_attachment is separate because the leader line is needed again when the
 * comment's keys are written.
 */
#include "comment_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "object_store.hpp"
#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/builders.hpp"

namespace quirelet::annot {
namespace {

using detail::valid_coordinate;

bool valid_point(const Point& p) {
  return valid_coordinate(p.x) && valid_coordinate(p.y);
}

bool valid_points(std::span<const Point> points) {
  return std::all_of(points.begin(), points.end(), valid_point);
}

Box corners(const Point& a, const Point& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Box grown(const Box& box, double margin) {
  return {box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin};
}

std::unexpected<AnnotError> invalid(std::string_view detail) {
  return std::unexpected(AnnotError::message("invalid " + std::string(detail)));
}

// The box of two corners that must be at least `min_side` (or above 0 when `strict_zero`).
std::expected<Box, AnnotError> corner_rect(const Point& a, const Point& b, bool at_least_one, std::string_view detail) {
  if (!valid_point(a) || !valid_point(b)) return invalid(detail);
  const Box box = corners(a, b);
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  // With at_least_one both sides must measure 1 or more; without it a side of 0.5 passes and just
  // an empty box is refused.
  if (at_least_one ? (w < 1 || h < 1) : (w <= 0 || h <= 0)) return invalid(detail);
  return box;
}

std::expected<Box, AnnotError> quads_rect(const std::vector<Quad>& quads) {
  constexpr std::string_view detail = "text area (no quadrilaterals)";
  if (quads.empty()) return invalid(detail);
  std::vector<Point> points;
  for (const Quad& q : quads) {
    // A quad holds four corners as x, y pairs. The empty check above guarantees at least four
    // points, which the dereference of the bounds below relies on.
    for (std::size_t i = 0; i < 8; i += 2) {
      if (!valid_coordinate(q[i]) || !valid_coordinate(q[i + 1])) return invalid(detail);
      points.push_back({q[i], q[i + 1]});
    }
  }
  return *points_bounds(points, std::nullopt);
}

std::expected<Box, AnnotError> strokes_rect(const std::vector<Stroke>& strokes, double half_width) {
  constexpr std::string_view detail = "drawing (no points)";
  std::optional<Box> box;
  bool any = false;
  for (const Stroke& stroke : strokes) {
    if (!valid_points(stroke)) return invalid(detail);
    if (stroke.empty()) continue;
    any = true;
    // One or two points are measured directly. Longer strokes are measured along their smoothed
    // curves, because a curve can bulge outside the box of its own points.
    if (stroke.size() <= 2) {
      box = points_bounds(stroke, box);
    } else {
      box = curve_bounds(stroke.front(), ink_to_curves(stroke), std::nullopt, box);
    }
  }
  if (!any || !box) return invalid(detail);
  return grown(*box, half_width + 1);
}

double ending_room(LineEnding a, LineEnding b, double w) {
  // One ending is enough to claim the room, and it applies to the whole line: width 2 gives 12
  // units.
  return a != LineEnding::None || b != LineEnding::None ? 3 * w + 6 : 0;
}

}  // namespace

Point callout_attachment(const Box& box, const Point& knee) noexcept {
  // Left and right are tested before top and bottom, so a knee diagonally off a corner attaches to
  // the middle of a side edge. For a box from 0,0 to 100,40, a knee at -10,90 gives 0,20. A knee
  // inside the box falls through to the bottom edge.
  if (knee.x < box.x0) return {box.x0, (box.y0 + box.y1) / 2};
  if (knee.x > box.x1) return {box.x1, (box.y0 + box.y1) / 2};
  return {(box.x0 + box.x1) / 2, knee.y > box.y1 ? box.y1 : box.y0};
}

std::expected<Box, AnnotError> comment_rect(const NewComment& c) {
  // A negative width counts as 0, so it can't shrink the margins below.
  const double w = c.width > 0 ? c.width : 0;
  const double h = w / 2;
  return std::visit(
      [&](const auto& k) -> std::expected<Box, AnnotError> {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, StickyNote> || std::is_same_v<K, FileAttachment>) {
          if (!valid_point(k.position)) return invalid("position");
          // The position is the upper left corner of a 20 by 20 icon: 100,700 gives 100,680 to
          // 120,700.
          return Box{k.position.x, k.position.y - 20, k.position.x + 20, k.position.y};
        } else if constexpr (std::is_same_v<K, TextMarkup> || std::is_same_v<K, RedactionMark>) {
          return quads_rect(k.quads);
        } else if constexpr (std::is_same_v<K, PointStamp>) {
          return corner_rect(k.corner1, k.corner2, false, "rectangle (empty)");
        } else if constexpr (std::is_same_v<K, InsertedText>) {
          return corner_rect(k.corner1, k.corner2, true, "caret");
        } else if constexpr (std::is_same_v<K, Line>) {
          if (!valid_point(k.start) || !valid_point(k.end)) return invalid("line (too short)");
          if (!(std::hypot(k.end.x - k.start.x, k.end.y - k.start.y) >= 1)) return invalid("line (too short)");
          return grown(corners(k.start, k.end), h + ending_room(k.start_ending, k.end_ending, w) + 1);
        } else if constexpr (std::is_same_v<K, Drawing> || std::is_same_v<K, InkSignature>) {
          return strokes_rect(k.strokes, h);
        } else if constexpr (std::is_same_v<K, Polygon>) {
          constexpr std::string_view detail = "polygon (it needs three points)";
          if (k.points.size() < 3 || !valid_points(k.points)) return invalid(detail);
          const Box box = *points_bounds(k.points, std::nullopt);
          if (box.x1 - box.x0 < 1 || box.y1 - box.y0 < 1) return invalid(detail);
          // Room for bumps that reach outside the polygon. Width 2 adds 13.5, which with half the
          // width and the 1 unit of slack makes a margin of 15.5.
          const double cloud = k.cloud == 1 ? (1.5 * w + 6) * 1.5 : 0;
          return grown(box, h + 1 + cloud);
        } else if constexpr (std::is_same_v<K, ConnectedLines>) {
          constexpr std::string_view detail = "connected lines (they need two points)";
          if (k.points.size() < 2 || !valid_points(k.points)) return invalid(detail);
          const Box box = *points_bounds(k.points, std::nullopt);
          // The longer side alone must reach 1, so a perfectly horizontal or vertical line is
          // accepted, unlike a polygon.
          if (std::max(box.x1 - box.x0, box.y1 - box.y0) < 1) return invalid(detail);
          return grown(box, h + 1 + ending_room(k.start_ending, k.end_ending, w));
        } else if constexpr (std::is_same_v<K, Callout>) {
          const auto box = corner_rect(k.corner1, k.corner2, true, "callout");
          if (!box) return box;
          if (!valid_point(k.knee) || !valid_point(k.tip)) return invalid("callout");
          // The margin goes around the leader line alone, 14 units at width 2. The text box joins
          // the result unwidened, and the gap between the two rectangles later becomes /RD.
          const Box leader = grown(corners(k.knee, k.tip), h + 3 * w + 6 + 1);
          return Box{std::min(box->x0, leader.x0), std::min(box->y0, leader.y0), std::max(box->x1, leader.x1),
                     std::max(box->y1, leader.y1)};
        } else {
          return corner_rect(k.corner1, k.corner2, true, "rectangle (too small)");
        }
      },
      c.kind);
}

}  // namespace quirelet::annot
