#include "dialogs/dialog_buttons.hpp"

#include <vector>

#include "quirelet/ui/kit/dialog_footer.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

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
