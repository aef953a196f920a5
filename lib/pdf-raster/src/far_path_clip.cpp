#include "far_path_clip.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace quirelet::pdf_raster {

namespace {

namespace el = pdf_interpret::path_el;
using pdf_interpret::Path;
using pdf_interpret::Point;
using pdf_interpret::Rect;

// Deep enough to bring a curve across the whole safe range down to the flatness below.
constexpr int kMaxSplits = 48;
constexpr double kFlatness = 0.05;  // pixels

using Cubic = std::array<Point, 4>;

// One subpath in device space: its start and its segments, each a line (to a point) or a cubic
// (from the previous end); quadratic curves are raised to cubics.
struct Subpath {
  Point start;
  std::vector<std::variant<Point, Cubic>> segments;
  bool closed = false;
};

bool inside(const Point& p, const Rect& w) noexcept {
  return p.x >= w.x0 && p.x <= w.x1 && p.y >= w.y0 && p.y <= w.y1;
}

Point mid(const Point& a, const Point& b) noexcept {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

std::vector<Subpath> device_subpaths(const Path& path, const pdf_interpret::Matrix& m) {
  std::vector<Subpath> subpaths;
  Point start;
  Point current;
  bool open = false;
  const auto device = [&](const Point& p) { return pdf_interpret::transform_point(m, p); };
  const auto segment_from_current = [&] {
    if (open) return;
    subpaths.push_back({current, {}, false});
    open = true;
  };
  for (const auto& element : path) {
    if (const auto* move = std::get_if<el::MoveTo>(&element)) {
      start = current = device(move->p);
      subpaths.push_back({current, {}, false});
      open = true;
    } else if (const auto* line = std::get_if<el::LineTo>(&element)) {
      segment_from_current();
      current = device(line->p);
      subpaths.back().segments.emplace_back(current);
    } else if (const auto* quad = std::get_if<el::QuadTo>(&element)) {
      segment_from_current();
      const Point control = device(quad->p1);
      const Point end = device(quad->p2);
      // The same curve as a cubic: its controls two thirds of the way to the quadratic's.
      subpaths.back().segments.emplace_back(
          Cubic{current,
                {current.x + 2 * (control.x - current.x) / 3, current.y + 2 * (control.y - current.y) / 3},
                {end.x + 2 * (control.x - end.x) / 3, end.y + 2 * (control.y - end.y) / 3},
                end});
      current = end;
    } else if (const auto* curve = std::get_if<el::CurveTo>(&element)) {
      segment_from_current();
      const Point end = device(curve->p3);
      subpaths.back().segments.emplace_back(Cubic{current, device(curve->p1), device(curve->p2), end});
      current = end;
    } else {
      // A close ends the subpath; a segment after it starts again from the subpath's start.
      if (open) subpaths.back().closed = true;
      open = false;
      current = start;
    }
  }
  return subpaths;
}

bool wholly_inside(const Subpath& subpath, const Rect& w) {
  if (!inside(subpath.start, w)) return false;
  return std::ranges::all_of(subpath.segments, [&](const auto& segment) {
    if (const auto* to = std::get_if<Point>(&segment)) return inside(*to, w);
    const Cubic& c = std::get<Cubic>(segment);
    return inside(c[1], w) && inside(c[2], w) && inside(c[3], w);
  });
}

// The subpath as it was, in device space.
void add_as_is(const Subpath& subpath, Path& out) {
  out.emplace_back(el::MoveTo{subpath.start});
  for (const auto& segment : subpath.segments) {
    if (const auto* to = std::get_if<Point>(&segment)) {
      out.emplace_back(el::LineTo{*to});
    } else {
      const Cubic& c = std::get<Cubic>(segment);
      out.emplace_back(el::CurveTo{c[1], c[2], c[3]});
    }
  }
  if (subpath.closed) out.emplace_back(el::ClosePath{});
}

// All four points beyond one side of the window.
bool beyond_one_side(const Cubic& c, const Rect& w) noexcept {
  const auto all = [&](auto&& outside) { return std::ranges::all_of(c, outside); };
  return all([&](const Point& p) { return p.x < w.x0; }) || all([&](const Point& p) { return p.x > w.x1; }) ||
         all([&](const Point& p) { return p.y < w.y0; }) || all([&](const Point& p) { return p.y > w.y1; });
}

// The control points lie within the flatness of the chord.
bool flat(const Cubic& c) noexcept {
  const double dx = c[3].x - c[0].x;
  const double dy = c[3].y - c[0].y;
  const double length = std::hypot(dx, dy);
  const auto off = [&](const Point& p) {
    if (length == 0) return std::hypot(p.x - c[0].x, p.y - c[0].y);
    return std::abs((p.x - c[0].x) * dy - (p.y - c[0].y) * dx) / length;
  };
  return off(c[1]) <= kFlatness && off(c[2]) <= kFlatness;
}

// The cubic as lines into `out` (its end points; the start is already there). A piece wholly
// beyond one side of the window becomes its chord, which lies beyond that side too: it changes
// no winding number inside the window, and a stroke of it reaches the window no more than the
// curve's would, as long as the window leaves room for the stroke's width.
void add_flattened(const Cubic& c, const Rect& w, int depth, std::vector<Point>& out) {
  if (depth >= kMaxSplits || beyond_one_side(c, w) || flat(c)) {
    out.push_back(c[3]);
    return;
  }
  const Point ab = mid(c[0], c[1]);
  const Point bc = mid(c[1], c[2]);
  const Point cd = mid(c[2], c[3]);
  const Point abc = mid(ab, bc);
  const Point bcd = mid(bc, cd);
  const Point middle = mid(abc, bcd);
  add_flattened({c[0], ab, abc, middle}, w, depth + 1, out);
  add_flattened({middle, bcd, cd, c[3]}, w, depth + 1, out);
}

std::vector<Point> polyline(const Subpath& subpath, const Rect& w) {
  std::vector<Point> points{subpath.start};
  for (const auto& segment : subpath.segments) {
    if (const auto* to = std::get_if<Point>(&segment)) {
      points.push_back(*to);
    } else {
      add_flattened(std::get<Cubic>(segment), w, 0, points);
    }
  }
  return points;
}

// One closed polygon cut to the side of a line where `in` holds; `cross` gives the point where
// an edge from a point on one side to one on the other meets the line.
template <typename In, typename Cross>
std::vector<Point> cut(const std::vector<Point>& polygon, In&& in, Cross&& cross) {
  std::vector<Point> out;
  if (polygon.empty()) return out;
  Point previous = polygon.back();
  bool previous_in = in(previous);
  for (const Point& p : polygon) {
    const bool p_in = in(p);
    if (p_in != previous_in) out.push_back(cross(previous, p));
    if (p_in) out.push_back(p);
    previous = p;
    previous_in = p_in;
  }
  return out;
}

// Where the edge a-b meets x = `x` (a and b on either side of it), and the same for y.
Point at_x(const Point& a, const Point& b, double x) noexcept {
  return {x, a.y + (b.y - a.y) * ((x - a.x) / (b.x - a.x))};
}
Point at_y(const Point& a, const Point& b, double y) noexcept {
  return {a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y)), y};
}

// Cut to each side of the window in turn; each cut keeps the winding number of every point on
// its side, since what it removes and the stretch of the line it puts in their place form loops
// on the other side.
std::vector<Point> cut_to_window(std::vector<Point> polygon, const Rect& w) {
  polygon =
      cut(polygon, [&](const Point& p) { return p.x >= w.x0; }, [&](Point a, Point b) { return at_x(a, b, w.x0); });
  polygon =
      cut(polygon, [&](const Point& p) { return p.x <= w.x1; }, [&](Point a, Point b) { return at_x(a, b, w.x1); });
  polygon =
      cut(polygon, [&](const Point& p) { return p.y >= w.y0; }, [&](Point a, Point b) { return at_y(a, b, w.y0); });
  return cut(polygon, [&](const Point& p) { return p.y <= w.y1; }, [&](Point a, Point b) { return at_y(a, b, w.y1); });
}

// The part of the segment a-b inside the window as parameters 0 <= t0 <= t1 <= 1, or none.
std::optional<std::array<double, 2>> segment_inside(const Point& a, const Point& b, const Rect& w) noexcept {
  double t0 = 0;
  double t1 = 1;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  // Each side as p * t <= q.
  const std::array<std::array<double, 2>, 4> sides{
      {{-dx, a.x - w.x0}, {dx, w.x1 - a.x}, {-dy, a.y - w.y0}, {dy, w.y1 - a.y}}};
  for (const auto& [p, q] : sides) {
    if (p == 0) {
      if (q < 0) return std::nullopt;
      continue;
    }
    const double t = q / p;
    if (p < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return std::nullopt;
  }
  return std::array<double, 2>{t0, t1};
}

// Every subpath of `path` in device space: one wholly inside the window as it was, the others
// through `cut_one`.
template <typename CutOne>
Path clip_subpaths(const Path& path, const pdf_interpret::Matrix& m, const Rect& window, CutOne&& cut_one) {
  Path out;
  for (const Subpath& subpath : device_subpaths(path, m)) {
    if (wholly_inside(subpath, window)) {
      add_as_is(subpath, out);
    } else {
      cut_one(subpath, out);
    }
  }
  return out;
}

void add_closed_polygon(const std::vector<Point>& points, Path& out) {
  if (points.size() < 3) return;
  out.emplace_back(el::MoveTo{points.front()});
  for (std::size_t i = 1; i < points.size(); ++i) out.emplace_back(el::LineTo{points[i]});
  out.emplace_back(el::ClosePath{});
}

}  // namespace

bool beyond_safe_range(const Rect& bounds) noexcept {
  if (bounds.x0 > bounds.x1) return false;
  const double farthest =
      std::max({std::abs(bounds.x0), std::abs(bounds.x1), std::abs(bounds.y0), std::abs(bounds.y1)});
  return !(farthest <= kSafeDeviceCoordinate);
}

Path clip_far_fill(const Path& path, const pdf_interpret::Matrix& m, const Rect& window) {
  return clip_subpaths(path, m, window, [&](const Subpath& subpath, Path& out) {
    add_closed_polygon(cut_to_window(polyline(subpath, window), window), out);
  });
}

Path clip_far_stroke(const Path& path, const pdf_interpret::Matrix& m, const Rect& window) {
  return clip_subpaths(path, m, window, [&](const Subpath& subpath, Path& out) {
    std::vector<Point> points = polyline(subpath, window);
    if (subpath.closed) {
      // Begun at a point outside, so that no cut falls where two of its segments join.
      const auto outside = std::ranges::find_if(points, [&](const Point& p) { return !inside(p, window); });
      if (outside == points.end()) {
        add_closed_polygon(points, out);
        return;
      }
      std::rotate(points.begin(), outside, points.end());
      points.push_back(points.front());
    }
    // Each stretch inside the window becomes a subpath of its own; where one ends and the next
    // begins lies on the window's edge, as far from the target as the stroke reaches.
    bool open = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const Point& a = points[i - 1];
      const Point& b = points[i];
      const auto part = segment_inside(a, b, window);
      if (!part) {
        open = false;
        continue;
      }
      const auto [t0, t1] = *part;
      const auto at = [&](double t) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
      if (!open || t0 > 0) out.emplace_back(el::MoveTo{at(t0)});
      out.emplace_back(el::LineTo{t1 < 1 ? at(t1) : b});
      open = t1 >= 1;
    }
  });
}

}  // namespace quirelet::pdf_raster
