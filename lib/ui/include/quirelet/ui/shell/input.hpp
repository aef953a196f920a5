#pragma once
// The window's input as events, the way the shell receives them from the system and the way
// synthetic input (tests, the control channel) produces them. Positions are in points.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quirelet::ui::shell {

struct Modifiers {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool mac_cmd = false;
  bool command = false;
  bool operator==(const Modifiers&) const = default;
};

enum class PointerButton : std::uint8_t { Primary, Secondary, Middle };

struct PointerMoved {
  float x = 0;
  float y = 0;
};
struct PointerButtonEvent {
  float x = 0;
  float y = 0;
  PointerButton button = PointerButton::Primary;
  bool pressed = false;
  Modifiers modifiers;
};
// `key` is a GLFW key code (see key_names.hpp).
struct KeyEvent {
  int key = 0;
  bool pressed = false;
  bool repeat = false;
  Modifiers modifiers;
};
// A key that went down, with the modifiers that were down at that moment: a quick chord can let
// its modifiers go within the frame that sees the key, so the frame's modifiers can differ.
struct KeyPress {
  int key = 0;
  Modifiers modifiers;
};
struct TextEvent {
  std::string text;
};
// In lines, as the system reports wheels.
struct WheelEvent {
  float dx = 0;
  float dy = 0;
  // Keys held for this turn beyond those the window saw go down (Ctrl for zooming).
  Modifiers modifiers;
};
// A click asked of one widget by its accessibility node id rather than by a position.
struct AccessClick {
  std::uint64_t target = 0;
};

using InputEvent = std::variant<PointerMoved, PointerButtonEvent, KeyEvent, TextEvent, WheelEvent, AccessClick>;
// The events handed to one frame together.
using InputBatch = std::vector<InputEvent>;

// Batches waiting to be fed to frames, one per frame, shared between the UI thread and whoever
// queues them (the script player, later the control connections). Only the UI thread takes.
class SyntheticInput {
 public:
  // Appends every batch in order under one lock, so two callers never interleave; returns the
  // number of frames after which the last batch has been handled (batches + 1).
  std::uint32_t queue_input_batches(std::vector<InputBatch> batches);
  // The next batch, counted as fed; none when the queue is empty.
  [[nodiscard]] std::optional<InputBatch> take();
  [[nodiscard]] std::uint64_t fed() const;
  [[nodiscard]] bool waiting() const;
  // Drops every queued batch (input meant for a window that is not drawn must not arrive later).
  void clear();

 private:
  mutable std::mutex mutex_;
  std::deque<InputBatch> batches_;
  std::uint64_t fed_ = 0;
};

}  // namespace quirelet::ui::shell
