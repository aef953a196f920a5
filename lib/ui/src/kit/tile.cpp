/*
 * Senses hovering, clicks and drags over a rectangle that the caller has already placed, without
 * painting anything or taking layout space. Pointer presses and clicks queued for take_click end
 * up in the same Response, and the registry gets a node for the tile.
 */
#include "quirelet/ui/kit/tile.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "quirelet/ui/kit/guards.hpp"

namespace quirelet::ui::kit {

Response tile(Ui& ui, std::string_view id, std::string_view label, const Bounds& rect, const TileOptions& options) {
  const std::string key(id);
  const ImGuiID toolkit_id = ImGui::GetID(key.c_str());
  const ImRect box(ImVec2(static_cast<float>(rect.x0), static_cast<float>(rect.y0)),
                   ImVec2(static_cast<float>(rect.x1), static_cast<float>(rect.y1)));
  Response r;
  r.id = toolkit_id;
  r.rect = rect;
  // take_click is called first, so a queued click for a disabled tile is used up as well.
  const bool semantic = ui.take_click(toolkit_id) && options.enabled;
  // A tile clipped out of view skips the pointer part, but it still answers a queued click and
  // still gets its node.
  if (ImGui::ItemAdd(box, toolkit_id)) {
    bool hovered = false;
    bool held = false;
    const auto flags = static_cast<ImGuiButtonFlags>(ImGuiButtonFlags_PressedOnClickRelease) |
                       static_cast<ImGuiButtonFlags>(ImGuiButtonFlags_MouseButtonLeft) |
                       static_cast<ImGuiButtonFlags>(ImGuiButtonFlags_MouseButtonRight) |
                       static_cast<ImGuiButtonFlags>(ImGuiButtonFlags_PressedOnDoubleClick);
    bool pressed = false;
    {
      DisabledGuard disabled(!options.enabled);
      pressed = ImGui::ButtonBehavior(box, toolkit_id, &hovered, &held, flags);
    }
    r.hovered = hovered;
    const bool right = pressed && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
    r.secondary_clicked = right;
    r.double_clicked = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    // A press that completes a double click is not also reported as a plain click in that frame.
    r.clicked = pressed && !right && !r.double_clicked;
    const bool active = ImGui::IsItemActive();
    r.dragged = options.draggable && active && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
  }
  r.clicked = r.clicked || semantic;
  AccessNode node;
  node.id = toolkit_id;
  node.role = options.selected ? Role::ListBoxOption : Role::Button;
  node.label = std::string(label);
  node.bounds = rect;
  node.disabled = !options.enabled;
  node.clickable = true;
  node.selected = options.selected;
  ui.registry().add(std::move(node));
  return r;
}

}  // namespace quirelet::ui::kit
