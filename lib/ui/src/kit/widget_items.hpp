#pragma once
// What every widget of the kit does after drawing its toolkit item: read the item's response
// and describe it as an accessibility node.
#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/kit/response.hpp"

namespace quirelet::ui::kit {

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

}  // namespace quirelet::ui::kit
