#pragma once
// What every widget of the kit does after drawing its toolkit item: read the item's response
// and describe it as an accessibility node.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/response.hpp"

namespace quirelet::ui::kit {

// Whether the pointer is on the last item, with `flags`, and in the item's own window. The
// toolkit's overlap allowance also lets an item be hovered through another window in front of
// it; a dialog's backdrop is such a window, and what lies under it must not show hover texts or
// take double clicks.
inline bool item_hovered_in_its_window(ImGuiHoveredFlags flags) {
  return ImGui::IsItemHovered(flags) && GImGui->HoveredWindow == ImGui::GetCurrentWindow();
}

inline Response item_response(std::uint64_t id) {
  Response r;
  r.id = id;
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  r.rect = {min.x, min.y, max.x, max.y};
  r.hovered = ImGui::IsItemHovered();
  r.double_clicked = r.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  r.secondary_clicked = ImGui::IsItemClicked(ImGuiMouseButton_Right);
  r.drag_started = ImGui::IsItemActivated();
  r.dragged = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
  r.drag_stopped = ImGui::IsItemDeactivated();
  return r;
}

inline AccessNode node_for(const Response& r, Role role, std::string_view label, bool enabled, bool clickable) {
  AccessNode node;
  node.id = r.id;
  node.role = role;
  node.label = std::string(label);
  node.bounds = r.rect;
  node.disabled = !enabled;
  node.clickable = clickable;
  return node;
}

// The edge of a box the user types or ticks in. Frames elsewhere have no outline and an input's
// fill matches the panel in the light theme, so without its own edge such a box is invisible.
class InputEdge {
 public:
  InputEdge()
      : width_(ImGuiStyleVar_FrameBorderSize, 1.0F),
        color_(ImGuiCol_Border, ImGui::GetColorU32(ImGuiCol_TextDisabled)) {}

 private:
  StyleVarGuard width_;
  StyleColorGuard color_;
};

}  // namespace quirelet::ui::kit
