#include "page_view/middle_pan.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

namespace quirelet::gui {
namespace {

// Whether a press at `at` lands on `window`'s view, its far edges included. The toolkit counts a
// window's right and bottom edges out, so the pointer's window on them is the neighbour they touch:
// a panel there lies beside the view (on its layer), while a popup, menu or dialog lies over it.
bool press_lands_on_view(const ImGuiWindow* window, ImVec2 at) {
  ImRect area = window->InnerRect;
  area.ClipWithFull(window->ClipRect);
  if (at.x < area.Min.x || at.y < area.Min.y || at.x > area.Max.x || at.y > area.Max.y) return false;
  if (ImGui::IsWindowHovered()) return true;
  if (at.x < area.Max.x && at.y < area.Max.y) return false;
  const ImGuiWindow* hovered = GImGui->HoveredWindow;
  return hovered == nullptr || hovered->RootWindow == window->RootWindow ||
         (hovered->RootWindow->Flags & ImGuiWindowFlags_NoBringToFrontOnFocus) != 0;
}

}  // namespace

PanInput pan_input_of_frame(int button, bool window_focused) {
  const ImGuiIO& io = ImGui::GetIO();
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  PanInput input;
  if (io.MouseClicked[button])
    input.press = std::array<float, 2>{io.MouseClickedPos[button].x, io.MouseClickedPos[button].y};
  input.released = io.MouseReleased[button];
  input.down = io.MouseDown[button];
  if (ImGui::IsMousePosValid()) input.pointer = std::array<float, 2>{io.MousePos.x, io.MousePos.y};
  input.window_focused = window_focused;
  input.keyboard_taken = io.WantTextInput;
  // On the view's own layer: no menu, popup or window lies over the press.
  input.press_on_view = input.press && press_lands_on_view(window, ImVec2((*input.press)[0], (*input.press)[1]));
  return input;
}

std::array<float, 2> pan_with_middle_button(MiddlePanState& state, const PanInput& input) {
  const bool usable = input.pointer && std::isfinite((*input.pointer)[0]) && std::isfinite((*input.pointer)[1]);
  const bool press = input.press && std::isfinite((*input.press)[0]) && std::isfinite((*input.press)[1]);
  state.middle_button_pan = press || input.released || state.active || input.down;
  if (!input.window_focused) {
    state.active = false;
    state.last = {0, 0};
    return {0, 0};
  }
  if (press && !state.active && !input.keyboard_taken && input.press_on_view) {
    state.active = true;
    state.last = *input.press;
  }
  if (!state.active || !usable) return {0, 0};
  state.active = input.down;
  std::array<float, 2> delta{(*input.pointer)[0] - state.last[0], (*input.pointer)[1] - state.last[1]};
  state.last = *input.pointer;
  if (!std::isfinite(delta[0]) || !std::isfinite(delta[1])) return {0, 0};
  return delta;
}

void show_pan_cursor(const MiddlePanState& state, ui::shell::Context& context) {
  if (state.active) context.set_cursor(ui::shell::CursorShape::Grabbing);
}

}  // namespace quirelet::gui
