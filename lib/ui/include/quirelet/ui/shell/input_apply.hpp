#pragma once
// Feeding events into Dear ImGui 1.86, whose input is state (pointer position, buttons and keys
// held) rather than events: two transitions of one button or key in a frame would cancel out,
// so a frame takes events only up to the second transition of the same button or key and the
// rest waits for the next frame ("trickling").
#include <cstdint>
#include <vector>

#include "quirelet/ui/shell/input.hpp"

struct ImGuiIO;

namespace quirelet::ui::shell {

struct AppliedInput {
  InputBatch rest;                           // events left for the next frame
  std::vector<std::uint64_t> access_clicks;  // accessibility clicks of this frame
};

// `held` are the modifiers of keys the user physically holds; an event's own modifiers apply
// for its frame only.
AppliedInput apply_input(InputBatch events, ImGuiIO& io, const Modifiers& held);

}  // namespace quirelet::ui::shell
