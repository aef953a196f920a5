/*
 * Draws a pop-up menu in two steps: `open_popup_menu` marks it open, and the scope begins it and
 * opens its accessibility container, in which entries are then drawn. The destructor closes the
 * container before the pop-up, and does neither if the pop-up was not open.
 */
#include "quirelet/ui/kit/popup_menu.hpp"

#include <imgui.h>

#include <string>

#include "popup_escape.hpp"

namespace quirelet::ui::kit {

void open_popup_menu(std::string_view id) {
  const std::string key(id);
  // The id is hashed with the current id stack, so the scope must be created at the same level.
  ImGui::OpenPopup(key.c_str());
}

PopupMenuScope::PopupMenuScope(Ui& ui, std::string_view id, std::string_view label) : ui_(ui) {
  const std::string key(id);
  open_ = ImGui::BeginPopup(key.c_str());
  if (!open_) return;
  close_popup_on_escape();
  AccessNode node;
  node.id = ImGui::GetID("##menu");
  node.role = Role::GenericContainer;
  node.label = std::string(label);
  const ImVec2 min = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  node.bounds = Bounds{min.x, min.y, min.x + size.x, min.y + size.y};
  ui_.registry().open_container(std::move(node));
}

PopupMenuScope::~PopupMenuScope() {
  if (!open_) return;
  ui_.registry().close_container();
  ImGui::EndPopup();
}

bool menu_entry(Ui& ui, std::string_view label, bool enabled) {
  const std::string text(label);
  const std::uint64_t id = ImGui::GetID(text.c_str());
  const bool semantic = ui.take_click(id) && enabled;
  bool chosen = false;
  {
    DisabledGuard disabled(!enabled);
    chosen = ImGui::Selectable(text.c_str(), false);
  }
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  AccessNode node;
  node.id = id;
  node.role = Role::Button;
  node.label = text;
  node.bounds = Bounds{min.x, min.y, max.x, max.y};
  node.disabled = !enabled;
  node.clickable = true;
  ui.registry().add(std::move(node));
  // A pointer click on a selectable closes the pop-up by itself; an accessibility click does not
  // pass through it.
  if (semantic) {
    chosen = true;
    ImGui::CloseCurrentPopup();
  }
  return chosen && enabled;
}

}  // namespace quirelet::ui::kit
