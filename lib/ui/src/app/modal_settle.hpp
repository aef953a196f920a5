#pragma once
// A dialog that sizes itself to its content settles over its first frames; the window draws only
// on input, so those frames are asked for.
#include <imgui.h>
#include <imgui_internal.h>

#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::gui {

inline void settle(ui::kit::Ui& ui) {
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->Appearing || window->AutoFitFramesX > 0 || window->AutoFitFramesY > 0) ui.context().request_repaint();
}

}  // namespace quirelet::gui
