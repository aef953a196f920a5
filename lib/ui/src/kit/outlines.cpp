#include "quirelet/ui/kit/outlines.hpp"

#include <algorithm>

namespace quirelet::ui::kit {
namespace {

// How far the stroke's middle line lies out from the shape's edge.
float middle_offset(float width, StrokeAt at) {
  switch (at) {
    case StrokeAt::Inside: return -width / 2;
    case StrokeAt::Outside: return width / 2;
    case StrokeAt::Centre: break;
  }
  return 0;
}

// The toolkit strokes a rectangle or a circle along a line half a point inside the one it is
// given; the shape handed to it is grown by that half point to put the line where it belongs.
constexpr float kToolkitInset = 0.5F;

}  // namespace

void stroke_rect(ImDrawList& list, ImVec2 min, ImVec2 max, ImU32 colour, float width, StrokeAt at, float rounding) {
  const float middle = middle_offset(width, at);
  const float grow = middle + kToolkitInset;
  list.AddRect({min.x - grow, min.y - grow}, {max.x + grow, max.y + grow}, colour, std::max(rounding + middle, 0.0F), 0,
               width);
}

void stroke_circle(ImDrawList& list, ImVec2 centre, float radius, ImU32 colour, float width, StrokeAt at) {
  const float line = radius + middle_offset(width, at);
  if (line <= 0) return;
  list.AddCircle(centre, line + kToolkitInset, colour, 0, width);
}

}  // namespace quirelet::ui::kit
