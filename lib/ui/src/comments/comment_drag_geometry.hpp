#pragma once
// Moving and resizing a comment on screen: its eight handles, which one the pointer is over, and
// the box a move or a handle drag gives, so that the outline follows the pointer and the edit
// made when the button is released matches what was shown. View coordinates (y downward).
#include <array>
#include <cstdint>
#include <optional>

#include "page_view/page_layout.hpp"

namespace quirelet::gui {

// The sides a handle moves: x −1 left, +1 right; y −1 top, +1 bottom; 0 neither.
struct ResizeHandle {
  std::int8_t x = 0;
  std::int8_t y = 0;
  friend bool operator==(const ResizeHandle&, const ResizeHandle&) = default;
};

inline constexpr float kHandleGrow = 2;       // the outline and painted handles lie this far outside the box
inline constexpr float kHandleRadius = 4.5F;  // as painted
inline constexpr float kHandleHitRadius = 7;
inline constexpr float kMinResizeSide = 4;
inline constexpr float kMinMove = 2;

// The corners and edge midpoints of a box: top-left, top, top-right, right, bottom-right, bottom,
// bottom-left, left.
[[nodiscard]] std::array<std::array<float, 2>, 8> comment_handle_points(const ViewRect& box);
[[nodiscard]] std::array<ResizeHandle, 8> comment_handle_sides();

// The first handle of `box` itself (not the grown box the handles are painted on), in the order
// above, within kHandleHitRadius of the point, or none.
[[nodiscard]] std::optional<ResizeHandle> comment_handle_hit(const ViewRect& box, float x, float y);

// The box after dragging the handle on `sides` by (dx, dy). Without a usable aspect ratio (none,
// or not a positive finite number) the grabbed edges move. With one, a corner handle keeps the
// opposite corner and the size follows the larger change; an edge handle keeps the opposite
// edge and centres the other axis; either way at least 4 points, the ratio kept. Corners
// ordered.
[[nodiscard]] ViewRect resized_box(const ViewRect& box, ResizeHandle sides, float dx, float dy,
                                   std::optional<float> aspect);

// A move or a resize under way.
struct CommentDrag {
  enum class Mode : std::uint8_t { Moving, Resizing };
  Mode mode = Mode::Moving;
  std::uint64_t page = 0;
  std::uint64_t index = 0;  // the annotation's index on its page
  std::array<float, 2> press{};
  ResizeHandle sides;
  std::optional<float> aspect;
};

// Where the dragged comment's box is now with the pointer at (x, y).
[[nodiscard]] ViewRect comment_box_now(const ViewRect& box, const CommentDrag& drag, float x, float y);

}  // namespace quirelet::gui
