#include "quirelet/ui/shell/input_apply.hpp"

#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace quirelet::ui::shell {
namespace {

int button_index(PointerButton button) {
  switch (button) {
    case PointerButton::Primary: return 0;
    case PointerButton::Secondary: return 1;
    case PointerButton::Middle: return 2;
  }
  return 0;
}

void set_modifiers(ImGuiIO& io, const Modifiers& held, const Modifiers& event) {
  io.KeyAlt = held.alt || event.alt;
  io.KeyCtrl = held.ctrl || event.ctrl || event.command;
  io.KeyShift = held.shift || event.shift;
  io.KeySuper = held.mac_cmd || event.mac_cmd;
}

}  // namespace

Modifiers either(const Modifiers& a, const Modifiers& b) {
  return {a.alt || b.alt, a.ctrl || b.ctrl, a.shift || b.shift, a.mac_cmd || b.mac_cmd, a.command || b.command};
}

Modifiers PressModifiers::follow(const InputBatch& batch) {
  Modifiers frame = held_;
  for (const InputEvent& event : batch) {
    const auto* button = std::get_if<PointerButtonEvent>(&event);
    if (button == nullptr) continue;
    const auto bit = static_cast<std::uint8_t>(1U << button_index(button->button));
    if (button->pressed) {
      held_ = button->modifiers;
      buttons_down_ |= bit;
      frame = either(frame, held_);
    } else {
      buttons_down_ &= static_cast<std::uint8_t>(~bit);
    }
  }
  if (buttons_down_ == 0) held_ = {};
  return frame;
}

AppliedInput apply_input(InputBatch events, ImGuiIO& io, const Modifiers& held) {
  AppliedInput applied;
  set_modifiers(io, held, {});
  // Buttons (0..2) and keys (3 + code) that changed in this frame.
  std::vector<int> changed;
  auto transition = [&changed](int slot) {
    if (std::ranges::find(changed, slot) != changed.end()) return false;
    changed.push_back(slot);
    return true;
  };
  for (auto it = events.begin(); it != events.end(); ++it) {
    bool stop = false;
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, PointerMoved>) {
            io.MousePos = ImVec2(e.x, e.y);
          } else if constexpr (std::is_same_v<E, PointerButtonEvent>) {
            const int index = button_index(e.button);
            if (io.MouseDown[index] != e.pressed && !transition(index)) {
              stop = true;
              return;
            }
            io.MousePos = ImVec2(e.x, e.y);
            io.MouseDown[index] = e.pressed;
            set_modifiers(io, held, e.modifiers);
          } else if constexpr (std::is_same_v<E, KeyEvent>) {
            if (e.key < 0 || e.key >= static_cast<int>(std::size(io.KeysDown))) return;
            if (io.KeysDown[e.key] != e.pressed && !transition(3 + e.key)) {
              stop = true;
              return;
            }
            io.KeysDown[e.key] = e.pressed;
            set_modifiers(io, held, e.modifiers);
          } else if constexpr (std::is_same_v<E, TextEvent>) {
            io.AddInputCharactersUTF8(e.text.c_str());
          } else if constexpr (std::is_same_v<E, WheelEvent>) {
            io.MouseWheelH += e.dx;
            io.MouseWheel += e.dy;
            set_modifiers(io, held, e.modifiers);
          } else {
            applied.access_clicks.push_back(e.target);
          }
        },
        *it);
    if (stop) {
      applied.rest.assign(std::make_move_iterator(it), std::make_move_iterator(events.end()));
      break;
    }
  }
  return applied;
}

}  // namespace quirelet::ui::shell
