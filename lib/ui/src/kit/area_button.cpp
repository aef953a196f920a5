#include "quirelet/ui/kit/area_button.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "quirelet/ui/kit/guards.hpp"
#include "widget_items.hpp"

namespace quirelet::ui::kit {
namespace {

Response finish(Ui& ui, std::uint64_t id, bool clicked, bool semantic, std::string_view name, bool enabled) {
  Response r;
  r.id = id;
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  r.rect = {min.x, min.y, max.x, max.y};
  r.hovered = item_hovered_in_its_window(ImGuiHoveredFlags_AllowWhenOverlapped);
  r.double_clicked = enabled && r.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  r.secondary_clicked = ImGui::IsItemClicked(ImGuiMouseButton_Right);
  r.clicked = (clicked || semantic) && enabled;
  AccessNode node;
  node.id = id;
  node.role = Role::Button;
  node.label = std::string(name);
  node.bounds = r.rect;
  node.disabled = !enabled;
  node.clickable = true;
  ui.registry().add(std::move(node));
  return r;
}

}  // namespace

Response area_button(Ui& ui, std::string_view id, std::string_view name, ImVec2 size, const AreaOptions& options) {
  const std::string toolkit(id);
  const std::uint64_t item = ImGui::GetID(toolkit.c_str());
  const bool semantic = ui.take_click(item);
  bool clicked = false;
  {
    DisabledGuard disabled(!options.enabled);
    clicked = ImGui::InvisibleButton(toolkit.c_str(), ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
    if (options.allow_overlap) ImGui::SetItemAllowOverlap();
  }
  return finish(ui, item, clicked, semantic, name, options.enabled);
}

Response named_button(Ui& ui, std::string_view text, std::string_view name, const WidgetOptions& options) {
  std::string toolkit(text);
  toolkit += "##" + (options.id.empty() ? std::string(name) : options.id);
  const std::uint64_t item = ImGui::GetID(toolkit.c_str());
  const bool semantic = ui.take_click(item);
  bool clicked = false;
  {
    DisabledGuard disabled(!options.enabled);
    clicked = ImGui::Button(toolkit.c_str());
  }
  return finish(ui, item, clicked, semantic, name, options.enabled);
}

}  // namespace quirelet::ui::kit
