#include "dialogs/dialog_buttons.hpp"

#include <imgui.h>

#include "quirelet/ui/kit/choice_widgets.hpp"

namespace quirelet::gui {

int dialog_button_row(ui::kit::Ui& ui, std::span<const RowButton> buttons, float width, const ui::Palette& palette) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  float right = start.x + width;
  int clicked = -1;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const std::string label(buttons[i].label);
    const float button_width = ImGui::CalcTextSize(label.c_str()).x + 26;
    if (i > 0) right -= buttons[i].gap;
    ImGui::SetCursorScreenPos(ImVec2(right - button_width, start.y));
    ui::kit::WidgetOptions options;
    options.enabled = buttons[i].enabled;
    if (ui::kit::pill_button(ui, label, buttons[i].primary, palette, options).clicked) {
      clicked = static_cast<int>(i);
    }
    right -= button_width;
  }
  return clicked;
}

ConfirmAnswer confirm_row(ui::kit::Ui& ui, std::string_view confirm, bool enabled, float width,
                          const ui::Palette& palette) {
  const RowButton buttons[] = {{confirm, true, enabled}, {"Cancel", false, true}};
  const int clicked = dialog_button_row(ui, buttons, width, palette);
  return {clicked == 0, clicked == 1};
}

}  // namespace quirelet::gui
