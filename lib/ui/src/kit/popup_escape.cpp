#include "popup_escape.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace quirelet::ui::kit {

bool close_popup_on_escape() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.OpenPopupStack.Size == 0 || g.OpenPopupStack.back().Window != ImGui::GetCurrentWindow()) return false;
  if (!ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return false;
  // Only this one: the toolkit's own closing of a submenu takes the menus it came from too.
  ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
  return true;
}

}  // namespace quirelet::ui::kit
