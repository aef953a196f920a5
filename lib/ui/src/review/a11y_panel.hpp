#pragma once
// The Accessibility Checker side panel: the last check of the active document as an issue list
// grouped by category. It folds and explains rows itself and leaves every other request in the
// area's action slot for the window to carry out after the panels are drawn.
#include <cstdint>

#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "review/a11y_state.hpp"

namespace quirelet::gui {

void accessibility_panel(ui::kit::Ui& ui, const ui::Palette& palette, A11yState& area, std::uint64_t active_document);

}  // namespace quirelet::gui
