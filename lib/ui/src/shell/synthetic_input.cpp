/*
 * Builds pointer, key, text and accessibility input as lists of batches holding one event each. A
 * consumer that takes one batch per frame therefore sees a press and its release in separate
 * frames. Nothing is queued here; the caller passes the list on.
 */
#include "quirelet/ui/shell/synthetic_input.hpp"

#include <utility>

namespace quirelet::ui::shell {
namespace {

std::vector<InputBatch> one_each(std::vector<InputEvent> events) {
  std::vector<InputBatch> batches;
  batches.reserve(events.size());
  for (InputEvent& event : events) batches.push_back(InputBatch{std::move(event)});
  return batches;
}

}  // namespace

std::vector<InputBatch> move_batches(float x, float y) {
  return one_each({PointerMoved{x, y}});
}

// The move comes first so that the pointer is already at the spot when the button goes down.
std::vector<InputBatch> click_batches(float x, float y, PointerButton button) {
  return one_each(
      {PointerMoved{x, y}, PointerButtonEvent{x, y, button, true, {}}, PointerButtonEvent{x, y, button, false, {}}});
}

std::vector<InputBatch> drag_batches(std::array<float, 2> from, std::array<float, 2> to, int steps,
                                     PointerButton button, Modifiers modifiers, bool release) {
  std::vector<InputEvent> events;
  events.emplace_back(PointerMoved{from[0], from[1]});
  events.emplace_back(PointerButtonEvent{from[0], from[1], button, true, modifiers});
  // Starts at 1 because the press already sits at the start: from 0 to 100 in 4 steps gives 25,
  // 50, 75, 100. With steps at 0 or below there are no moves and no division.
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    events.emplace_back(PointerMoved{from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t});
  }
  // Without the release the button stays down, and a later batch has to lift it.
  if (release) events.emplace_back(PointerButtonEvent{to[0], to[1], button, false, modifiers});
  return one_each(std::move(events));
}

std::vector<InputBatch> key_batches(int key, Modifiers modifiers, KeyStroke stroke) {
  std::vector<InputEvent> events;
  // Any stroke other than Press or Release passes both tests and yields down, then up.
  if (stroke != KeyStroke::Release) events.emplace_back(KeyEvent{key, true, false, modifiers});
  if (stroke != KeyStroke::Press) events.emplace_back(KeyEvent{key, false, false, modifiers});
  return one_each(std::move(events));
}

std::vector<InputBatch> type_batches(std::string text) {
  return one_each({TextEvent{std::move(text)}});
}

std::vector<InputBatch> access_click_batches(std::uint64_t node) {
  return one_each({AccessClick{node}});
}

}  // namespace quirelet::ui::shell
