#pragma once
// Feeding events into Dear ImGui 1.86, whose input is state (pointer position, buttons and keys
// held) rather than events: two transitions of one button or key in a frame would cancel out,
// so a frame takes events only up to the second transition of the same button or key and the
// rest waits for the next frame ("trickling"). Events that move the keyboard focus (a Tab
// press, a pointer press) end their frame too: what follows them belongs to wherever the focus
// lands, which the toolkit only knows a frame or two later.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "quirelet/ui/shell/input.hpp"

struct ImGuiIO;

namespace quirelet::ui::shell {

struct AppliedInput {
  InputBatch rest;                           // events left for the next frame
  std::vector<std::uint64_t> access_clicks;  // accessibility clicks of this frame
  std::vector<float> wheel_turns;            // each wheel event's vertical turn, in lines, in order
  std::vector<KeyPress> key_presses;         // each key that went down, in order
  Modifiers keys_held;                       // the modifier keys down after the events taken
  // Keys the keyboard's repeat lets go of only to press them again in the next frame: held
  // all along for whoever asks whether the key is down.
  std::vector<int> repeating_keys;
};

// How many leading events of `events` one frame takes, given the buttons and keys `io` holds.
[[nodiscard]] std::size_t frame_share(const InputBatch& events, const ImGuiIO& io);

// How many leading events of `events` a frame takes while input waits for the keyboard focus to
// land: only keys let go. The toolkit counts how long a key is held in frame time, so a key whose
// release waited through one slow frame would repeat as if a hand kept it down; a Tab doing so
// moves the focus on again, and on again, while everything typed after it waits.
[[nodiscard]] std::size_t held_share(const InputBatch& events);

// Whether the toolkit is still moving the keyboard focus (a Tab or a focus request waits for
// the frame that resolves it, or an item waits to be activated): keys and text fed meanwhile
// would reach the item being left, or one that drops them as it becomes active.
[[nodiscard]] bool focus_moving();

// `keys_held` are the modifier keys down before `events`, which follow their events in order:
// a burst read halfway through a Shift is not yet shifted where it was read up to, and a Tab
// before that Shift does not go back. `held` are further modifiers held for the frame (those of
// a synthetic press); an event's own modifiers apply for its frame only.
AppliedInput apply_input(InputBatch events, ImGuiIO& io, const Modifiers& held, const Modifiers& keys_held = {});

// Either set of modifiers held.
[[nodiscard]] Modifiers either(const Modifiers& a, const Modifiers& b);

// Synthetic input says which modifiers a pointer press carries, not which keys are down in the
// frames after it. A hand that Ctrl-clicks or Shift-drags keeps the modifier down until it lets
// the button go, and a widget may well look at the modifiers in a frame between press and
// release: so the modifiers of a synthetic press stay held until every button is up again.
class PressModifiers {
 public:
  // Notes a synthetic batch; the modifiers held while this frame handles it.
  [[nodiscard]] Modifiers follow(const InputBatch& batch);

 private:
  Modifiers held_;
  std::uint8_t buttons_down_ = 0;  // one bit per pointer button
};

}  // namespace quirelet::ui::shell
