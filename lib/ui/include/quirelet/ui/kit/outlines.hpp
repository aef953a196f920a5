#pragma once
// Outlines of rectangles and circles with the stroke where the drawing asks for it: inside the
// shape, centred on its edge, or outside it.
#include <imgui.h>

namespace quirelet::ui::kit {

enum class StrokeAt { Inside, Centre, Outside };

// `rounding` is the corner radius of the rectangle itself; the stroke's corners follow it.
void stroke_rect(ImDrawList& list, ImVec2 min, ImVec2 max, ImU32 colour, float width, StrokeAt at, float rounding = 0);
void stroke_circle(ImDrawList& list, ImVec2 centre, float radius, ImU32 colour, float width, StrokeAt at);

}  // namespace quirelet::ui::kit
