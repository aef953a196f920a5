/*
 * Feeds queued input events into Dear ImGui's io one frame's share at a time. ImGui reads only the
 * state left when a frame begins, so a press and its release written together would cancel out.
 * frame_share therefore finds where the batch must be cut, and apply_input writes the leading part
 * and returns the rest for a later frame. The modifier flags combine what the caller passes as
 * held, the modifier keys seen going down and what an event itself carries.
 */
#include "quirelet/ui/shell/input_apply.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <functional>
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

// All four flags are rebuilt on each call, so a modifier missing from both arguments is cleared.
// An event's command counts as Ctrl.
void set_modifiers(ImGuiIO& io, const Modifiers& held, const Modifiers& event) {
  io.KeyAlt = held.alt || event.alt;
  io.KeyCtrl = held.ctrl || event.ctrl || event.command;
  io.KeyShift = held.shift || event.shift;
  io.KeySuper = held.mac_cmd || event.mac_cmd;
}

// A modifier key's own event says whether it is down from now on.
void note_modifier_key(Modifiers& held, const KeyEvent& key) {
  switch (key.key) {
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL: held.ctrl = key.pressed; break;
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT: held.shift = key.pressed; break;
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT: held.alt = key.pressed; break;
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER: held.mac_cmd = key.pressed; break;
    default: break;
  }
}

}  // namespace

Modifiers either(const Modifiers& a, const Modifiers& b) {
  return {a.alt || b.alt, a.ctrl || b.ctrl, a.shift || b.shift, a.mac_cmd || b.mac_cmd, a.command || b.command};
}

// Returns the modifiers carried over from earlier batches joined with those of each press in this
// one. The carry is dropped only after the loop, once no button is down, so a Shift click pressed
// and released within one batch still returns Shift.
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

// Plays the events on copies of the io state and returns how many leading ones fit in this frame.
// The first event is always accepted, so a batch that is not empty makes progress on each call.
std::size_t frame_share(const InputBatch& events, const ImGuiIO& io) {
  std::array<bool, sizeof ImGuiIO::MouseDown / sizeof(bool)> buttons{};
  std::ranges::copy(io.MouseDown, buttons.begin());
  std::array<bool, sizeof ImGuiIO::KeysDown / sizeof(bool)> keys{};
  std::ranges::copy(io.KeysDown, keys.begin());
  // Buttons (0..2) and keys (3 + code) that changed in this frame.
  std::vector<int> changed;
  // A button or key may change state once per frame. If key 65 is up, its press takes slot 68 and
  // a release after it is refused, giving a share that ends before the release.
  auto transition = [&changed](int slot) {
    if (std::ranges::find(changed, slot) != changed.end()) return false;
    changed.push_back(slot);
    return true;
  };
  const int tab = io.KeyMap[ImGuiKey_Tab];
  // A drag whose moves and release come in one batch: the moves get a frame with the button
  // still down, or the toolkit sees a click and the drag's consumers see nothing at all.
  bool moved_while_down = false;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (std::holds_alternative<PointerMoved>(events[i])) {
      moved_while_down = moved_while_down || std::ranges::any_of(buttons, std::identity{});
    } else if (const auto* button = std::get_if<PointerButtonEvent>(&events[i])) {
      const auto index = static_cast<std::size_t>(button_index(button->button));
      // The flag starts false on each call, so a release held back here passes when it leads the
      // next batch.
      if (!button->pressed && buttons[index] && moved_while_down) return i;
      if (buttons[index] != button->pressed && !transition(static_cast<int>(index))) return i;
      buttons[index] = button->pressed;
      // A press closes the frame, so its release always falls in a later one.
      if (button->pressed) return i + 1;
    } else if (const auto* key = std::get_if<KeyEvent>(&events[i])) {
      // Codes outside the array, such as GLFW_KEY_UNKNOWN (-1), stay in the share; apply_input
      // skips them too.
      if (key->key < 0 || static_cast<std::size_t>(key->key) >= keys.size()) continue;
      const auto code = static_cast<std::size_t>(key->key);
      if (keys[code] != key->pressed && !transition(3 + key->key)) return i;
      keys[code] = key->pressed;
      // Events behind a Tab press wait until ImGui has had a frame to handle it.
      if (key->pressed && key->key == tab) return i + 1;
    }
  }
  return events.size();
}

// Counts the key releases at the front of the batch. The search stops at the first event that is
// anything else, so release, release, press gives 2.
std::size_t held_share(const InputBatch& events) {
  const auto released = std::ranges::find_if(events, [](const InputEvent& e) {
    const auto* key = std::get_if<KeyEvent>(&e);
    return key == nullptr || key->pressed;
  });
  return static_cast<std::size_t>(released - events.begin());
}

bool focus_moving() {
  // The fields read here belong to ImGui's internal header, which may change between its versions.
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (g == nullptr) return false;
  return g->NavMoveSubmitted || g->NavMoveForwardToNextFrame || g->NavNextActivateId != 0;
}

AppliedInput apply_input(InputBatch events, ImGuiIO& io, const Modifiers& held, const Modifiers& keys_held) {
  AppliedInput applied;
  applied.keys_held = keys_held;
  set_modifiers(io, either(held, keys_held), {});
  // Has to run before any event is written, since it compares them with the buttons and keys the
  // last frame left in io.
  const std::size_t share = frame_share(events, io);
  // The tail is moved out before resize cuts it off.
  applied.rest.assign(std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(share)),
                      std::make_move_iterator(events.end()));
  events.resize(share);
  for (const InputEvent& event : events) {
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, PointerMoved>) {
            io.MousePos = ImVec2(e.x, e.y);
          } else if constexpr (std::is_same_v<E, PointerButtonEvent>) {
            io.MousePos = ImVec2(e.x, e.y);
            io.MouseDown[button_index(e.button)] = e.pressed;
            set_modifiers(io, either(held, applied.keys_held), e.modifiers);
          } else if constexpr (std::is_same_v<E, KeyEvent>) {
            if (e.key < 0 || e.key >= static_cast<int>(std::size(io.KeysDown))) return;
            io.KeysDown[e.key] = e.pressed;
            if (!e.pressed && e.repeat) applied.repeating_keys.push_back(e.key);
            note_modifier_key(applied.keys_held, e);
            const Modifiers held_now = either(held, applied.keys_held);
            set_modifiers(io, held_now, e.modifiers);
            // Each press keeps the modifiers of its own moment, as io holds only the latest. With
            // Ctrl already down, C down and Ctrl up can share one frame.
            if (e.pressed) applied.key_presses.push_back({e.key, either(held_now, e.modifiers)});
          } else if constexpr (std::is_same_v<E, TextEvent>) {
            io.AddInputCharactersUTF8(e.text.c_str());
          } else if constexpr (std::is_same_v<E, WheelEvent>) {
            io.MouseWheelH += e.dx;
            io.MouseWheel += e.dy;
            // io sums the turns of a frame, while this list keeps each one.
            applied.wheel_turns.push_back(e.dy);
            set_modifiers(io, either(held, applied.keys_held), e.modifiers);
          } else {
            applied.access_clicks.push_back(e.target);
          }
        },
        event);
  }
  return applied;
}

}  // namespace quirelet::ui::shell
