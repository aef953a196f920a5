#pragma once
// Moving the content by dragging with the middle mouse button.
#include <array>
#include <optional>

#include "page_view/view_state.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::gui {

// The frame's middle-button input as the toolkit reports it.
struct PanInput {
  std::optional<std::array<float, 2>> press;  // where the button went down this frame
  bool released = false;
  bool down = false;
  std::optional<std::array<float, 2>> pointer;
  bool window_focused = true;
  bool keyboard_taken = false;  // a text field holds the keyboard
  bool press_on_view = false;   // the press landed inside the view, on its own layer
};

// The frame's input for a pan with toolkit button `button` (2 the middle one) over the current
// toolkit window, whose inner rectangle is the view, in a window that has the focus or not.
[[nodiscard]] PanInput pan_input_of_frame(int button, bool window_focused);

// Keeps the pan state and returns how far the content follows the pointer this frame.
[[nodiscard]] std::array<float, 2> pan_with_middle_button(MiddlePanState& state, const PanInput& input);

// While a pan is under way the pointer is the closed hand; otherwise it is left as it is.
void show_pan_cursor(const MiddlePanState& state, ui::shell::Context& context);

}  // namespace quirelet::gui
