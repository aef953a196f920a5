#pragma once
// A row of text pill buttons laid out from the right edge, as dialogs and prompts end: the first
// button given is the rightmost, usually the accented default.
#include <span>
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::ui::kit {

struct RowButton {
  std::string_view label;
  bool primary = false;
  bool enabled = true;
  // Space between this button and the one to its right.
  float gap = 8;
  // A named button of the dialogs that draws itself (its label must be the one it shows);
  // without it the button is a plain `dialog_button` with `label`.
  Response (*draw)(Ui& ui, bool enabled, const Palette& palette) = nullptr;
};

// Draws the buttons right to left on one line ending `width` points from the line start; gives
// the index of the button clicked, or -1.
int button_row(Ui& ui, std::span<const RowButton> buttons, float width, const Palette& palette);

}  // namespace quirelet::ui::kit
