#pragma once
// The Print dialog's panel of a printer's own settings, as its driver lists them.
#include "page_dialogs/print_rules.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

// Draws the panel `width` points wide while it is asked for and the printer's options are
// known; its choices go into the state's driver options.
void printer_properties_panel(ui::kit::Ui& ui, PrintDialogState& state, const ui::Palette& palette, float width);

}  // namespace quirelet::gui
