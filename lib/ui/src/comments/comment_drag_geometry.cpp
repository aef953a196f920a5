/*
 * Works out where a comment's eight resize handles lie, which one the pointer hits, and what box a
 * drag gives. A handle is a pair of signs: -1 stands for the x0 or y0 side, 1 for x1 or y1, and 0
 * for an axis it leaves alone. Nothing is stored here; each result follows from the arguments.
 */
#include "comments/comment_drag_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace quirelet::gui {

// Runs round the box from the x0, y0 corner, corners at even places. Points and hits share these
// indices.
std::array<ResizeHandle, 8> comment_handle_sides() {
  return {{{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}};
}

std::array<std::array<float, 2>, 8> comment_handle_points(const ViewRect& g) {
  const float mx = (g.x0 + g.x1) / 2;
  const float my = (g.y0 + g.y1) / 2;
  std::array<std::array<float, 2>, 8> out{};
  const auto sides = comment_handle_sides();
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = {sides[i].x < 0 ? g.x0 : sides[i].x > 0 ? g.x1 : mx, sides[i].y < 0 ? g.y0 : sides[i].y > 0 ? g.y1 : my};
  }
  return out;
}

std::optional<ResizeHandle> comment_handle_hit(const ViewRect& box, float x, float y) {
  const auto points = comment_handle_points(box);
  const auto sides = comment_handle_sides();
  // The first handle in the fixed order wins, so a tiny comment's corners take precedence over
  // its edge midpoints.
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (std::hypot(x - points[i][0], y - points[i][1]) <= kHandleHitRadius) return sides[i];
  }
  return std::nullopt;
}

ViewRect resized_box(const ViewRect& box, ResizeHandle sides, float dx, float dy, std::optional<float> aspect) {
  // Only a corner keeps a ratio: an edge handle moves its own edge, whatever the box holds.
  const bool usable = aspect && std::isfinite(*aspect) && *aspect > 0 && sides.x != 0 && sides.y != 0;
  ViewRect r = box;
  if (!usable) {
    if (sides.x > 0) r.x1 += dx;
    if (sides.x < 0) r.x0 += dx;
    if (sides.y > 0) r.y1 += dy;
    if (sides.y < 0) r.y0 += dy;
  } else {
    const float ratio = *aspect;
    const float by_width = box.width() + static_cast<float>(sides.x) * dx;
    const float by_height = ratio * (box.height() + static_cast<float>(sides.y) * dy);
    // The larger demand wins. For a 100 by 50 box with ratio 2, dragging the x1, y1 corner by (20,
    // 0) compares 120 with 100 and gives 120 by 60. The last two terms keep both sides at least
    // kMinResizeSide.
    const float width = std::max({by_width, by_height, kMinResizeSide, kMinResizeSide * ratio});
    const float height = width / ratio;
    // The corner opposite the handle stays.
    if (sides.x > 0) {
      r.x1 = r.x0 + width;
    } else {
      r.x0 = r.x1 - width;
    }
    if (sides.y > 0) {
      r.y1 = r.y0 + height;
    } else {
      r.y0 = r.y1 - height;
    }
  }
  // An edge dragged past its opposite swaps the two: x from 10 to 50 with x1 moved by -60 becomes
  // -10 to 10.
  return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}

// Offsets count from the press, so `box` must be the box before the drag, not the previous result.
ViewRect comment_box_now(const ViewRect& box, const CommentDrag& drag, float x, float y) {
  const float dx = x - drag.press[0];
  const float dy = y - drag.press[1];
  if (drag.mode == CommentDrag::Mode::Moving) return {box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy};
  return resized_box(box, drag.sides, dx, dy, drag.aspect);
}

}  // namespace quirelet::gui
