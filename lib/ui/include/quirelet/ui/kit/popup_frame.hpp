#pragma once
// The frame of a popup drawn in a free-standing area: the theme's popup fill, its outline and
// corner radius, the window padding inside, and a soft shadow under it.
#include <imgui.h>

#include "quirelet/ui/kit/containers.hpp"

namespace quirelet::ui::kit {

[[nodiscard]] inline FrameStyle popup_frame_style(ImU32 shadow) {
  const ImGuiStyle& style = ImGui::GetStyle();
  return {.fill = ImGui::GetColorU32(ImGuiCol_PopupBg),
          .stroke = ImGui::GetColorU32(ImGuiCol_Border),
          .stroke_width = style.PopupBorderSize,
          .radius = style.PopupRounding,
          .inner_margin = style.WindowPadding.x,
          .shadow = {4, 16, shadow}};
}

}  // namespace quirelet::ui::kit
