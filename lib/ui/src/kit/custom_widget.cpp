/*
 * Turns a rectangle into a working widget: it reserves the space, reads the pointer, registers an
 * accessibility node and returns the response. Painting is left to the caller, which can use the
 * returned rectangle.
 */
#include "quirelet/ui/kit/custom_widget.hpp"

#include <imgui_internal.h>

#include <cmath>
#include <string>

namespace quirelet::ui::kit {

Response custom_widget(Ui& ui, const CustomWidget& widget) {
  const std::string key(widget.id);
  const ImGuiID id = ImGui::GetID(key.c_str());
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 min = widget.at.value_or(window->DC.CursorPos);
  const ImRect rect(min, ImVec2(min.x + widget.size.x, min.y + widget.size.y));
  // A widget placed with at leaves the layout cursor alone, so it takes no room in the flow.
  if (!widget.at) ImGui::ItemSize(widget.size);
  const bool added = ImGui::ItemAdd(rect, id);
  // Kept independent of added, so a click taken from ui counts even when the rectangle is clipped
  // away.
  const bool semantic = ui.take_click(id) && widget.enabled && widget.clickable;
  bool hovered = false;
  bool held = false;
  bool pressed = false;
  if (added && widget.enabled && widget.clickable) {
    pressed = ImGui::ButtonBehavior(rect, id, &hovered, &held, ImGuiButtonFlags_MouseButtonLeft);
  } else if (added) {
    hovered = ImGui::ItemHoverable(rect, id);
  }
  Response r;
  r.id = id;
  r.rect = {rect.Min.x, rect.Min.y, rect.Max.x, rect.Max.y};
  r.hovered = hovered;
  r.clicked = pressed || semantic;
  r.double_clicked =
      hovered && widget.enabled && widget.clickable && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  r.secondary_clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  AccessNode node;
  node.id = id;
  node.role = widget.role;
  node.label = std::string(widget.label);
  node.value = widget.value;
  node.bounds = r.rect;
  // reported_enabled changes just what the node says; input still follows enabled.
  node.disabled = !widget.reported_enabled.value_or(widget.enabled);
  node.clickable = widget.clickable;
  node.selected = widget.selected;
  ui.registry().add(std::move(node));
  return r;
}

// Alpha alone is scaled: 200 at 0.5 becomes 100.
Rgba scaled(Rgba c, float factor) {
  return {c.r, c.g, c.b, static_cast<std::uint8_t>(std::lround(static_cast<float>(c.a) * factor))};
}

}  // namespace quirelet::ui::kit
