#pragma once
// Pointer shapes the interface asks for; the shell sets the chosen one after each frame.
#include <cstdint>

namespace quirelet::ui::shell {

enum class CursorShape : std::uint8_t {
  Default,
  Text,
  PointingHand,
  Grab,
  Grabbing,
  Crosshair,
  Move,
  ResizeHorizontal,
  ResizeVertical,
  ResizeNeSw,
  ResizeNwSe,
  NotAllowed,
};

}  // namespace quirelet::ui::shell
