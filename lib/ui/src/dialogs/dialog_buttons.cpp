#include "dialogs/dialog_buttons.hpp"

#include <imgui.h>

#include <vector>

#include "comments/comments_text.hpp"
#include "quirelet/ui/kit/dialog_footer.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {

void body_heading(ui::kit::Ui& ui, std::string_view english) {
  {
    const FontScope heading(ui, ui::kSemiboldFamily, 18);
    ui::kit::label(ui, ui::tr(english));
  }
  ImGui::Dummy(ImVec2(0, 8));
}

int dialog_button_row(ui::kit::Ui& ui, std::span<const RowButton> buttons, float width, const ui::Palette& palette) {
  std::vector<ui::kit::RowButton> row;
  row.reserve(buttons.size());
  for (const RowButton& b : buttons) row.push_back({.label = b.label, .primary = b.primary, .enabled = b.enabled});
  return ui::kit::dialog_end_row(ui, row, width, palette);
}

ConfirmAnswer confirm_row(ui::kit::Ui& ui, std::string_view confirm, bool enabled, float width,
                          const ui::Palette& palette) {
  const RowButton buttons[] = {{confirm, true, enabled}, {ui::tr("Cancel"), false, true}};
  const int clicked = dialog_button_row(ui, buttons, width, palette);
  return {clicked == 0, clicked == 1};
}

}  // namespace quirelet::gui
