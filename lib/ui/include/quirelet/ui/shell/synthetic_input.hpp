#pragma once
// The batches a person's gesture is made of, one event per batch, so the window sees a press
// and its release in different frames and a drag as moves between them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/ui/shell/input.hpp"

namespace quirelet::ui::shell {

[[nodiscard]] std::vector<InputBatch> move_batches(float x, float y);
[[nodiscard]] std::vector<InputBatch> click_batches(float x, float y, PointerButton button);
// Moves from `from` to `to` in `steps` equal parts between the press and the release; the
// modifiers come with the press and stay held until the release (the window keeps them held
// while the button is down). Without `release` the button stays down at `to`, so what a gesture
// shows half-way can be looked at; the next click lets it go.
[[nodiscard]] std::vector<InputBatch> drag_batches(std::array<float, 2> from, std::array<float, 2> to, int steps,
                                                   PointerButton button, Modifiers modifiers, bool release = true);
// A key tapped (pressed, then released in the next frame), or only pressed and held down, or
// only let go again, as a hand that holds the space bar while it moves the pointer.
enum class KeyStroke : std::uint8_t { Tap, Press, Release };
[[nodiscard]] std::vector<InputBatch> key_batches(int key, Modifiers modifiers, KeyStroke stroke = KeyStroke::Tap);
[[nodiscard]] std::vector<InputBatch> type_batches(std::string text);
[[nodiscard]] std::vector<InputBatch> access_click_batches(std::uint64_t node);

}  // namespace quirelet::ui::shell
