#include "combine/combine_columns.hpp"

#include <algorithm>
#include <string>

namespace quirelet::gui {
namespace {

// Name, pages, size, modified, warnings.
constexpr std::array<float, 5> kDefaultWidths = {300, 80, 100, 160, 220};
constexpr std::array<float, 5> kMinimumWidths = {120, 110, 60, 80, 100};
// The part of the gap after a header cell that takes the pointer.
constexpr float kEdgeGrab = 6;
constexpr float kHeaderGap = 4;

}  // namespace

float combine_column_minimum(CombineColumn column) noexcept {
  return kMinimumWidths[static_cast<std::size_t>(column)];
}

std::array<float, 5> combine_column_widths(const CombineScreen& screen) {
  std::array<float, 5> widths = screen.widths.value_or(kDefaultWidths);
  for (const CombineColumn column : kCombineColumns) {
    float& w = widths[static_cast<std::size_t>(column)];
    w = std::max(w, combine_column_minimum(column));
  }
  return widths;
}

void combine_column_edges(CombineScreen& screen, float left, float top, float height) {
  std::array<float, 5> widths = combine_column_widths(screen);
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  const ImGuiIO& io = ImGui::GetIO();
  float x = left;
  for (const CombineColumn column : screen.columns) {
    const auto index = static_cast<std::size_t>(column);
    x += widths[index];
    // The edge lies in the gap the header cell leaves before the next column, so that a press
    // on a title still sorts or moves the column.
    ImGui::SetCursorScreenPos(ImVec2(x - kHeaderGap, top));
    const std::string id = "##column-edge" + std::to_string(index);
    ImGui::InvisibleButton(id.c_str(), ImVec2(kEdgeGrab, height));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (ImGui::IsItemActivated()) screen.resizing = std::pair{column, widths[index]};
    if (ImGui::IsItemActive() && screen.resizing && screen.resizing->first == column) {
      const float dragged = screen.resizing->second + io.MousePos.x - io.MouseClickedPos[0].x;
      widths[index] = std::max(dragged, combine_column_minimum(column));
      if (widths[index] != combine_column_widths(screen)[index]) screen.widths = widths;
    }
    if (ImGui::IsItemDeactivated()) screen.resizing.reset();
  }
  ImGui::SetCursorScreenPos(cursor);
}

void draw_drag_grip(ImDrawList& list, ImVec2 centre, ImU32 colour) {
  for (const float dx : {-2.5F, 2.5F}) {
    for (const float dy : {-5.0F, 0.0F, 5.0F}) list.AddCircleFilled(ImVec2(centre.x + dx, centre.y + dy), 1.4F, colour);
  }
}

}  // namespace quirelet::gui
