#include "popup_escape.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace quirelet::ui::kit {

void close_popup_on_escape() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.OpenPopupStack.Size == 0 || g.OpenPopupStack.back().Window != ImGui::GetCurrentWindow()) return;
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) ImGui::CloseCurrentPopup();
}

}  // namespace quirelet::ui::kit
