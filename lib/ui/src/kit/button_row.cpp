#include "quirelet/ui/kit/button_row.hpp"

#include <imgui.h>

#include <string>

#include "quirelet/ui/kit/shared_widgets.hpp"

namespace quirelet::ui::kit {

int button_row(Ui& ui, std::span<const RowButton> buttons, float width, const Palette& palette) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  float right = start.x + width;
  int clicked = -1;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const std::string label(buttons[i].label);
    const float button_width = text_pill_button_width(ui, label);
    if (i > 0) right -= buttons[i].gap;
    ImGui::SetCursorScreenPos(ImVec2(right - button_width, start.y));
    WidgetOptions options;
    options.enabled = buttons[i].enabled;
    const Response r = buttons[i].draw != nullptr ? buttons[i].draw(ui, buttons[i].enabled, palette)
                                                  : dialog_button(ui, label, buttons[i].primary, palette, options);
    if (r.clicked) clicked = static_cast<int>(i);
    right -= button_width;
  }
  return clicked;
}

}  // namespace quirelet::ui::kit
