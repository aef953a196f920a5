#pragma once
// Painting the target flash over the pages of a frame.
#include "page_view/page_tool.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::gui {

// The document's running flash, when its page is drawn in this frame: the first such frame
// starts its clock; while it fades the toolkit is asked for the next frame at once, and once
// it has faded it ends.
void paint_target_flash(const PageToolFrame& frame, ui::shell::Context& context);

}  // namespace quirelet::gui
