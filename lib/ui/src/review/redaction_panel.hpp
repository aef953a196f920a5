#pragma once
// The redaction tool's page of the tools panel ends with a button that applies the marks.
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

// The primary "Redact all" button, drawn disabled while the document has no redaction mark;
// true when it was clicked.
[[nodiscard]] bool redact_all_button(ui::kit::Ui& ui, const ui::Palette& palette, bool enabled);

}  // namespace quirelet::gui
