#include "quirelet/ui/kit/spacing.hpp"

#include <imgui.h>

namespace quirelet::ui::kit {

// Moving the cursor also extends the window's content to it, so a space that ends a body still
// counts in the body's height.
void space_between(float points) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points - ImGui::GetStyle().ItemSpacing.y);
}

void space_before_end_row(float points) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points - 2 * ImGui::GetStyle().ItemSpacing.y);
}

}  // namespace quirelet::ui::kit
