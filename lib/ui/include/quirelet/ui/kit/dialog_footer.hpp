#pragma once
// A dialog's closing row of buttons stays in view under the dialog's body, which scrolls when
// the dialog would not fit the window otherwise. The body draws its row where it ends, as
// usual; the row is set in the dialog's own window under the body's scrolling area.
#include <functional>
#include <span>

#include "quirelet/ui/kit/button_row.hpp"

struct ImGuiWindow;

namespace quirelet::ui::kit {

// What a modal frame tells the rows of its body: the dialog's window, the body's scrolling
// window inside it, and the height the rows took (kept for the next frame's fitting).
struct DialogFooter {
  ImGuiWindow* dialog = nullptr;
  ImGuiWindow* body = nullptr;
  float height = 0;
};

// A dialog's last row: like `button_row`, but inside a modal frame's body it is drawn under
// the body's scrolling area, within `width` points or the body's visible width if that is less.
// `leading`, when given, draws what opens the same row on its left (a button that does not close
// the dialog, say) before the buttons are laid from the right.
int dialog_end_row(Ui& ui, std::span<const RowButton> buttons, float width, const Palette& palette,
                   const std::function<void()>& leading = {});

}  // namespace quirelet::ui::kit
