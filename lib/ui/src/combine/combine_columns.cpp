#include "combine/combine_columns.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace quirelet::gui {
namespace {

// Name, pages, size, modified, warnings.
constexpr std::array<float, 5> kMinimumWidths = {120, 110, 60, 80, 100};
// How far an edge's grip reaches into the header cell before it, so that a press just inside
// the cell's end still takes the edge.
constexpr float kEdgeOverlap = 1;

}  // namespace

float combine_column_minimum(CombineColumn column) noexcept {
  return kMinimumWidths[static_cast<std::size_t>(column)];
}

std::array<float, 5> combine_default_widths(float available, float spacing) noexcept {
  // The handle column and the gap after each of the six columns take their part first; Pages,
  // Size and Modified keep their own widths, and Name and Warnings share what is left.
  const float room = available - kCombineHandleWidth - 6 * spacing;
  const float shared = std::max(room - (170 + 84 + 110), 260.0F);
  return {std::max(0.55F * shared, 140.0F), 170, 84, 110, std::max(0.45F * shared, 120.0F)};
}

std::array<float, 5> combine_column_widths(const CombineScreen& screen, float available) {
  std::array<float, 5> widths =
      screen.columns.widths.value_or(combine_default_widths(available, ImGui::GetStyle().ItemSpacing.x));
  for (const CombineColumn column : kCombineColumns) {
    float& w = widths[static_cast<std::size_t>(column)];
    w = std::max(w, combine_column_minimum(column));
  }
  return widths;
}

CombineColumnPlaces combine_column_places(const CombineColumnOrder& order, const std::array<float, 5>& widths,
                                          float spacing) noexcept {
  CombineColumnPlaces places;
  float x = kCombineHandleWidth + spacing;
  for (const CombineColumn column : order) {
    places.starts[static_cast<std::size_t>(column)] = x;
    x += widths[static_cast<std::size_t>(column)] + spacing;
  }
  places.end = x;
  return places;
}

void combine_column_edges(CombineScreen& screen, const std::array<float, 5>& shown, float left, float top,
                          float height) {
  std::array<float, 5> widths = shown;
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  const ImGuiIO& io = ImGui::GetIO();
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const CombineColumnPlaces places = combine_column_places(screen.columns.order, widths, spacing);
  for (const CombineColumn column : screen.columns.order) {
    const auto index = static_cast<std::size_t>(column);
    // The edge is the gap after the column's header cell, so that a press on a title still
    // sorts or moves the column.
    ImGui::SetCursorScreenPos(ImVec2(left + places.starts[index] + widths[index] - kEdgeOverlap, top));
    const std::string id = "##column-edge" + std::to_string(index);
    ImGui::InvisibleButton(id.c_str(), ImVec2(spacing + kEdgeOverlap, height));
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
    if (ImGui::IsItemActivated()) screen.resizing = std::pair{column, widths[index]};
    if (ImGui::IsItemActive() && screen.resizing && screen.resizing->first == column) {
      const float dragged = screen.resizing->second + io.MousePos.x - io.MouseClickedPos[0].x;
      widths[index] = std::max(dragged, combine_column_minimum(column));
      // Once the user's width differs from the one shown, the columns stop following the window.
      if (std::abs(widths[index] - shown[index]) > 0.5F) screen.columns.widths = widths;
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
